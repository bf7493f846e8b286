// Writes the application icon as PNG files for the desktop entry:
// make-icon FOLDER writes FOLDER/16x16/apps/vestrel.png and the 32, 48, 64,
// 128 and 256 pixel ones, the hicolor theme's usual sizes.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "resources/Art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(dir) || !vestrel::drawAppIcon(size).save(dir + "/vestrel.png")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
