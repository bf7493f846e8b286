#pragma once

#include <optional>
#include <string>
#include <vector>

class QDialog;

namespace vestrel {

class Dialog;

// Every question the program asks a person goes through here: message
// boxes, the open and save file dialogs, the folder picker, shortcut menus
// and the dialogs the program builds itself. Tests install their own handler
// to answer them and to read what was shown.

enum class MessageIcon { Information, Warning, Error };

// The identifiers of the buttons a message box gives back.
constexpr int kButtonOk = 1;
constexpr int kButtonYes = 6;
constexpr int kButtonNo = 7;

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Information;
    bool yesNo = false;  // Yes and No instead of OK
};

struct FileFilter {
    std::string description;  // "X files (*.x)"
    std::string pattern;      // "*.x"
};

struct FileDialogRequest {
    bool save = false;
    std::vector<FileFilter> filters;
    int filterIndex = 1;  // the filter chosen at first, from 1
    bool overwritePrompt = true;
    std::string folder;         // where the dialog opens; empty: the toolkit's choice
    std::string fileName;       // the name it starts with; empty: none
    std::string defaultSuffix;  // added to a name typed without an extension ("png")
};

struct FileDialogResult {
    std::string path;       // full path as chosen or typed
    std::string fileTitle;  // its file name, without the folder
    int filterIndex = 1;    // the filter in use when the user confirmed, from 1
};

// One line of a shortcut menu; command 0 is a separator.
struct PopupMenuItem {
    std::string text;
    int command = 0;
    bool enabled = true;
    std::string tip;  // shown when the pointer rests on it: why a greyed item cannot act
};

class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    // Gives the identifier of the button that closed the box (1 for OK).
    virtual int messageBox(Dialog* owner, const MessageBoxRequest& request) = 0;
    // Nothing when cancelled.
    virtual std::optional<FileDialogResult> fileDialog(Dialog* owner,
                                                       const FileDialogRequest& request) = 0;
    // A folder path, or nothing when cancelled.
    virtual std::optional<std::string> browseForFolder(Dialog* owner,
                                                       const std::string& prompt) = 0;
    // The same, opening in start (empty: the toolkit's choice).
    virtual std::optional<std::string> browseForFolderIn(Dialog* owner, const std::string& prompt,
                                                         const std::string& start);
    // A shortcut menu at the pointer: the command chosen, or nothing.
    virtual std::optional<int> popupMenu(Dialog* owner, const std::vector<PopupMenuItem>& items);
    // A dialog the program builds itself (a question with buttons of its
    // own, pictures to compare), modal over its parent: what its exec gives.
    // Shown as it is unless a handler answers it otherwise.
    virtual int modalDialog(QDialog& dialog);
};

// Installs handler for every later prompt; null restores the toolkit's own
// dialogs. The caller keeps ownership.
void setPromptHandler(PromptHandler* handler);
PromptHandler& promptHandler();

int messageBox(Dialog* owner, const std::string& text, const std::string& caption,
               MessageIcon icon);
// A Yes/No question; true for Yes.
bool askYesNo(Dialog* owner, const std::string& text, const std::string& caption);
std::optional<FileDialogResult> runFileDialog(Dialog* owner, const FileDialogRequest& request);
std::optional<std::string> browseForFolder(Dialog* owner, const std::string& prompt,
                                           const std::string& start = {});
std::optional<int> popupMenu(Dialog* owner, const std::vector<PopupMenuItem>& items);
int runModalDialog(QDialog& dialog);

}  // namespace vestrel
