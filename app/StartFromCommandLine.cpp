// What `vestrel PATH` does once the window is shown.
#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "app/Translation.h"
#include "model/ui/ModelPanel.h"

namespace vestrel {

void MainDialog::finishStart() {
    switch (startPath_.kind) {
        case StartPath::Kind::Model:
            model_->loadModelFromPath(startPath_.path);
            break;
        case StartPath::Kind::Unusable:
            // withArgs replaces both marks in one pass, so a path that itself holds %2 is shown as
            // it is.
            messageBox(this,
                       withArgs(translate("MainDialog", "Cannot open %1: %2"),
                                {startPath_.path, startPath_.problem}),
                       "Vestrel", MessageIcon::Warning);
            break;
        case StartPath::Kind::None:
        case StartPath::Kind::GameFolder:
            break;
    }
    // Cleared last, because the cases above still read the path and the problem from it.
    startPath_ = {};
}

}  // namespace vestrel
