#include "app/Application.h"

#include "app/AppModule.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"

namespace vestrel {

int runMainWindow() {
    MessageLoop loop;
    appModule().addMessageLoop(&loop);
    int result = 0;
    {
        MainDialog dialog;
        if (dialog.create(res::kMainDialog)) {
            dialog.show();
            result = loop.run();
        }
    }
    appModule().removeMessageLoop();
    return result;
}

}  // namespace vestrel
