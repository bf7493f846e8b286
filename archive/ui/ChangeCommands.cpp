// View > "Changes against the original" and the tree's "Revert to original":
// the entry marked changed or added goes back to what its archive's .orig
// holds (an added one goes), as vestrel-cli revert does it: one crash-safe
// rewrite of the archive, the .orig left as it is; then the folder is read
// again with the tree's open folders and selection kept, and compared again.
#include <filesystem>
#include <string>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/Translation.h"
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
        withArgs(mark == EntryMark::kAdded
                     ? translate("ChangeCommands", "Remove %1? The original %2 does not hold it.")
                     : translate("ChangeCommands", "Put %1 back as the original %2 holds it?"),
                 {path, original}) +
        "\n\n" + withArgs(translate("ArchiveEdit", "This rewrites the archive %1."), {archive}) +
        "\n" + withArgs(translate("ChangeCommands", "The original %1 stays as it is."), {original});
    if (!askYesNo(&dialog_, question, translate("ChangeCommands", "Revert to original")))
        return;
    // As with every rewrite: the window lets go of the archives first, and
    // reads the folder again whatever came of it.
    const CodePage names = archives().nameCodePage();
    const Status reverted = session_.change([&] { return revertEntries(archive, {path}, names); });
    if (!reverted) {
        messageBox(
            &dialog_,
            translate("ArchiveEdit", "The archive was not changed:") + "\n" + reverted.message(),
            translate("Caption", "Error"), MessageIcon::Error);
        reportOutcome_(withArgs(translate("ArchiveEdit", "%1 failed; %2 is unchanged"),
                                {translate("ChangeCommands", "Revert to original"), name}));
        return;
    }
    reportOutcome_(withArgs(mark == EntryMark::kAdded
                                ? translate("ChangeCommands", "Removed %1 in %2 as %3 holds it")
                                : translate("ChangeCommands", "Reverted %1 in %2 as %3 holds it"),
                            {path, name, original}));
}

}  // namespace vestrel
