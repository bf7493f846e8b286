// View > "Changes against the original" and the tree's "Revert to original":
// the entry marked changed or added goes back to what its archive's .orig
// holds (an added one goes), as vestrel-cli revert does it: one crash-safe
// rewrite of the archive, the .orig left as it is; then the folder is read
// again with the tree's open folders and selection kept, and compared again.
#include <filesystem>
#include <string>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/TreeFilter.h"
#include "change/ArchiveChanges.h"
#include "change/ArchiveEdit.h"
#include "resources/ResourceIds.h"
#include "util/Platform.h"

namespace vestrel {

using namespace res;

std::intptr_t MainDialog::onChangesView(const Message&) {
    if (changeMarks_)
        changeMarks_->setShown(!changeMarks_->shown(), archives);
    return 0;
}

std::intptr_t MainDialog::onRevertToOriginal(const Message&) {
    const std::int32_t index = treeItemEntry(treeSelection(kTree));
    if (index < 0 || !changeMarks_)
        return 0;
    const EntryMark mark = changeMarks_->mark(index);
    if (mark == EntryMark::kNone)
        return 0;
    const ArchiveEntry& entry = archives.entries()[std::size_t(index)];
    const std::string archive = entry.stream->path(), path = entry.path;
    const std::string original =
        platform::utf8Of(platform::fsPath(backupPathOf(archive)).filename());
    const std::string name = platform::utf8Of(platform::fsPath(archive).filename());
    const std::string question =
        (mark == EntryMark::kAdded
             ? "Remove " + path + "? The original " + original + " does not hold it."
             : "Put " + path + " back as the original " + original + " holds it?") +
        "\n\nThis rewrites the archive " + archive + ".\nThe original " + original +
        " stays as it is.";
    if (!askYesNo(this, question, "Revert to original"))
        return 0;
    // As with every rewrite: the window lets go of the archives first, and
    // reads the folder again whatever came of it.
    if (treeFilter_)
        treeFilter_->carryViewState();
    const CodePage names = archives.nameCodePage();
    closeArchives();
    const Status reverted = revertEntries(archive, {path}, names);
    openGameFolder(gameFolder_);
    if (!reverted) {
        messageBox(this, "The archive was not changed:\n" + reverted.message(), "Error",
                   MessageIcon::Error);
        reportOutcome("Revert to original failed; " + name + " is unchanged");
        return 0;
    }
    reportOutcome((mark == EntryMark::kAdded ? "Removed " : "Reverted ") + path + " in " + name +
                  " as " + original + " holds it");
    return 0;
}

}  // namespace vestrel
