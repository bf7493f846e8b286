#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/ChangeJournal.h"
#include "change/ArchiveEdit.h"
#include "util/Status.h"

namespace vestrel {

// One change of a game folder's archives, whole or not at all: every change
// of the archives, from any front end, is one of these.
//
// commit() first prepares everything: each archive is locked, read, changed
// in memory and written whole to a temporary file beside it, flushed to the
// disk, and its backup (backupPathOf) kept. Only then are the new archives
// renamed over the old ones. A change of one archive is that one rename.
// A change of several keeps a second name of each old archive (its undo
// link, ARCHIVE.vestrel-undo) and writes a journal that names the renames
// (kJournalPrefix + six characters, in the folder of the first archive
// named), flushed before the first rename and removed after the last. A
// failure part way renames the old archives back; a process killed part way
// leaves the journal, and whoever opens the folder next
// (recoverInterruptedChanges) puts the folder back as it was before, or, when
// every archive had been renamed already, finishes the change.
//
// Archives are told apart by their real file: two names of one file (a
// link) in one change are refused, naming both.
//
// Files beside the archives that must agree with them (the mod list and its
// store, mod/ModStore.h) join the same change: replaceFile and createFile
// write them whole beside themselves and rename them with the archives,
// under the same journal, so that they are never out of step with them.
class ChangeSet {
public:
    explicit ChangeSet(bool backup = true);
    ~ChangeSet();
    ChangeSet(const ChangeSet&) = delete;
    ChangeSet& operator=(const ChangeSet&) = delete;

    // The archive's records, edited by change. Several changes of one archive
    // run in the order given, in one rewrite.
    void rewrite(const std::string& archivePath, ArchiveChange change);
    void edit(const std::string& archivePath, const ArchiveEdit& edit);
    // The archive made a byte-for-byte copy of source (its original), which
    // must read as a whole archive. No backup is kept: source is the original.
    void restore(const std::string& archivePath, const std::string& source);

    // The file at path (not an archive) replaced by content, locked like an
    // archive while the change runs. When expected is given the file must
    // still hold exactly it under the lock, or the change is refused (another
    // change came first).
    void replaceFile(const std::string& path, std::shared_ptr<const std::vector<std::uint8_t>> content,
                     std::optional<std::vector<std::uint8_t>> expected = {});
    // A new file at path holding content. One that exists already with
    // exactly this content is left as it is (a store named by content); one
    // with other content is refused. Undoing the change removes it.
    void createFile(const std::string& path, std::shared_ptr<const std::vector<std::uint8_t>> content);
    // The folder the journal of a change of several files is written to:
    // the one the next open of the game folder recovers from. By default the
    // folder of the first archive named.
    void journalIn(const std::string& folder) { journalFolder_ = folder; }

    // Told once for each archive another process is changing, before
    // waiting for it.
    void onWaiting(std::function<void(const std::string& why)> waiting);

    // Carries out the change. On failure the message says what failed and,
    // when archives had been renamed already, what became of them.
    Status commit();

    bool empty() const;
    // After commit: each archive's result, in the order first named.
    const ArchiveEditResult& result(const std::string& archivePath) const;
    // After a failed commit: false when every archive is as it was before;
    // true when putting them back failed too, and the journal was left for
    // the next command.
    bool leftChanged() const { return leftChanged_; }

    enum class FileKind { kReplace, kCreate };

private:
    struct Archive;
    Archive& archiveOf(const std::string& archivePath);

    bool backup_;
    std::vector<std::unique_ptr<Archive>> archives_;
    std::function<void(const std::string&)> waiting_;
    std::string journalFolder_;
    bool leftChanged_ = false;
};

}  // namespace vestrel
