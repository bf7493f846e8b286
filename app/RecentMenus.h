#pragma once

#include <QObject>

class QMenu;

namespace vestrel {

class MainDialog;

// File > Recent models and File > Recent game folders, above "E&xit": the
// last eight of each from the settings file, read again each time a menu
// opens. Picking a model opens it (from disk, or from the game folder's
// archives); picking a folder sets it as "Set folder..." does.
class RecentMenus : public QObject {
public:
    explicit RecentMenus(MainDialog& dialog);

    QMenu* models() const { return models_; }
    QMenu* folders() const { return folders_; }
    // Fills both menus from the settings.
    void refresh();

private:
    void addNone(QMenu* menu);

    MainDialog& dialog_;
    QMenu* models_ = nullptr;
    QMenu* folders_ = nullptr;
};

}  // namespace vestrel
