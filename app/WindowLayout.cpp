#include "app/WindowLayout.h"

#include <QBoxLayout>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <vector>

#include "app/Dialog.h"
#include "app/Settings.h"

namespace vestrel {

namespace {

constexpr char kGeometryKey[] = "Window/geometry";
constexpr char kSplitterKey[] = "Window/splitter";
// The least tree and preview: small enough that the whole window fits a
// 1366 x 768 screen with a panel and the window's frame.
constexpr int kLeastTreeHeight = 120;
constexpr int kLeastPreviewSide = 360;
const QSize kFrameAllowance(16, 40);  // a window manager's borders and title

// The client's controls in template order (the order they were made in).
std::vector<QWidget*> childWidgets(QWidget* client) {
    std::vector<QWidget*> widgets;
    for (QObject* child : client->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() == false)
            widgets.push_back(w);
    }
    return widgets;
}

// Moving widgets to new parents may change the focus chain; Tab keeps going
// through the controls in template order.
void restoreTabOrder(const std::vector<QWidget*>& widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// The controls below the tree, on a panel of their own that keeps its size;
// their places relative to the tree's lower left corner stay as they were.
QWidget* makeBottomPanel(const std::vector<QWidget*>& widgets, QWidget* tree, QWidget* preview) {
    const QRect treeRect = tree->geometry();
    const QPoint origin(treeRect.left(), treeRect.bottom() + 1);
    auto* panel = new QWidget;
    QRect used(origin, QSize(treeRect.width(), 0));
    for (QWidget* w : widgets) {
        if (w == tree || w == preview || w->geometry().left() >= preview->geometry().left())
            continue;
        QRect r = w->geometry();
        used |= r;
        w->setParent(panel);
        w->setGeometry(r.translated(-origin));
        w->show();
    }
    panel->setFixedSize(used.right() + 1 - origin.x(), used.bottom() + 1 - origin.y());
    return panel;
}

}  // namespace

WindowLayout::WindowLayout(Dialog& dialog, int treeId, int previewId)
    : QObject(dialog.window()), window_(dialog.window()) {
    QWidget* tree = dialog.control(treeId);
    QWidget* preview = dialog.control(previewId);
    if (!window_ || !tree || !preview)
        return;
    QWidget* client = tree->parentWidget();
    const std::vector<QWidget*> widgets = childWidgets(client);
    const QRect treeRect = tree->geometry(), previewRect = preview->geometry();
    const QSize clientSize = client->size();

    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    aboveTree_ = new QVBoxLayout;
    aboveTree_->setSpacing(0);
    column->addLayout(aboveTree_);
    column->addWidget(makeBottomPanel(widgets, tree, preview));  // made first: it keeps its
    tree->setMinimumSize(treeRect.size());                       // places from the template
    column->insertWidget(1, tree, 1);
    preview->setMinimumSize(previewRect.size());

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(previewRect.left() - treeRect.right() - 1);
    splitter_->addWidget(left);
    splitter_->addWidget(preview);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({treeRect.width(), previewRect.width()});

    client->setMinimumSize(0, 0);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* margins = new QHBoxLayout(client);
    margins->setContentsMargins(treeRect.left(), treeRect.top(),
                                clientSize.width() - previewRect.right() - 1,
                                clientSize.height() - previewRect.bottom() - 1);
    margins->addWidget(splitter_);
    restoreTabOrder(widgets);

    if (auto* whole = qobject_cast<QBoxLayout*>(window_->layout())) {
        whole->setSizeConstraint(QLayout::SetDefaultConstraint);
        whole->setStretchFactor(client, 1);  // not to what is added below it
    }
    window_->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    window_->layout()->activate();
    const QSize templateSize = window_->minimumSizeHint();
    // The tree and the preview may then be smaller than the template's, so
    // that the window fits a 1366 x 768 screen with a panel; it opens at the
    // template's size where the screen has room for it.
    tree->setMinimumSize(treeRect.width(), std::min(treeRect.height(), kLeastTreeHeight));
    preview->setMinimumSize(std::min(previewRect.width(), kLeastPreviewSide),
                            std::min(previewRect.height(), kLeastPreviewSide));
    window_->layout()->activate();
    QSize room = templateSize;
    if (QScreen* screen = window_->screen())
        room = screen->availableGeometry().size() - kFrameAllowance;
    window_->resize(templateSize.boundedTo(room).expandedTo(window_->minimumSizeHint()));
}

void WindowLayout::restoreGeometry() {
    QVariant stored = openSettings()->value(kGeometryKey);
    if (window_ && stored.typeId() == QMetaType::QByteArray)
        window_->restoreGeometry(stored.toByteArray());
    QVariant split = openSettings()->value(kSplitterKey);
    if (splitter_ && split.typeId() == QMetaType::QByteArray)
        splitter_->restoreState(split.toByteArray());
}

void WindowLayout::saveGeometry() const {
    if (window_)
        openSettings()->setValue(kGeometryKey, window_->saveGeometry());
    if (splitter_)
        openSettings()->setValue(kSplitterKey, splitter_->saveState());
}

}  // namespace vestrel
