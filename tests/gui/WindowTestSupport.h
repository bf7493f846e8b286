#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Prompts.h"
#include "support/ArchiveBuilder.h"

// The toolkit's entry for wheel events as the window system delivers them
// (its platform plugins call it; the header that declares it is not
// installed, so it is declared here as the toolkit's library exports it).
class QWindowSystemInterface {
public:
    static bool handleWheelEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                 QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers mods,
                                 Qt::ScrollPhase phase, Qt::MouseEventSource source);
};

namespace vestrel::testing {

// Answers the program's prompts from a script and records the message boxes.
// A prompt without a scripted answer fails the test and is cancelled. The
// dialogs the program builds itself get their titles recorded and the next
// scripted button clicked, or, with none scripted, come up as they are for
// the test's keys and clicks (ModalSteps).
class ScriptedPrompts : public PromptHandler {
public:
    std::deque<std::optional<std::string>> folders;
    std::deque<std::optional<FileDialogResult>> files;
    std::vector<std::string> folderPrompts;
    std::vector<std::string> folderStarts;  // where each folder dialog was to open
    std::vector<MessageBoxRequest> shown;
    std::deque<int> answers;                     // for Yes/No boxes: kButtonYes or kButtonNo
    std::deque<std::optional<int>> menuChoices;  // the command picked from each menu
    std::vector<std::vector<PopupMenuItem>> menus;
    std::vector<std::string> dialogs;
    std::deque<QString> dialogButtons;  // the button clicked in each such dialog

    int messageBox(Dialog*, const MessageBoxRequest& request) override {
        shown.push_back(request);
        if (!request.yesNo)
            return kButtonOk;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << request.text;
            return kButtonNo;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<FileDialogResult> fileDialog(Dialog*, const FileDialogRequest&) override {
        return next(files);
    }
    std::optional<std::string> browseForFolder(Dialog*, const std::string& prompt) override {
        folderPrompts.push_back(prompt);
        return next(folders);
    }
    std::optional<std::string> browseForFolderIn(Dialog* owner, const std::string& prompt,
                                                 const std::string& start) override {
        folderStarts.push_back(start);
        return browseForFolder(owner, prompt);
    }
    std::optional<int> popupMenu(Dialog*, const std::vector<PopupMenuItem>& items) override {
        menus.push_back(items);
        return next(menuChoices);
    }
    int modalDialog(QDialog& dialog) override {
        dialogs.push_back(dialog.windowTitle().toStdString());
        if (dialogButtons.empty())
            return PromptHandler::modalDialog(dialog);
        const QString text = dialogButtons.front();
        dialogButtons.pop_front();
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->text() == text) {
                button->click();
                return dialog.result();
            }
        ADD_FAILURE() << "no button " << text.toStdString();
        dialog.reject();
        return dialog.result();
    }

private:
    template <class T>
    std::optional<T> next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected prompt";
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

using ArchiveFiles = std::vector<std::pair<std::string, std::string>>;  // name, contents

// A .stuff archive of these files; cutData bytes are left off the end, as in
// a damaged archive.
inline void writeArchive(const std::string& path, const ArchiveFiles& files,
                         std::size_t cutData = 0) {
    std::vector<test::StuffRecord> records;
    for (const auto& [name, contents] : files) records.push_back({name, test::bytesOf(contents)});
    test::writeFile(path, test::stuffBytes(records, cutData));
}

inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void forgetStoredFolder() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel").remove("KOR");
}

// No recent models or folders, no last folders of the file dialogs.
inline void forgetRecentPlaces() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel");
    settings.remove("Recent");
    settings.remove("LastFolder");
}

// Without a stored geometry the window opens at the template's size.
inline void forgetWindowGeometry() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel").remove("Window");
}

// Turns the wheel over widget at the point at (in its coordinates) by
// notches (120 each, positive away from the user), through its window as the
// window system does: the toolkit finds the widget under the pointer itself.
// The window's menu bar and its menu of this text ("&Edit"), for a click on
// it; the menu is null when the bar has none of that text.
inline std::pair<QMenuBar*, QAction*> menuBarMenu(QWidget* window, const QString& text) {
    auto* bar = window->findChild<QMenuBar*>();
    QAction* menu = nullptr;
    if (bar)
        for (QAction* action : bar->actions())
            if (action->text() == text)
                menu = action;
    return {bar, menu};
}

inline void turnWheel(QWidget* widget, QPoint at, int notches) {
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, at);
    QWindowSystemInterface::handleWheelEvent(
        window->windowHandle(), QPointF(inWindow), QPointF(window->mapToGlobal(inWindow)), {},
        QPoint(0, 120 * notches), Qt::NoModifier, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    QApplication::processEvents();
}

// Makes window the active window and gives widget the keyboard focus, then
// waits (at most five seconds) until the window system has done both: on a
// loaded machine that takes more than one pass of the event loop.
inline bool activateWithFocus(QWidget* window, QWidget* widget) {
    window->activateWindow();
    widget->setFocus();
    for (int i = 0; i < 500; ++i) {
        QApplication::processEvents();
        if (window->isActiveWindow() && QApplication::focusWidget() == widget)
            return true;
        if (window->isActiveWindow())
            widget->setFocus();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace vestrel::testing
