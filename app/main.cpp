#include <QApplication>

#include "app/AppModule.h"
#include "app/Application.h"
#include "app/Template.h"

// The process's exit status is the identifier of the command that closed the
// window (2 or 32775); the system keeps its low 8 bits.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    vestrel::VersionRecord version = vestrel::loadVersionRecord();
    QApplication::setApplicationName(QString::fromStdString(version.productName));
    QApplication::setApplicationVersion(QString::fromStdString(version.fileVersion));
    QApplication::setOrganizationName("Vestrel");
    QApplication::setDesktopFileName("vestrel");
    vestrel::appModule().init();
    int result = vestrel::runMainWindow();
    vestrel::appModule().term();
    return result;
}
