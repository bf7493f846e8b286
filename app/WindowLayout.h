#pragma once

#include <QObject>
#include <QPointer>

class QSplitter;
class QVBoxLayout;
class QWidget;

namespace vestrel {

class Dialog;

// The main window as one that grows. The template's controls keep their
// places at the template size, which is also the smallest size: a splitter
// parts the left column from the preview; extra width and height go to the
// preview, extra height also to the tree, and the panels below the tree keep
// their size and stay under it. Size, position and the maximised state are
// kept in the settings file when the window closes.
class WindowLayout : public QObject {
public:
    // Rearranges dialog's controls around its tree and preview; the dialog's
    // window must be built and not yet shown.
    WindowLayout(Dialog& dialog, int treeId, int previewId);

    // Where new widgets go: above the tree (a filter field), over the
    // tree's area. The window's status bar (Dialog::statusBar) stays below
    // everything.
    QVBoxLayout* aboveTree() const { return aboveTree_; }
    QSplitter* splitter() const { return splitter_; }

    // Puts the window where it was when it last closed, if it ever did.
    void restoreGeometry();
    void saveGeometry() const;

private:
    QPointer<QWidget> window_;
    QSplitter* splitter_ = nullptr;
    QVBoxLayout* aboveTree_ = nullptr;
};

}  // namespace vestrel
