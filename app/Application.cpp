/*
 * Runs the main window from creation to close, with this thread's message loop registered around
 * it. The inner block destroys the dialog while the loop still exists and is registered.
 */
#include "app/Application.h"

#include "app/AppModule.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"

namespace vestrel {

int runMainWindow(const StartPath& start) {
    MessageLoop loop;
    appModule().addMessageLoop(&loop);
    int result = 0;
    {
        MainDialog dialog;
        dialog.setStartPath(start);
        if (dialog.create(res::kMainDialog)) {
            dialog.show();
            dialog.finishStart();
            result = loop.run();
        }
    }
    appModule().removeMessageLoop();
    return result;
}

}  // namespace vestrel
