#pragma once

#include <QObject>
#include <string>

class QBoxLayout;
class QLabel;
class QStatusBar;
class QWidget;

namespace vestrel {

class MainDialog;

// The status bar under the main window: the outcome of the last command on
// the left; the selected entry's archive, size and path; the game folder's
// archives and entries. With no archives the tree's area says how to set a
// game folder and offers the command.
class StatusLine : public QObject {
public:
    StatusLine(MainDialog& dialog, QBoxLayout* place);

    void showFolder();
    void showSelection();
    void showOutcome(const std::string& text);

    std::string folderText() const;
    std::string selectionText() const;
    std::string outcomeText() const;
    bool hintShown() const;

private:
    MainDialog& dialog_;
    QStatusBar* bar_ = nullptr;
    QLabel* outcome_ = nullptr;
    QLabel* selection_ = nullptr;
    QLabel* folder_ = nullptr;
    QWidget* hint_ = nullptr;
};

// 1240 -> "1,240".
std::string groupDigits(std::uint64_t value);

}  // namespace vestrel
