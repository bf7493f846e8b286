// View > "Changes against the original" and the tree's "Revert to original":
// the entry marked changed or added goes back to what its archive's .orig
// holds (an added one goes), as vestrel-cli revert does it: one crash-safe
// rewrite of the archive, the .orig left as it is; then the folder is read
// again with the tree's open folders and selection kept, and compared again.
#include <filesystem>
#include <string>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/TreePanel.h"
#include "change/ArchiveChanges.h"
#include "change/ArchiveEdit.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"
#include "util/Platform.h"

namespace vestrel {

using namespace res;

void TreePanel::toggleChangesView() {
    if (marks_)
        marks_->setShown(!marks_->shown(), archives());
}

EntryMark TreePanel::markAgainstOriginal(std::int32_t entry) const {
    if (entry < 0)
        return EntryMark::kNone;
    if (marks_ && marks_->shown() && marks_->settled())
        return marks_->mark(entry);
    const auto kind = entryAgainstOriginal(archives(), std::size_t(entry));
    return !kind                           ? EntryMark::kNone
           : *kind == ChangeKind::kAdded ? EntryMark::kAdded
                                         : EntryMark::kChanged;
}

// Offered on a changed or added entry whether the changes view is on or not.
void TreePanel::revertToOriginal() {
    const std::int32_t index = treeItemEntry(dialog_.treeSelection(kTree));
    if (index < 0)
        return;
    const EntryMark mark = markAgainstOriginal(index);
    if (mark == EntryMark::kNone)
        return;
    const ArchiveEntry& entry = archives().entries()[std::size_t(index)];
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
    if (!askYesNo(&dialog_, question, "Revert to original"))
        return;
    // As with every rewrite: the window lets go of the archives first, and
    // reads the folder again whatever came of it.
    const CodePage names = archives().nameCodePage();
    const Status reverted = session_.change([&] { return revertEntries(archive, {path}, names); });
    if (!reverted) {
        messageBox(&dialog_, "The archive was not changed:\n" + reverted.message(), "Error",
                   MessageIcon::Error);
        reportOutcome_("Revert to original failed; " + name + " is unchanged");
        return;
    }
    reportOutcome_((mark == EntryMark::kAdded ? "Removed " : "Reverted ") + path + " in " + name +
                   " as " + original + " holds it");
}

}  // namespace vestrel
