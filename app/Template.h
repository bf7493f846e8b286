#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vestrel {

enum class ControlKind {
    GroupBox,
    PushButton,
    DefPushButton,
    Label,
    Edit,
    ListBox,
    Trackbar,
    UpDown,
    TreeView,
    Progress,
    Custom,
};

struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::Label;
    std::string className;  // for Custom controls: the registered class
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::vector<std::string> styles;

    bool has(const char* style) const;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::string fontFamily;
    int fontPoints = 8;
    std::vector<std::string> styles;
    int menu = 0;  // 0: no menu
    std::vector<ControlTemplate> controls;

    bool has(const char* style) const;
};

struct MenuItemTemplate {
    std::string text;
    int id = 0;
    bool separator = false;
    std::vector<MenuItemTemplate> items;  // a popup when not empty
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;
};

struct VersionRecord {
    std::string fileVersion;
    std::string productName;
    std::string internalName;
};

// The program's templates (dialogs, menus and its version record) come from
// one JSON file, usually in Qt's resource system, read once it is named
// here; false when it cannot be read. Until then there are none.
bool setTemplateFile(const std::string& path);
std::optional<DialogTemplate> loadDialogTemplate(int id);
std::optional<MenuTemplate> loadMenuTemplate(int id);
VersionRecord loadVersionRecord();

}  // namespace vestrel
