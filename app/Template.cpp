/*
 * Holds the parsed template file as one JSON object and builds dialogs, menus and the version
 * record from it on request. setTemplateFile must come first: before it, or after it fails, the
 * object is empty and lookups find nothing. Missing values mostly become defaults, but a dialog
 * needs a size of two elements, and each of its controls a known kind and a rectangle of four.
 * Results are not cached, so each load searches and converts anew.
 */
#include "app/Template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

namespace vestrel {

namespace {

QJsonObject& resourceRoot() {
    static QJsonObject root;
    return root;
}

// A missing section or id ends as an empty object, which the callers read as not found. The first
// match wins, and an object without an id counts as 0.
QJsonObject findById(const char* section, int id) {
    for (const QJsonValue& v : resourceRoot().value(section).toArray())
        if (v.toObject().value("id").toInt() == id)
            return v.toObject();
    return {};
}

std::vector<std::string> strings(const QJsonValue& value) {
    std::vector<std::string> out;
    for (const QJsonValue& v : value.toArray()) out.push_back(v.toString().toStdString());
    return out;
}

std::optional<ControlKind> kindOf(const QString& name) {
    static const std::map<QString, ControlKind> kinds = {
        {"groupbox", ControlKind::GroupBox},
        {"pushbutton", ControlKind::PushButton},
        {"defpushbutton", ControlKind::DefPushButton},
        {"label", ControlKind::Label},
        {"edit", ControlKind::Edit},
        {"listbox", ControlKind::ListBox},
        {"trackbar", ControlKind::Trackbar},
        {"updown", ControlKind::UpDown},
        {"treeview", ControlKind::TreeView},
        {"progress", ControlKind::Progress},
        {"custom", ControlKind::Custom},
    };
    // Names match exactly, case included; an unknown one makes parseControl fail, and with it the
    // whole dialog.
    auto it = kinds.find(name);
    if (it == kinds.end())
        return std::nullopt;
    return it->second;
}

std::optional<ControlTemplate> parseControl(const QJsonObject& o) {
    auto kind = kindOf(o.value("kind").toString());
    QJsonArray rect = o.value("rect").toArray();
    // The size is checked before rect is indexed below, since operator[] needs an index in range.
    if (!kind || rect.size() != 4)
        return std::nullopt;
    ControlTemplate c;
    c.id = o.value("id").toInt(-1);
    c.kind = *kind;
    c.className = o.value("class").toString().toStdString();
    c.text = o.value("text").toString().toStdString();
    c.x = rect[0].toInt();
    c.y = rect[1].toInt();
    c.width = rect[2].toInt();
    c.height = rect[3].toInt();
    c.styles = strings(o.value("styles"));
    return c;
}

MenuItemTemplate parseMenuItem(const QJsonObject& o) {
    MenuItemTemplate item;
    item.text = o.value("text").toString().toStdString();
    item.id = o.value("id").toInt();
    item.separator = o.value("separator").toBool();
    // Popups may hold popups, so this recurses; an item without "items" ends it with an empty
    // list.
    for (const QJsonValue& v : o.value("items").toArray())
        item.items.push_back(parseMenuItem(v.toObject()));
    return item;
}

bool contains(const std::vector<std::string>& list, const char* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

bool ControlTemplate::has(const char* style) const {
    return contains(styles, style);
}
bool DialogTemplate::has(const char* style) const {
    return contains(styles, style);
}

std::optional<DialogTemplate> loadDialogTemplate(int id) {
    QJsonObject o = findById("dialogs", id);
    QJsonArray size = o.value("size").toArray();
    if (o.isEmpty() || size.size() != 2)
        return std::nullopt;
    DialogTemplate t;
    t.id = id;
    t.caption = o.value("caption").toString().toStdString();
    t.width = size[0].toInt();
    t.height = size[1].toInt();
    QJsonArray font = o.value("font").toArray();
    // at gives an undefined value past the end, so a dialog without a font gets an empty family
    // and 8 points.
    t.fontFamily = font.at(0).toString().toStdString();
    t.fontPoints = font.at(1).toInt(8);
    t.styles = strings(o.value("styles"));
    t.menu = o.value("menu").toInt();
    for (const QJsonValue& v : o.value("controls").toArray()) {
        auto control = parseControl(v.toObject());
        if (!control)
            return std::nullopt;  // a damaged template is no template
        t.controls.push_back(*control);
    }
    return t;
}

std::optional<MenuTemplate> loadMenuTemplate(int id) {
    QJsonObject o = findById("menus", id);
    if (o.isEmpty())
        return std::nullopt;
    MenuTemplate m;
    m.id = id;
    // Unlike controls, menu items are not checked: one with missing fields becomes an item with
    // empty text and id 0.
    for (const QJsonValue& v : o.value("items").toArray())
        m.items.push_back(parseMenuItem(v.toObject()));
    return m;
}

bool setTemplateFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // The old object is replaced even on failure, so a file that cannot be opened or parsed leaves
    // no templates rather than the previous ones.
    resourceRoot() = file.open(QIODevice::ReadOnly)
                         ? QJsonDocument::fromJson(file.readAll()).object()
                         : QJsonObject();
    return !resourceRoot().isEmpty();
}

VersionRecord loadVersionRecord() {
    QJsonObject o = resourceRoot().value("version").toObject();
    return {o.value("fileVersion").toString().toStdString(),
            o.value("productName").toString().toStdString(),
            o.value("internalName").toString().toStdString()};
}

}  // namespace vestrel
