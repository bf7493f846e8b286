// The window tests run with a real QApplication on a virtual display, with
// the user's configuration folder moved to a private temporary one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/AppModule.h"
#include "app/ProgramResources.h"

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    vestrel::useProgramResources();
    vestrel::appModule().init();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    vestrel::appModule().term();
    return result;
}
