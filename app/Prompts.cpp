/*
 * Puts the program's questions to the user through one replaceable handler. The free functions
 * near the end pack their arguments into a request and pass it to promptHandler(), which gives the
 * installed handler or, without one, a built-in handler that shows Qt's own dialogs. Cancelling a
 * file dialog, folder picker or menu comes back as an empty optional, so callers can tell it from
 * a real answer. The installed pointer is the one piece of state shared here, and it is looked up
 * again for each prompt.
 */
#include "app/Prompts.h"

#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include "app/Dialog.h"

namespace vestrel {

namespace {

QWidget* ownerWindow(Dialog* owner) {
    return owner ? owner->window() : nullptr;
}

QString filterText(const FileFilter& f) {
    // The toolkit reads the patterns from the parentheses of the text.
    QString description = QString::fromStdString(f.description);
    QString pattern = QString::fromStdString(f.pattern);
    // A description that already shows its pattern is kept, so "X files (*.x)" with "*.x" stays as
    // it is, while "X files" becomes "X files (*.x)". Without the parentheses the toolkit would
    // have no pattern to filter by.
    if (description.contains('(' + pattern + ')'))
        return description;
    return description + " (" + pattern + ')';
}

class ToolkitPrompts : public PromptHandler {
public:
    int messageBox(Dialog* owner, const MessageBoxRequest& request) override {
        const auto buttons = request.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
        QMessageBox box(iconOf(request.icon), QString::fromStdString(request.caption),
                        QString::fromStdString(request.text), buttons, ownerWindow(owner));
        // No is preselected, so pressing Enter at once does not agree to the question.
        if (request.yesNo)
            box.setDefaultButton(QMessageBox::No);
        const int pressed = box.exec();
        // An OK box has a single answer, so closing it with Escape counts as OK too. In a Yes/No
        // box anything other than Yes counts as No.
        if (!request.yesNo)
            return kButtonOk;
        return pressed == QMessageBox::Yes ? kButtonYes : kButtonNo;
    }

    std::optional<FileDialogResult> fileDialog(Dialog* owner,
                                               const FileDialogRequest& request) override {
        QFileDialog dialog(ownerWindow(owner));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Open dialogs take any name too: a file that is not there fails
        // where it is opened, with that command's own message.
        dialog.setFileMode(QFileDialog::AnyFile);
        // The toolkit's option is worded as a negative, hence the inversion.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        QStringList filters;
        for (const FileFilter& f : request.filters) filters << filterText(f);
        dialog.setNameFilters(filters);
        // Requests count filters from 1 and the list from 0: with three filters, 3 selects
        // filters[2], while 0 or 4 leaves the toolkit's own choice in place.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
        if (!request.folder.empty())
            dialog.setDirectory(QString::fromStdString(request.folder));
        if (!request.defaultSuffix.empty())
            dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
        if (!request.fileName.empty())
            dialog.selectFile(QString::fromStdString(request.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        QString path = dialog.selectedFiles().first();
        // Turns the list position back into a number from 1: the second filter is at 1 and gives
        // 2. A filter text that is not in the list gives -1 and so 0; of two equal texts the first
        // is reported.
        return FileDialogResult{path.toStdString(), QFileInfo(path).fileName().toStdString(),
                                int(filters.indexOf(dialog.selectedNameFilter())) + 1};
    }

    std::optional<std::string> browseForFolder(Dialog* owner, const std::string& prompt) override {
        return browseForFolderIn(owner, prompt, {});
    }

    std::optional<std::string> browseForFolderIn(Dialog* owner, const std::string& prompt,
                                                 const std::string& start) override {
        QString folder = QFileDialog::getExistingDirectory(
            ownerWindow(owner), QString::fromStdString(prompt), QString::fromStdString(start),
            QFileDialog::ShowDirsOnly);
        // The toolkit reports a cancelled picker as an empty string.
        if (folder.isEmpty())
            return std::nullopt;
        return folder.toStdString();
    }

    std::optional<int> popupMenu(Dialog* owner, const std::vector<PopupMenuItem>& items) override {
        QMenu menu(ownerWindow(owner));
        for (const PopupMenuItem& item : items) {
            if (item.command == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setEnabled(item.enabled);
            // The command travels with the action, so the choice can be read back from it without
            // a lookup by text or position.
            action->setData(item.command);
            if (!item.tip.empty())
                action->setToolTip(QString::fromStdString(item.tip));
        }
        // Menus hide the tool tips of their items unless told otherwise.
        menu.setToolTipsVisible(true);
        // An anchor supplied by the owner decides where the menu opens; without an owner or an
        // anchor it opens at the pointer.
        const std::optional<QPoint> anchor = owner ? owner->takeMenuAnchor() : std::nullopt;
        QAction* chosen = menu.exec(anchor.value_or(QCursor::pos()));
        if (!chosen)
            return std::nullopt;
        return chosen->data().toInt();
    }

private:
    static QMessageBox::Icon iconOf(MessageIcon icon) {
        switch (icon) {
            case MessageIcon::Warning:
                return QMessageBox::Warning;
            case MessageIcon::Error:
                return QMessageBox::Critical;
            default:
                return QMessageBox::Information;
        }
    }
};

// Not owned: a handler must stay alive until another one or null is installed.
PromptHandler* installed = nullptr;

}  // namespace

// Fallback for handlers that implement just browseForFolder; the start folder is dropped. The
// toolkit handler overrides both and forwards the other way round, so the two never call each
// other in a circle.
std::optional<std::string> PromptHandler::browseForFolderIn(Dialog* owner,
                                                            const std::string& prompt,
                                                            const std::string&) {
    return browseForFolder(owner, prompt);
}

// A handler without menus of its own answers as if the menu had been dismissed.
std::optional<int> PromptHandler::popupMenu(Dialog*, const std::vector<PopupMenuItem>&) {
    return std::nullopt;
}

int PromptHandler::modalDialog(QDialog& dialog) {
    return dialog.exec();
}

void setPromptHandler(PromptHandler* handler) {
    installed = handler;
}

PromptHandler& promptHandler() {
    // Created on first use and kept, so removing an installed handler falls back to the same
    // object.
    static ToolkitPrompts toolkit;
    return installed ? *installed : toolkit;
}

int messageBox(Dialog* owner, const std::string& text, const std::string& caption,
               MessageIcon icon) {
    return promptHandler().messageBox(owner, {text, caption, icon});
}

bool askYesNo(Dialog* owner, const std::string& text, const std::string& caption) {
    // The trailing true is yesNo; messageBox above leaves it out and so gets a plain OK box.
    return promptHandler().messageBox(owner, {text, caption, MessageIcon::Warning, true}) ==
           kButtonYes;
}

std::optional<FileDialogResult> runFileDialog(Dialog* owner, const FileDialogRequest& request) {
    return promptHandler().fileDialog(owner, request);
}

std::optional<std::string> browseForFolder(Dialog* owner, const std::string& prompt,
                                           const std::string& start) {
    return promptHandler().browseForFolderIn(owner, prompt, start);
}

std::optional<int> popupMenu(Dialog* owner, const std::vector<PopupMenuItem>& items) {
    return promptHandler().popupMenu(owner, items);
}

int runModalDialog(QDialog& dialog) {
    return promptHandler().modalDialog(dialog);
}

}  // namespace vestrel
