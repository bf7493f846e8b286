// What `vestrel PATH` does once the window is shown.
#include "app/MainDialog.h"
#include "app/Prompts.h"

namespace vestrel {

void MainDialog::finishStart() {
    switch (startPath.kind) {
        case StartPath::Kind::Model:
            loadModelFromPath(startPath.path);
            break;
        case StartPath::Kind::Unusable:
            messageBox(this, "Cannot open " + startPath.path + ": " + startPath.problem, "Vestrel",
                       MessageIcon::Warning);
            break;
        case StartPath::Kind::None:
        case StartPath::Kind::GameFolder:
            break;
    }
    startPath = {};
}

}  // namespace vestrel
