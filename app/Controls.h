#pragma once

#include <QLabel>
#include <QTreeView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/Dialog.h"

class QToolButton;

namespace vestrel {

class TreeModel;

// How a control reports to its dialog: a Message, answered with the map's
// result (0 when no row took it).
using ReportFn = std::function<std::intptr_t(const Message&)>;

// A tree view over a tree source. A double-click and every key are reported first;
// a double-click the dialog handles has no default action (no expanding).
// Several items can be selected (Ctrl- and Shift-click, Ctrl+A); a shortcut
// menu request, the start of a drag and a move of the current item are
// reported too.
class TreeControl : public QTreeView {
    Q_OBJECT
public:
    TreeControl(int id, ReportFn report, QWidget* parent);
    TreeModel& treeModel() const { return *model_; }
    // Told where a shortcut menu asked for from the keyboard opens.
    std::function<void(std::optional<QPoint> at)> setMenuAnchor;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Reported as a selection change: the current item moved (a key), or
    // the selection did (a click sets the current item before it selects).
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    int id_;
    ReportFn report_;
    TreeModel* model_;
};

// A pair of arrows with an integer position and range and no buddy window.
// The range runs from minimum to maximum as given (100 to 0 unless set, so
// the upper arrow lowers the position); the upper arrow moves towards the
// maximum. Each click is reported as one scroll message.
class UpDownControl : public QWidget {
    Q_OBJECT
public:
    UpDownControl(int id, ReportFn report, QWidget* parent);
    void setRange(int minimum, int maximum);
    std::pair<int, int> range() const { return {minimum_, maximum_}; }
    void setPos(int position);
    int pos() const { return pos_; }
    void step(bool up);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int id_;
    ReportFn report_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_ = 100;
    int maximum_ = 0;
    int pos_ = 0;
};

// A line of plain text that never widens its window: when it lacks the room it
// ends in an ellipsis and its tooltip holds the whole of it. text() is the
// whole text too.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return full_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
    QSize fullHint_;
};

}  // namespace vestrel
