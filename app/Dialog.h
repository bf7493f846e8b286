#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/MessageLoop.h"
#include "app/TreeSource.h"

class QAction;
class QPoint;
class QDropEvent;
class QImage;
class QMenu;
class QMenuBar;
class QStatusBar;
class QWidget;

namespace vestrel {

struct ImageList;

// What reaches a dialog's message map.
// DropFiles: files from another program were dropped on the window
// (droppedFiles() names them).
enum class MessageKind { InitDialog, Command, Notify, Scroll, DropFiles };
// ContextMenu: a right-click or the menu key on a tree; BeginDrag: the user
// starts dragging the tree's selected items.
enum class NotifyCode { None, DoubleClick, KeyDown, SelectionChanged, ContextMenu, BeginDrag };

struct Message {
    MessageKind kind = MessageKind::Command;
    int id = 0;  // the control or menu item that reports
    NotifyCode code = NotifyCode::None;
    int key = 0;  // KeyDown: the key (0x20 is Space)
};

// One row of a message map: the first row that matches takes the message.
// Commands and scroll messages match on kind and identifier alone;
// notifications also on their code.
template <class D>
struct MessageMapEntry {
    MessageKind kind;
    int id;
    NotifyCode code;
    std::intptr_t (D::*handler)(const Message&);
};

template <class D, std::size_t N>
bool routeMessage(D& dialog, const MessageMapEntry<D> (&map)[N], const Message& m,
                  std::intptr_t& result) {
    for (const MessageMapEntry<D>& row : map) {
        if (row.kind != m.kind || row.id != m.id)
            continue;
        if (m.kind == MessageKind::Notify && row.code != m.code)
            continue;
        result = (dialog.*row.handler)(m);
        return true;
    }
    return false;
}

// The commands of a dialog's standard buttons: Enter sends kIdOk, Escape
// and the close box kIdCancel.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// A factory for a control kind the layer does not know itself ("custom"
// controls of a template, found by class name).
using ControlFactory = QWidget* (*)(QWidget* parent);
void registerControlClass(const std::string& className, ControlFactory factory);

// The program's pictures, drawn by its own code and found by identifier as
// templates are: an icon at a size in pixels, a bitmap (a strip for an
// image list).
using IconFactory = QImage (*)(int size);
using BitmapFactory = QImage (*)();
void registerIcon(int iconId, IconFactory factory);
void registerBitmap(int bitmapId, BitmapFactory factory);

// One item a program adds to a menu in code: the command it sends (0: a
// separator), its text, the keys that send the command too ("Ctrl+Shift+F",
// shown beside it), and whether it carries a check mark (its handler sets it).
struct MenuItem {
    int command = 0;
    std::string text;
    std::string keys;
    bool checkable = false;
};

// A window built from a dialog template. Its controls are addressed by
// identifier; what they report arrives as Messages at processMessage, the
// dialog's message map.
class Dialog {
public:
    Dialog();
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the window from the template, hidden, and runs InitDialog inside.
    // False when the template cannot be loaded.
    bool create(int templateId, Dialog* owner = nullptr);
    void show();
    // Builds the window, shows it modally and runs until endDialog; gives the
    // value passed to endDialog, or -1 when the template cannot be loaded.
    int runModal(int templateId, Dialog* owner);
    void endDialog(int result);
    // Hides the window at once and deletes it once no handler runs.
    void destroy();
    bool isWindow() const;
    bool isVisible() const;
    // True while another window is modal over this one.
    bool isBlocked() const;

    // The dialog keyboard handling for a message of the loop: Escape is
    // kIdCancel; Enter clicks the focused push button, or else is kIdOk.
    // True when the message was taken.
    bool isDialogMessage(const LoopMessage& message);

    void setCaption(const std::string& text);
    std::string caption() const;
    // The window's icon from a registered one, at 16 and 32 pixels.
    void setIcon(int iconId);
    // Centres the window over its visible owner, else in the screen's work
    // area, keeping it inside the work area.
    void centerWindow();

    // Controls, by identifier. Unknown identifiers are ignored (reads give
    // empty values), as a window ignores messages to a missing control.
    void setText(int id, const std::string& text);
    std::string text(int id) const;
    void enable(int id, bool enabled);
    bool isEnabled(int id) const;

    // Trackbars, up-downs and progress bars.
    void setRange(int id, int minimum, int maximum);
    std::pair<int, int> range(int id) const;
    void setPageSize(int id, int size);
    int pageSize(int id) const;
    void setPos(int id, int position);
    int pos(int id) const;

    // List boxes.
    int listCount(int id) const;
    void listDelete(int id, int index);
    std::string listText(int id, int index) const;
    int listCaret(int id) const;
    void setListCaret(int id, int index);

    // Tree views: a view over source (null shows nothing). The source must
    // not change while it is shown: detach it first. A tree of the
    // program's own type is shown through the source its makeTreeSource
    // gives (declared beside the type).
    void setTreeSource(int id, std::shared_ptr<const TreeSource> source);
    template <class Tree>
    void setTreeSource(int id, const Tree* tree) {
        setTreeSource(id, makeTreeSource(tree));
    }
    const TreeSource* treeSource(int id) const;
    void setTreeImages(int id, std::shared_ptr<const ImageList> images);
    TreeItem treeSelection(int id) const;
    void selectTreeItem(int id, TreeItem item);
    bool isTreeItemExpanded(int id, TreeItem item) const;
    void setTreeItemExpanded(int id, TreeItem item, bool expanded);
    // Every selected item, in the tree's display order; the first selected
    // item becomes the current one.
    std::vector<TreeItem> treeSelectedItems(int id) const;
    void selectTreeItems(int id, const std::vector<TreeItem>& items);
    // How many rows the view shows: top-level items and those of expanded folders.
    int treeVisibleRows(int id) const;

    // The control that has the keyboard focus, or -1.
    int focusedControl() const;

    // A key combination ("F3", "Ctrl+Shift+C") that sends a command while
    // the window is active.
    void addShortcut(const std::string& keys, int commandId);

    // Files dropped from other programs arrive as a DropFiles message once
    // the window accepts them; droppedFiles() holds the last drop's paths.
    void acceptFiles(bool accept);
    const std::vector<std::string>& droppedFiles() const;
    // Delivers a drop of these paths as if it came from another program;
    // id names the control they were dropped on (0: the window).
    void dropFiles(std::vector<std::string> paths, int id = 0);
    // Lets the user drag these files out of the window to another program;
    // returns when the drag ends.
    void dragFiles(const std::vector<std::string>& paths);

    // The menu bar: the template's menu and what the program adds to it.
    // Every item is made here, so that those with a command are found by it.
    QMenuBar* menuBar() const;
    // The popup that holds the item of a command (null: no such item).
    QMenu* menuPopupOf(int commandId) const;
    // A new popup in parent (null: the menu bar), before before (null: at
    // the end); null without a menu bar.
    QMenu* addMenuPopup(QMenu* parent, const std::string& text, QAction* before = nullptr);
    // A new item of popup, before before (null: at the end); it sends its
    // command as a template item does, once the menu has closed.
    QAction* addMenuItem(QMenu* popup, const MenuItem& item, QAction* before = nullptr);
    // An item without a command, for lists a popup fills as it opens
    // (recent files): chosen runs as it is chosen.
    QAction* addMenuItem(QMenu* popup, const std::string& text, std::function<void()> chosen);
    // Takes every item out of popup.
    void clearMenuPopup(QMenu* popup);

    // Menu items, by command identifier.
    void enableMenuItem(int commandId, bool enabled);
    bool isMenuItemEnabled(int commandId) const;
    void checkMenuItem(int commandId, bool checked);
    bool isMenuItemChecked(int commandId) const;
    std::string menuItemText(int commandId) const;
    // Keys that send the command, shown beside its item ("Ctrl+O").
    void setMenuItemKeys(int commandId, const std::string& keys);
    // The toolkit's action of a menu item (null for an unknown one).
    QAction* menuAction(int commandId) const;

    // Where the next shortcut menu opens, in screen coordinates, when it was
    // asked for from the keyboard (the menu key: under the selected row);
    // without it, or once taken, at the pointer.
    void setMenuAnchor(std::optional<QPoint> at);
    std::optional<QPoint> takeMenuAnchor();

    // The status bar at the foot of the window, made on first use.
    QStatusBar* statusBar();

    // From any thread: queued to the user-interface thread, in order.
    void postText(int id, std::string text);
    void postPos(int id, int position);
    void postRange(int id, int minimum, int maximum);
    void postEndDialog(int result);

    // Delivers a message as if a control had reported it.
    std::intptr_t sendMessage(const Message& message);
    std::intptr_t sendCommand(int id) { return sendMessage({MessageKind::Command, id}); }
    // Queues a command behind the messages already waiting.
    void postCommand(int id);

    // The toolkit's widgets, for seams that need them (the preview control).
    QWidget* control(int id) const;
    QWidget* window() const;

protected:
    // The message map. True when a row took the message; result is its value.
    virtual bool processMessage(const Message& message, std::intptr_t& result) = 0;
    // Deletes the window now, and one that destroy() left to be deleted
    // later; for destructors of derived dialogs, so that the window goes
    // before the members its controls may refer to.
    void destroyWindowNow();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The local files of a drop from another program; none for anything else
// (a drag out of one of our own views dropped back on the window).
std::vector<std::string> droppedFilePaths(const QDropEvent* event);

// Puts text on the clipboard.
void setClipboardText(const std::string& text);

// A strip of 16 x 16 pictures from a registered bitmap (none for an unknown
// one), its background colour (the top-left pixel's colour-table entry)
// shown in the window colour.
std::shared_ptr<ImageList> createImageList(int bitmapId);

}  // namespace vestrel
