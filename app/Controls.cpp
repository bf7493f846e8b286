/*
 * Wraps toolkit widgets so that they speak to a dialog in its own messages. The tree and the pair
 * of arrows are given an id and a report function, turn user events into messages through it, and
 * leave it to the dialog to read their state afterwards. The label reports nothing; it only
 * shortens what it shows to the width it has. A report runs at once, inside the event that caused
 * it, and just the double-click looks at the answer.
 */
#include "app/Controls.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

#include "app/TreeModel.h"

namespace vestrel {

TreeControl::TreeControl(int id, ReportFn report, QWidget* parent)
    : QTreeView(parent), id_(id), report_(std::move(report)), model_(new TreeModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);  // keeps scrolling cheap with many thousands of rows
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    // Rows can be dragged out, but the tree takes no drops itself.
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
}

void TreeControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (report_({MessageKind::Notify, id_, NotifyCode::DoubleClick}) != 0)
        return;
    QTreeView::mouseDoubleClickEvent(event);
}

void TreeControl::keyPressEvent(QKeyEvent* event) {
    // Sent before the view acts, so the dialog still sees the selection as it was before the key;
    // the answer is ignored and the key keeps its normal effect.
    report_({MessageKind::Notify, id_, NotifyCode::KeyDown, event->key()});
    QTreeView::keyPressEvent(event);
}

// A right-click on an item that is not selected selects it alone first, so
// the menu is about what the user clicked.
void TreeControl::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Mouse) {
        // The menu key: the menu opens under the selected row, in view.
        scrollTo(currentIndex());
        // The anchor is indented by one row height: a row with left 20, height 18 and bottom 53
        // gives (38, 53). With no current row it is the view's top left corner.
        const QRect row = visualRect(currentIndex());
        const QPoint at =
            row.isValid() ? QPoint(row.left() + row.height(), row.bottom()) : QPoint(0, 0);
        if (setMenuAnchor)
            setMenuAnchor(viewport()->mapToGlobal(at));
    } else {
        if (setMenuAnchor)
            setMenuAnchor(std::nullopt);
        QModelIndex under = indexAt(event->pos());
        // A click on empty ground asks for no menu.
        if (!under.isValid())
            return;
        if (!selectionModel()->isSelected(under))
            setCurrentIndex(under);
        else
            selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
    }
    report_({MessageKind::Notify, id_, NotifyCode::ContextMenu});
}

// The dialog makes the files and runs the drag itself.
void TreeControl::startDrag(Qt::DropActions) {
    report_({MessageKind::Notify, id_, NotifyCode::BeginDrag});
}

void TreeControl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base class goes first, so the view is up to date when the dialog asks it. One click can
    // be reported from here and again from selectionChanged, so a handler must bear repeats.
    QTreeView::currentChanged(current, previous);
    report_({MessageKind::Notify, id_, NotifyCode::SelectionChanged});
}

void TreeControl::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    report_({MessageKind::Notify, id_, NotifyCode::SelectionChanged});
}

UpDownControl::UpDownControl(int id, ReportFn report, QWidget* parent)
    : QWidget(parent),
      id_(id),
      report_(std::move(report)),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // A held arrow sends clicked again and again, so each repeat is one more step.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(true); });
    connect(down_, &QToolButton::clicked, this, [this] { step(false); });
}

void UpDownControl::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Pulls the old position into the new range, without a report.
    setPos(pos_);
}

void UpDownControl::setPos(int position) {
    // The range may run downwards while std::clamp needs its lower bound first: with 100 to 0, a
    // position of 120 becomes 100.
    pos_ = std::clamp(position, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
}

void UpDownControl::step(bool up) {
    // With the range 100 to 0 this is -1, so the upper arrow takes 5 to 4. At the end of the range
    // the position stays but the click is still reported.
    int towardsMaximum = maximum_ >= minimum_ ? 1 : -1;
    setPos(pos_ + (up ? towardsMaximum : -towardsMaximum));
    report_({MessageKind::Scroll, id_});
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower arrow gets the odd pixel: a height of 21 splits into 10 and 11.
    down_->setGeometry(0, half, width(), height() - half);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
    full_ = text;
    // The whole text's size as the label itself measures it.
    QLabel::setText(full_);
    // Must be taken while the label holds the whole text. Measured after shortening, the label
    // would ask for the short width and never grow back.
    fullHint_ = QLabel::sizeHint();
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    return fullHint_.isValid() ? fullHint_ : QLabel::sizeHint();
}

// Room for a few characters: the rest of the window decides the width.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return {std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("Mm\u2026"))),
            hint.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const QString shown =
        width() >= sizeHint().width()
            ? full_
            : fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
    // The base's setText on purpose: the class's own would store the shortened text as the whole
    // one.
    QLabel::setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace vestrel
