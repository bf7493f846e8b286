/*
 * Builds windows from dialog templates and gives them a message-driven interface in which controls
 * are known by number. Building makes the window, its menu and its controls, records them by id
 * and then sends InitDialog. User actions come back as messages or commands through sendMessage
 * and sendCommand, while the accessors look an id up and do nothing, or give an empty answer, when
 * it has no control of a fitting kind. The window can go before the dialog does: destroy() hides
 * it and leaves it to the event loop, and the dialog's end deletes what remains.
 */
#include "app/Dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <vector>

#include "app/Controls.h"
#include "app/ImageList.h"
#include "app/Template.h"
#include "app/TreeModel.h"

namespace vestrel {

namespace {

// A static inside a function, as are the two below, so it is ready on first use even if another
// file registers something before main.
std::map<std::string, ControlFactory>& controlClasses() {
    static std::map<std::string, ControlFactory> classes;
    return classes;
}

std::map<int, IconFactory>& icons() {
    static std::map<int, IconFactory> factories;
    return factories;
}

std::map<int, BitmapFactory>& bitmaps() {
    static std::map<int, BitmapFactory> factories;
    return factories;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The size of a dialog unit: a quarter of the font's average character
// width across, an eighth of its height down.
struct DialogUnits {
    explicit DialogUnits(const QFont& font) {
        QFontMetrics metrics(font);
        int sample = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The sample has 52 letters, so this is the average width rounded to the nearest pixel:
        // 364 pixels give 364 / 26 = 14, then (14 + 1) / 2 = 7.
        baseX = (sample / 26 + 1) / 2;
        baseY = metrics.height();
    }
    // Adding half the divisor rounds to the nearest pixel: 50 units at a base of 7 are 352 / 4 =
    // 88. Down the window, 14 units at a base of 16 are 228 / 8 = 28.
    int x(int units) const { return (units * baseX + 2) / 4; }
    int y(int units) const { return (units * baseY + 4) / 8; }
    QRect rect(const ControlTemplate& c) const {
        return QRect(x(c.x), y(c.y), x(c.width), y(c.height));
    }
    int baseX, baseY;
};

// The template's font names belong to another platform; the size is kept
// and the family is the desktop's own.
QFont dialogFont(const DialogTemplate& t) {
    QFont font = QApplication::font();
    font.setPointSize(t.fontPoints);
    return font;
}

Qt::WindowFlags windowFlags(const DialogTemplate& t, bool modal) {
    Qt::WindowFlags flags = modal ? Qt::Dialog : Qt::Window;
    // Without a caption there is no frame at all and the other window styles are not looked at.
    // With one, CustomizeWindowHint drops the default buttons, so just those the template names
    // are added.
    if (!t.has("caption"))
        return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.has("sysmenu"))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.has("minimizebox"))
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

void registerControlClass(const std::string& className, ControlFactory factory) {
    // A second registration under the same name replaces the first; windows already built keep the
    // control they have.
    controlClasses()[className] = factory;
}

void registerIcon(int iconId, IconFactory factory) {
    icons()[iconId] = factory;
}

void registerBitmap(int bitmapId, BitmapFactory factory) {
    bitmaps()[bitmapId] = factory;
}

std::vector<std::string> droppedFilePaths(const QDropEvent* event) {
    std::vector<std::string> paths;
    // A drag begun in this program has a source object, as dragFiles gives its window, and is
    // turned away here.
    if (event->source() != nullptr || !event->mimeData()->hasUrls())
        return paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// The toolkit window of a dialog. Closing it from the window manager is the
// cancel command, which the dialog may or may not act on.
class DialogHost : public QDialog {
public:
    DialogHost(Dialog& dialog, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), dialog_(dialog) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignored, so the toolkit does not close the window behind the dialog's back; it goes when
        // the dialog's answer to the command ends or destroys it.
        event->ignore();
        dialog_.sendCommand(kIdCancel);
    }
    // Keeps QDialog's own Escape and Enter handling out; isDialogMessage decides what those keys
    // do.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }

    // Only files from other programs: a drag out of our own tree dropped
    // back on the window is not a new game folder.
    static std::vector<std::string> droppedPaths(const QDropEvent* event) {
        return droppedFilePaths(event);
    }
    // Entering and moving are both answered by the same test as the drop, so the pointer shows
    // beforehand whether the files will be taken.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!droppedPaths(event).empty())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (!droppedPaths(event).empty())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        std::vector<std::string> paths = droppedPaths(event);
        if (paths.empty())
            return;
        event->acceptProposedAction();
        dialog_.dropFiles(std::move(paths));
    }

private:
    Dialog& dialog_;
};

struct Dialog::Impl {
    // The dialog that owns this object; it outlives every window made here.
    Dialog& self;
    QPointer<DialogHost> host;
    // Windows that destroy() hid and left for the loop to delete: they still
    // refer to the dialog and to what it shows, so they go no later than it.
    std::vector<QPointer<DialogHost>> closed;
    // The pointers belong to the window's widget tree, so the map must be emptied whenever the
    // window is given up. Controls with id -1 are not in it.
    std::map<int, QWidget*> controls;
    QMenuBar* menuBar = nullptr;
    // Menu items by command, for enabling and checking; the popups own the actions.
    std::map<int, QAction*> menuItems;
    QStatusBar* statusBar = nullptr;
    std::optional<QPoint> menuAnchor;
    // Points at runModal's loop on the stack, and is null whenever that loop is not running.
    QEventLoop* modalLoop = nullptr;
    std::vector<std::string> dropped;
    // Set by endDialog, even from within InitDialog, where no loop exists yet to be stopped.
    bool ended = false;
    int result = 0;

    explicit Impl(Dialog& self) : self(self) {}

    // The function holds a bare pointer to this object, which is why the controls that keep it
    // must be deleted before the dialog is.
    ReportFn reporter() {
        return [this](const Message& m) { return self.sendMessage(m); };
    }
    // Gives null both for an unknown id and for a control of another class, so callers can try one
    // type after another.
    template <class T>
    T* find(int id) const {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : qobject_cast<T*>(it->second);
    }

    bool build(int templateId, Dialog* owner, bool modal);
    void deleteHost();
    QWidget* makeControl(const ControlTemplate& c, QWidget* parent);
    QWidget* makeLabel(const ControlTemplate& c, QWidget* parent);
    QWidget* makeButton(const ControlTemplate& c, QWidget* parent);
    QWidget* makeTrackbar(const ControlTemplate& c, QWidget* parent);
    QWidget* makeEdit(const ControlTemplate& c, QWidget* parent);
    QWidget* makeListBox(const ControlTemplate& c, QWidget* parent);
    void buildMenu(int menuId, QVBoxLayout* layout);
    void addMenuItems(QMenu* menu, const std::vector<MenuItemTemplate>& items);
    void forgetWindow();
};

// Makes everything in dependency order: window, font, menu, client area, controls, InitDialog.
// Without a template it returns false before any window exists. The window is left hidden; create
// and runModal decide when to show it.
bool Dialog::Impl::build(int templateId, Dialog* owner, bool modal) {
    auto t = loadDialogTemplate(templateId);
    if (!t)
        return false;
    QWidget* parent = owner ? owner->window() : nullptr;
    host = new DialogHost(self, parent, windowFlags(*t, modal));
    host->setAttribute(Qt::WA_DeleteOnClose, false);
    host->setWindowTitle(qs(t->caption));
    // Comes before the units are measured below, since they are taken from the window's font.
    host->setFont(dialogFont(*t));

    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window follows the size its contents ask for, so it cannot be resized by hand and grows
    // when a status bar is added.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (t->menu)
        buildMenu(t->menu, layout);

    auto* client = new QFrame(host);
    if (!t->has("caption") && t->has("border"))
        client->setFrameStyle(QFrame::Panel | QFrame::Raised);
    DialogUnits units(host->font());
    client->setFixedSize(units.x(t->width), units.y(t->height));
    layout->addWidget(client);

    QWidget* previous = nullptr;
    for (const ControlTemplate& c : t->controls) {
        QWidget* w = makeControl(c, client);
        if (!w)
            continue;
        w->setGeometry(units.rect(c));
        // Where a template uses an id twice, the first control keeps it; the later one is shown
        // but cannot be reached by number.
        if (c.id != -1 && !controls.count(c.id))
            controls[c.id] = w;
        // Tab order is template order.
        if (w->focusPolicy() & Qt::TabFocus) {
            // Each control that takes the Tab key is chained to the one before it. Those without a
            // tab stop were set to click focus in makeControl and are passed over.
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    // Cleared for a dialog object that is used again, and before InitDialog, so that a handler
    // ending the dialog at once is not forgotten.
    ended = false;
    std::intptr_t ignored = 0;
    // Sent last, so the handler finds all controls and menu items in place. The message carries
    // the template's id.
    self.processMessage({MessageKind::InitDialog, templateId}, ignored);
    return true;
}

QWidget* Dialog::Impl::makeControl(const ControlTemplate& c, QWidget* parent) {
    QWidget* w = nullptr;
    switch (c.kind) {
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(qs(c.text), parent);
            // Controls inside a group box are its siblings; clicks go to them.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            w = box;
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            w = makeButton(c, parent);
            break;
        case ControlKind::Label:
            w = makeLabel(c, parent);
            break;
        case ControlKind::Edit:
            w = makeEdit(c, parent);
            break;
        case ControlKind::ListBox:
            w = makeListBox(c, parent);
            break;
        case ControlKind::Trackbar:
            w = makeTrackbar(c, parent);
            break;
        case ControlKind::UpDown:
            w = new UpDownControl(c.id, reporter(), parent);
            break;
        case ControlKind::TreeView: {
            auto* tree = new TreeControl(c.id, reporter(), parent);
            tree->setRootIsDecorated(c.has("linesatroot"));
            // Remembered in the dialog, since the menu itself is opened by whoever handles the
            // ContextMenu message that follows.
            tree->setMenuAnchor = [this](std::optional<QPoint> at) { self.setMenuAnchor(at); };
            w = tree;
            break;
        }
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            bar->setValue(0);
            w = bar;
            break;
        }
        case ControlKind::Custom: {
            auto it = controlClasses().find(c.className);
            // A class nobody registered gets a plain frame, which keeps its place and id in the
            // window.
            w = it != controlClasses().end() ? it->second(parent) : new QFrame(parent);
            break;
        }
    }
    // Applies to all kinds, after each has set its own policy: without a tab stop a control can
    // still be clicked into, but Tab skips it.
    if (!c.has("tabstop") && w->focusPolicy() != Qt::NoFocus)
        w->setFocusPolicy(Qt::ClickFocus);
    return w;
}

QWidget* Dialog::Impl::makeLabel(const ControlTemplate& c, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so characters such as < are shown and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(qs(c.text));
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (c.has("right") || c.has("exright"))
        horizontal = Qt::AlignRight;
    // Centring wins over either right alignment, and only centred labels wrap.
    if (c.has("center")) {
        horizontal = Qt::AlignHCenter;
        label->setWordWrap(true);
    }
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget* Dialog::Impl::makeButton(const ControlTemplate& c, QWidget* parent) {
    auto* button = new QPushButton(qs(c.text), parent);
    // In a QDialog push buttons are auto-default unless told otherwise, and the default mark would
    // wander with the focus.
    button->setAutoDefault(false);
    button->setDefault(c.kind == ControlKind::DefPushButton);
    button->setFocusPolicy(Qt::StrongFocus);
    // Copied for the lambda, because the template is gone by the time a button is clicked.
    int id = c.id;
    QObject::connect(button, &QPushButton::clicked, host.data(),
                     [this, id] { self.sendCommand(id); });
    return button;
}

QWidget* Dialog::Impl::makeTrackbar(const ControlTemplate& c, QWidget* parent) {
    bool vertical = c.has("vertical");
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    if (vertical) {
        // The minimum stands at the top, and the keys follow the picture.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
    }
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    if (c.has("autoticks")) {
        slider->setTickPosition(vertical ? QSlider::TicksRight : QSlider::TicksBelow);
        slider->setTickInterval(1);
    }
    slider->setFocusPolicy(Qt::StrongFocus);
    int id = c.id;
    // The message holds no value; the handler reads it with pos(). Dragging, keys and wheel all
    // arrive here, while setPos and setRange block the signal.
    QObject::connect(slider, &QSlider::valueChanged, host.data(), [this, id] {
        self.sendMessage({MessageKind::Scroll, id});
    });
    return slider;
}

QWidget* Dialog::Impl::makeEdit(const ControlTemplate& c, QWidget* parent) {
    auto* edit = new QLineEdit(qs(c.text), parent);
    edit->setReadOnly(c.has("readonly"));
    edit->setFrame(c.has("border"));
    if (c.has("center"))
        edit->setAlignment(Qt::AlignCenter);
    edit->setFocusPolicy(Qt::StrongFocus);
    return edit;
}

QWidget* Dialog::Impl::makeListBox(const ControlTemplate& c, QWidget* parent) {
    auto* list = new QListWidget(parent);
    // Rows stay in the order they were added, so an index keeps meaning what the caller expects.
    list->setSortingEnabled(false);
    list->setVerticalScrollBarPolicy(c.has("vscroll") ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    // Without this style the list changes its current row silently, and the dialog has to ask for
    // it.
    if (c.has("notify")) {
        int id = c.id;
        QObject::connect(list, &QListWidget::currentRowChanged, host.data(), [this, id] {
            self.sendMessage({MessageKind::Notify, id, NotifyCode::SelectionChanged});
        });
    }
    return list;
}

void Dialog::Impl::buildMenu(int menuId, QVBoxLayout* layout) {
    auto menu = loadMenuTemplate(menuId);
    if (!menu)
        return;
    // Stored before the popups are added, because addMenuPopup puts top-level popups on this bar
    // and gives null without one.
    menuBar = new QMenuBar(host);
    for (const MenuItemTemplate& popup : menu->items)
        addMenuItems(self.addMenuPopup(nullptr, popup.text), popup.items);
    layout->setMenuBar(menuBar);
}

// Calls itself for nested popups: an item with items of its own becomes a popup, the others become
// commands. A separator is passed on as command 0, which addMenuItem turns into a line.
void Dialog::Impl::addMenuItems(QMenu* menu, const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& item : items) {
        if (!item.items.empty())
            addMenuItems(self.addMenuPopup(menu, item.text), item.items);
        else
            self.addMenuItem(menu, {item.separator ? 0 : item.id, item.text, {}, false});
    }
}

// Drops the raw pointers into the window's widgets. It must accompany every change of host, or
// lookups by id would reach deleted or hidden controls.
void Dialog::Impl::forgetWindow() {
    controls.clear();
    menuBar = nullptr;
    menuItems.clear();
    statusBar = nullptr;
}

Dialog::Dialog() : d(std::make_unique<Impl>(*this)) {}

Dialog::~Dialog() {
    // A derived class's members are already gone here and its processMessage is no longer reached,
    // so the windows are just deleted, without waiting for a loop.
    destroyWindowNow();
}

bool Dialog::create(int templateId, Dialog* owner) {
    // An earlier window of the same dialog is deleted at once, so create can be called again for a
    // fresh one.
    d->deleteHost();
    return d->build(templateId, owner, false);
}

void Dialog::show() {
    if (d->host)
        d->host->show();
}

namespace {

// A modal dialog's own loop gives its keyboard messages to the dialog first,
// as the main loop does for the main window.
class ModalKeyboard : public QObject {
public:
    explicit ModalKeyboard(Dialog& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    // Installed on the application, it sees each event before its target does; returning true
    // stops the event there. It is removed when the object goes out of scope, after the modal
    // loop.
    bool eventFilter(QObject* target, QEvent* event) override {
        return dialog_.isDialogMessage({target, event});
    }

private:
    Dialog& dialog_;
};

}  // namespace

// Builds the window, runs a loop of its own until endDialog stops it, and returns endDialog's
// result, or -1 when there is no template. The caller is held here meanwhile, though timers and
// queued calls still run.
int Dialog::runModal(int templateId, Dialog* owner) {
    d->deleteHost();
    if (!d->build(templateId, owner, true))
        return -1;
    d->host->setWindowModality(Qt::ApplicationModal);
    // InitDialog may already have ended the dialog; then the window is never shown and the loop
    // never entered, as nothing would be left to stop it.
    if (!d->ended) {
        ModalKeyboard keyboard(*this);
        d->host->show();
        QEventLoop loop;
        d->modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        d->modalLoop = nullptr;
    }
    // Read before destroy() tidies up; the window is hidden and its controls are out of reach
    // afterwards.
    int result = d->result;
    destroy();
    return result;
}

// Only records the result and stops a modal loop. The window is still there on return, so a
// handler may go on reading its controls; a window opened with create stays open.
void Dialog::endDialog(int result) {
    d->result = result;
    d->ended = true;
    if (d->modalLoop)
        d->modalLoop->exit(result);
}

// Deletion is left to the loop because this is often called from a handler of the very window,
// whose event code still has to return through it.
void Dialog::destroy() {
    if (!d->host)
        return;
    d->host->hide();
    // Must precede deleteLater, whose request is itself a posted event and would be removed with
    // the rest. Calls queued by postText and its kin are dropped here too.
    QCoreApplication::removePostedEvents(d->host.data());  // updates for a window that is gone
    d->host->deleteLater();
    // Forgets the windows the loop has deleted since, so the list does not grow with each opening.
    std::erase_if(d->closed, [](const QPointer<DialogHost>& w) { return w.isNull(); });
    d->closed.push_back(d->host);
    d->host = nullptr;
    d->forgetWindow();
}

void Dialog::Impl::deleteHost() {
    // Deletes the controls and menus with it, as they are its children; with no window this does
    // nothing.
    delete host.data();
    host = nullptr;
    forgetWindow();
}

// A window destroy() left for the loop may still be waiting when the dialog
// goes (no loop ran since, or the loop has ended): its views would read what
// the dialog showed after it is gone, on their next timer.
void Dialog::destroyWindowNow() {
    d->deleteHost();
    // A window the loop has already deleted left a null pointer here, and deleting null is
    // harmless.
    for (QPointer<DialogHost>& window : d->closed) delete window.data();
    d->closed.clear();
}

bool Dialog::isWindow() const {
    return d->host;
}
bool Dialog::isVisible() const {
    return d->host && d->host->isVisible();
}

bool Dialog::isBlocked() const {
    QWidget* modal = QApplication::activeModalWidget();
    // True while another window is modal; the dialog's own modal window does not block it.
    return d->host && modal && modal != d->host;
}

// Takes Escape as cancel and Enter as a press of the focused button or, failing that, as OK. True
// means the key is used up and must not be delivered to its target.
bool Dialog::isDialogMessage(const LoopMessage& message) {
    if (!d->host || message.event->type() != QEvent::KeyPress)
        return false;
    auto* target = qobject_cast<QWidget*>(message.target);
    // An open menu is a window of its own, so Escape there closes the menu and not the dialog.
    if (!target || target->window() != d->host || isBlocked())
        return false;
    auto* key = static_cast<QKeyEvent*>(message.event);
    // Combinations with Ctrl or Alt are left to shortcuts and controls; Shift makes no difference.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
        case Qt::Key_Escape:
            sendCommand(kIdCancel);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The focused button wins over the default one: Enter on Cancel cancels. From a text
            // field or a list it sends OK, whichever button is marked as default.
            if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                button && button->window() == d->host) {
                button->click();
            } else {
                sendCommand(kIdOk);
            }
            return true;
        default:
            return false;
    }
}

void Dialog::setCaption(const std::string& text) {
    if (d->host)
        d->host->setWindowTitle(qs(text));
}

std::string Dialog::caption() const {
    return d->host ? d->host->windowTitle().toStdString() : std::string();
}

void Dialog::setIcon(int iconId) {
    auto factory = icons().find(iconId);
    if (!d->host || factory == icons().end())
        return;
    QIcon icon;
    // The icon is drawn once for each size instead of being scaled from one picture.
    for (int size : {16, 32}) icon.addPixmap(QPixmap::fromImage(factory->second(size)));
    d->host->setWindowIcon(icon);
}

// Centres over the owner when it can be seen, otherwise in the screen's free area, and then moves
// the window back inside that area.
void Dialog::centerWindow() {
    if (!d->host)
        return;
    QWidget* owner = d->host->parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect work = screen->availableGeometry();
    const bool overOwner = owner && owner->isVisible() && !owner->isMinimized();
    // A layout change still pending (a line added under the client) may yet
    // grow the owner: settle it first, so the box is centred on its final size.
    if (overOwner && owner->window()->layout())
        owner->window()->layout()->activate();
    QRect reference = overOwner ? owner->window()->frameGeometry() : work;
    // Before the first show the frame may not have its final size yet, so the layout's wish is
    // counted as well.
    QSize size = d->host->frameGeometry().size().expandedTo(d->host->sizeHint());
    QPoint topLeft(reference.center().x() - size.width() / 2,
                   reference.center().y() - size.height() / 2);
    topLeft.setX(std::max(topLeft.x(), work.left()));
    topLeft.setY(std::max(topLeft.y(), work.top()));
    // QRect's right() is the last column inside, hence the + 1. On a 1920 wide area a box of 400
    // may start at 1520 at most, so a wish for 1700 becomes 1520.
    topLeft.setX(std::min(topLeft.x(), work.right() + 1 - size.width()));
    topLeft.setY(std::min(topLeft.y(), work.bottom() + 1 - size.height()));
    d->host->move(topLeft);
}

void Dialog::setText(int id, const std::string& text) {
    QString s = qs(text);
    // The four classes are unrelated, so at most one of these lookups finds the control; other
    // kinds are left alone.
    if (auto* w = d->find<QLabel>(id))
        w->setText(s);
    if (auto* w = d->find<QLineEdit>(id))
        w->setText(s);
    if (auto* w = d->find<QAbstractButton>(id))
        w->setText(s);
    if (auto* w = d->find<QGroupBox>(id))
        w->setTitle(s);
}

std::string Dialog::text(int id) const {
    if (auto* w = d->find<QLabel>(id))
        return w->text().toStdString();
    if (auto* w = d->find<QLineEdit>(id))
        return w->text().toStdString();
    if (auto* w = d->find<QAbstractButton>(id))
        return w->text().toStdString();
    if (auto* w = d->find<QGroupBox>(id))
        return w->title().toStdString();
    return {};
}

void Dialog::enable(int id, bool enabled) {
    if (QWidget* w = control(id))
        w->setEnabled(enabled);
}

bool Dialog::isEnabled(int id) const {
    QWidget* w = control(id);
    return w && w->isEnabled();
}

void Dialog::setRange(int id, int minimum, int maximum) {
    if (auto* w = d->find<QSlider>(id)) {
        QSignalBlocker quiet(w);  // a program's change is not the user's scroll
        w->setRange(minimum, maximum);
    }
    // A bar cannot run backwards, so a maximum below the minimum is raised to it. The arrows below
    // take such a range as it stands.
    if (auto* w = d->find<QProgressBar>(id))
        w->setRange(minimum, std::max(minimum, maximum));
    if (auto* w = d->find<UpDownControl>(id))
        w->setRange(minimum, maximum);
}

std::pair<int, int> Dialog::range(int id) const {
    if (auto* w = d->find<QSlider>(id))
        return {w->minimum(), w->maximum()};
    if (auto* w = d->find<QProgressBar>(id))
        return {w->minimum(), w->maximum()};
    if (auto* w = d->find<UpDownControl>(id))
        return w->range();
    return {0, 0};
}

void Dialog::setPageSize(int id, int size) {
    if (auto* w = d->find<QSlider>(id))
        w->setPageStep(size);
}

int Dialog::pageSize(int id) const {
    auto* w = d->find<QSlider>(id);
    return w ? w->pageStep() : 0;
}

// Sends no Scroll message for a slider, as its signal is blocked, so a Scroll handler may call
// this without being called again. Positions are held to the current range, so a wider range has
// to be set first.
void Dialog::setPos(int id, int position) {
    if (auto* w = d->find<QSlider>(id)) {
        QSignalBlocker quiet(w);
        w->setValue(position);
    }
    if (auto* w = d->find<QProgressBar>(id))
        w->setValue(position);
    if (auto* w = d->find<UpDownControl>(id))
        w->setPos(position);
}

int Dialog::pos(int id) const {
    if (auto* w = d->find<QSlider>(id))
        return w->value();
    if (auto* w = d->find<QProgressBar>(id))
        return w->value();
    if (auto* w = d->find<UpDownControl>(id))
        return w->pos();
    return 0;
}

int Dialog::listCount(int id) const {
    auto* w = d->find<QListWidget>(id);
    return w ? w->count() : 0;
}

void Dialog::listDelete(int id, int index) {
    // takeItem hands the item over to the caller, who must delete it; an index outside the list
    // gives null and nothing happens.
    if (auto* w = d->find<QListWidget>(id))
        delete w->takeItem(index);
}

std::string Dialog::listText(int id, int index) const {
    auto* w = d->find<QListWidget>(id);
    QListWidgetItem* item = w ? w->item(index) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

int Dialog::listCaret(int id) const {
    auto* w = d->find<QListWidget>(id);
    return w ? w->currentRow() : -1;
}

void Dialog::setListCaret(int id, int index) {
    // Unlike setPos this is not silenced: a list with the notify style reports SelectionChanged
    // when the row really changes.
    if (auto* w = d->find<QListWidget>(id))
        w->setCurrentRow(index);
}

void Dialog::setTreeSource(int id, std::shared_ptr<const TreeSource> source) {
    if (auto* w = d->find<TreeControl>(id))
        w->treeModel().setSource(std::move(source));
}

const TreeSource* Dialog::treeSource(int id) const {
    auto* w = d->find<TreeControl>(id);
    return w ? w->treeModel().source() : nullptr;
}

void Dialog::setTreeImages(int id, std::shared_ptr<const ImageList> images) {
    if (auto* w = d->find<TreeControl>(id))
        w->treeModel().setImages(std::move(images));
}

TreeItem Dialog::treeSelection(int id) const {
    auto* w = d->find<TreeControl>(id);
    if (!w)
        return TreeSource::kNone;
    // The current item when it is one of the selected ones, as the caret of
    // a tree with several selected items.
    QItemSelectionModel* selection = w->selectionModel();
    if (selection->isSelected(w->currentIndex()))
        return w->treeModel().itemAt(w->currentIndex());
    // The current item can be outside the selection, for example after Ctrl and a click took it
    // out. Then the first selected one stands in.
    QModelIndexList selected = selection->selectedIndexes();
    return selected.isEmpty() ? TreeSource::kNone : w->treeModel().itemAt(selected.first());
}

void Dialog::selectTreeItem(int id, TreeItem item) {
    auto* w = d->find<TreeControl>(id);
    if (!w)
        return;
    QModelIndex index = w->treeModel().indexOf(item);
    // Exactly this item, whatever keys are held: the view's own
    // setCurrentIndex would toggle it while Ctrl is down.
    w->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid())
        w->scrollTo(index);
}

bool Dialog::isTreeItemExpanded(int id, TreeItem item) const {
    auto* w = d->find<TreeControl>(id);
    return w && w->isExpanded(w->treeModel().indexOf(item));
}

void Dialog::setTreeItemExpanded(int id, TreeItem item, bool expanded) {
    if (auto* w = d->find<TreeControl>(id))
        w->setExpanded(w->treeModel().indexOf(item), expanded);
}

std::vector<TreeItem> Dialog::treeSelectedItems(int id) const {
    std::vector<TreeItem> items;
    auto* w = d->find<TreeControl>(id);
    if (!w)
        return items;
    QModelIndexList selected = w->selectionModel()->selectedRows();
    // Display order: compare the rows on the way down from the top.
    auto rowsOf = [](QModelIndex i) {
        // The path of row numbers from the top down, which sorts as the tree reads: {2} comes
        // before its child {2, 0}, and that before {3}.
        std::vector<int> rows;
        for (; i.isValid(); i = i.parent()) rows.insert(rows.begin(), i.row());
        return rows;
    };
    std::vector<std::pair<std::vector<int>, TreeItem>> ordered;
    for (const QModelIndex& i : selected) ordered.push_back({rowsOf(i), w->treeModel().itemAt(i)});
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [rows, item] : ordered) items.push_back(item);
    return items;
}

// Replaces the selection and skips items that have no row. The first item of the list also becomes
// the current one, the one treeSelection reports.
void Dialog::selectTreeItems(int id, const std::vector<TreeItem>& items) {
    auto* w = d->find<TreeControl>(id);
    if (!w)
        return;
    w->selectionModel()->clear();
    for (TreeItem item : items) {
        QModelIndex index = w->treeModel().indexOf(item);
        if (!index.isValid())
            continue;
        if (item == items.front())
            w->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        w->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

int Dialog::treeVisibleRows(int id) const {
    auto* w = d->find<TreeControl>(id);
    if (!w)
        return 0;
    int rows = 0;
    // Steps from row to row as the view lays them out, so children of collapsed items are not
    // counted, while rows scrolled out of sight are.
    for (QModelIndex i = w->model()->index(0, 0); i.isValid(); i = w->indexBelow(i)) ++rows;
    return rows;
}

int Dialog::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [id, w] : d->controls)
        if (focus && (focus == w || w->isAncestorOf(focus)))
            return id;
    return -1;
}

void Dialog::addShortcut(const std::string& keys, int commandId) {
    if (!d->host)
        return;
    // Belongs to the window and goes with it; after another create the shortcut must be added
    // again.
    auto* shortcut = new QShortcut(QKeySequence(qs(keys)), d->host);
    QObject::connect(shortcut, &QShortcut::activated, d->host.data(),
                     [this, commandId] { sendCommand(commandId); });
}

void Dialog::acceptFiles(bool accept) {
    if (d->host)
        d->host->setAcceptDrops(accept);
}

const std::vector<std::string>& Dialog::droppedFiles() const {
    return d->dropped;
}

void Dialog::dropFiles(std::vector<std::string> paths, int id) {
    // Stored before the message, because the message has no room for paths: the handler fetches
    // them with droppedFiles, where they stay until the next drop.
    d->dropped = std::move(paths);
    sendMessage({MessageKind::DropFiles, id});
}

// Does not return until the files are dropped or the drag is given up, so they must exist until
// then. Only copying is offered, so a target has no leave to move them.
void Dialog::dragFiles(const std::vector<std::string>& paths) {
    if (!d->host || paths.empty())
        return;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(qs(path)));
    auto* data = new QMimeData;
    // The drag takes over the data, and the window is its source, by which droppedFilePaths knows
    // it as our own.
    data->setUrls(urls);
    auto* drag = new QDrag(d->host);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

QMenuBar* Dialog::menuBar() const {
    return d->menuBar;
}

QMenu* Dialog::menuPopupOf(int commandId) const {
    QAction* action = menuAction(commandId);
    // Null for an unknown command too, which the callers of this must expect.
    return action ? qobject_cast<QMenu*>(action->parent()) : nullptr;
}

QMenu* Dialog::addMenuPopup(QMenu* parent, const std::string& text, QAction* before) {
    if (!d->menuBar)
        return nullptr;
    QWidget* owner = parent ? static_cast<QWidget*>(parent) : d->menuBar;
    auto* popup = new QMenu(qs(text), owner);
    // With no action to stand before, the popup goes to the end. It is owned by the popup or bar
    // it hangs from.
    owner->insertAction(before, popup->menuAction());
    return popup;
}

// Items are made with their popup as parent: menuPopupOf and clearMenuPopup
// find them by it.
QAction* Dialog::addMenuItem(QMenu* popup, const MenuItem& item, QAction* before) {
    if (!popup)
        return nullptr;
    // A separator gets no entry in the command map, so it cannot be looked up later.
    if (item.command == 0)
        return popup->insertSeparator(before);
    auto* action = new QAction(qs(item.text), popup);
    action->setShortcut(QKeySequence(qs(item.keys)));
    action->setCheckable(item.checkable);
    popup->insertAction(before, action);
    const int id = item.command;
    // Queued, so the menu has closed before the command runs.
    QObject::connect(
        action, &QAction::triggered, d->host.data(), [this, id] { sendCommand(id); },
        Qt::QueuedConnection);
    // Where two items share a command, lookups find the later one; the earlier still works when
    // chosen but is no longer enabled or checked from here.
    d->menuItems[id] = action;
    return action;
}

// For items that run a function and have no command number: they are not in the command map, so
// enableMenuItem and the like cannot reach them. The function runs directly, not queued as a
// command is.
QAction* Dialog::addMenuItem(QMenu* popup, const std::string& text, std::function<void()> chosen) {
    if (!popup)
        return nullptr;
    QAction* action = popup->addAction(qs(text));
    if (chosen)
        QObject::connect(action, &QAction::triggered, action, std::move(chosen));
    return action;
}

void Dialog::clearMenuPopup(QMenu* popup) {
    if (!popup)
        return;
    // The entries go first: finding them asks each action for its parent, and clear() deletes the
    // actions the popup owns.
    std::erase_if(d->menuItems,
                  [popup](const auto& item) { return item.second->parent() == popup; });
    popup->clear();
}

void Dialog::enableMenuItem(int commandId, bool enabled) {
    if (QAction* action = menuAction(commandId))
        action->setEnabled(enabled);
}

bool Dialog::isMenuItemEnabled(int commandId) const {
    QAction* action = menuAction(commandId);
    return action && action->isEnabled();
}

void Dialog::checkMenuItem(int commandId, bool checked) {
    if (QAction* action = menuAction(commandId))
        action->setChecked(checked);
}

bool Dialog::isMenuItemChecked(int commandId) const {
    QAction* action = menuAction(commandId);
    return action && action->isChecked();
}

std::string Dialog::menuItemText(int commandId) const {
    QAction* action = menuAction(commandId);
    return action ? action->text().toStdString() : std::string();
}

void Dialog::setMenuItemKeys(int commandId, const std::string& keys) {
    if (QAction* action = menuAction(commandId))
        action->setShortcut(QKeySequence(qs(keys)));
}

// The common lookup of the menu functions, which treat null as "no such item" and then change
// nothing or answer false or empty.
QAction* Dialog::menuAction(int commandId) const {
    auto it = d->menuItems.find(commandId);
    return it == d->menuItems.end() ? nullptr : it->second;
}

// Below everything else: the window's own layout holds the menu bar and
// the client area.
void Dialog::setMenuAnchor(std::optional<QPoint> at) {
    d->menuAnchor = at;
}

std::optional<QPoint> Dialog::takeMenuAnchor() {
    // Taking the point clears it, so a place set for one keyboard request is not used for a later
    // menu.
    return std::exchange(d->menuAnchor, std::nullopt);
}

// Made on the first call and kept until the window is given up; without a window it gives null.
// The window grows by its height, as the layout fixes the size to the contents.
QStatusBar* Dialog::statusBar() {
    if (d->statusBar || !d->host)
        return d->statusBar;
    d->statusBar = new QStatusBar(d->host);
    if (QLayout* layout = d->host->layout())
        layout->addWidget(d->statusBar);
    return d->statusBar;
}

// The worker's updates travel as queued calls on the dialog's window, which
// lives on the user-interface thread; a call that arrives after the window
// has gone finds no window and does nothing.
void Dialog::postText(int id, std::string text) {
    if (!d->host)
        return;
    QMetaObject::invokeMethod(
        d->host.data(), [this, id, text = std::move(text)] { setText(id, text); },
        Qt::QueuedConnection);
}

void Dialog::postPos(int id, int position) {
    if (!d->host)
        return;
    QMetaObject::invokeMethod(
        d->host.data(), [this, id, position] { setPos(id, position); }, Qt::QueuedConnection);
}

void Dialog::postRange(int id, int minimum, int maximum) {
    if (!d->host)
        return;
    QMetaObject::invokeMethod(
        d->host.data(), [this, id, minimum, maximum] { setRange(id, minimum, maximum); },
        Qt::QueuedConnection);
}

void Dialog::postEndDialog(int result) {
    if (!d->host)
        return;
    QMetaObject::invokeMethod(
        d->host.data(), [this, result] { endDialog(result); }, Qt::QueuedConnection);
}

// Runs the handler before it returns. Since 0 also stands for a message nobody took, a handler
// must answer something else to be noticed.
std::intptr_t Dialog::sendMessage(const Message& message) {
    std::intptr_t result = 0;
    if (!processMessage(message, result))
        return 0;
    return result;
}

// The command runs from the event loop later, after the current handler has returned, and not at
// all if the window is destroyed first.
void Dialog::postCommand(int id) {
    if (!d->host)
        return;
    QMetaObject::invokeMethod(
        d->host.data(), [this, id] { sendCommand(id); }, Qt::QueuedConnection);
}

QWidget* Dialog::control(int id) const {
    auto it = d->controls.find(id);
    return it == d->controls.end() ? nullptr : it->second;
}

QWidget* Dialog::window() const {
    return d->host;
}

void setClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(qs(text));
}

std::shared_ptr<ImageList> createImageList(int bitmapId) {
    auto list = std::make_shared<ImageList>();
    auto factory = bitmaps().find(bitmapId);
    // An unregistered bitmap gives an empty list, never null.
    if (factory == bitmaps().end())
        return list;
    QImage strip = factory->second();
    // The background's colour-table entry becomes the colour behind the items.
    strip.setColor(strip.pixelIndex(0, 0), QApplication::palette().color(QPalette::Base).rgb());
    // One picture for every full 16 pixels: a strip 40 wide gives two, at 0 and 16, and the last 8
    // columns are left out.
    for (int x = 0; x + 16 <= strip.width(); x += 16)
        list->images.push_back(QPixmap::fromImage(strip.copy(x, 0, 16, 16)));
    return list;
}

}  // namespace vestrel
