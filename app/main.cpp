#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppModule.h"
#include "app/AppearanceMenus.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ProgramResources.h"
#include "app/StartupMessages.h"
#include "app/Template.h"
#include "util/Platform.h"

// vestrel [PATH], --help, --version. The process's exit status is the
// identifier of the command that closed the window (2 or 32775); the system
// keeps its low 8 bits.
int main(int argc, char** argv) {
    vestrel::platform::useParentConsole();
    vestrel::useProgramResources();
    vestrel::VersionRecord version = vestrel::loadVersionRecord();
    // --help and --version answer without a display.
    {
        vestrel::CommandLine early = vestrel::parseCommandLine(
            std::vector<std::string>(argv + 1, argv + argc), version.fileVersion);
        if (early.exitStatus == 0) {
            std::fputs(early.output.c_str(), stdout);
            return 0;
        }
    }
    // Without a display: one line and status 1 rather than Qt's abort.
    vestrel::StartupMessages startup;
    QApplication application(argc, argv);
    startup.release();
    QApplication::setApplicationName(QString::fromStdString(version.productName));
    QApplication::setApplicationVersion(QString::fromStdString(version.fileVersion));
    QApplication::setOrganizationName("Vestrel");
    QApplication::setDesktopFileName("vestrel");
    // The toolkit has taken its own options (-geometry, -platform, ...).
    std::vector<std::string> arguments;
    for (const QString& a : QApplication::arguments().mid(1)) arguments.push_back(a.toStdString());
    vestrel::CommandLine line = vestrel::parseCommandLine(arguments, version.fileVersion);
    if (line.exitStatus) {
        std::fputs(line.output.c_str(), *line.exitStatus == 0 ? stdout : stderr);
        return *line.exitStatus;
    }
    vestrel::useStoredAppearance();
    vestrel::appModule().init();
    int result = vestrel::runMainWindow(line.start);
    vestrel::appModule().term();
    return result;
}
