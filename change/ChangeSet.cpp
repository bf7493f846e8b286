// One change of many archives: prepared whole, then renamed under a journal.
#include "change/ChangeSet.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/ChangeJournal.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"
#include "util/WholeFile.h"

namespace vestrel {

namespace {

// Holds an archive's lock for one change.
class ArchiveLock {
public:
    // Closing the descriptor gives up the lock. fd_ is still negative when take failed to lock or
    // was not called, as for a file to be created, and then there is nothing to close. The lock is
    // a member of Archive, so it lasts as long as the ChangeSet and not just until commit returns.
    ~ArchiveLock() {
        if (fd_ >= 0)
            platform::closeFile(fd_);
    }
    // A negative descriptor means no lock, and errno then picks the message: two causes get their
    // own words, the others the system's text. What the path names is examined only once the lock
    // is held. A failure after that point leaves the descriptor in fd_, for the destructor to
    // close.
    Status take(const std::string& path, const std::function<void()>& waiting) {
        fd_ = platform::lockForChange(path, waiting);
        if (fd_ < 0 && errno == EAGAIN)
            return Status::failure(path + ": the archive keeps changing; try again");
        if (fd_ < 0 && errno == ENOLCK)
            return Status::failure(path +
                                   ": locking is not available on this file system, so another "
                                   "change could run at the same time; not changed");
        if (fd_ < 0)
            return Status::failure(path + ": " + std::strerror(errno));
        platform::FileKind kind;
        std::uint64_t size = 0;
        if (!platform::describePath(path, kind, size))
            return Status::failure(path + ": " + std::strerror(errno));
        if (kind != platform::FileKind::kRegular)
            return Status::failure(path + ": not a regular file");
        return {};
    }

private:
    int fd_ = -1;
};

// Appended to the real file's path, so the undo link lies in the same folder as the file it stands
// for: a.stuff gets a.stuff.vestrel-undo.
constexpr const char* kUndoSuffix = ".vestrel-undo";

}  // namespace

// All that is known of one named path, from the first request for it to the end of commit. Each is
// held by its own unique_ptr, so references and pointers to it stay good while archives_ grows.
struct ChangeSet::Archive {
    // An archive, or a file beside the archives replaced or created whole.
    enum class Kind { kArchive, kReplaceFile, kCreateFile };
    Kind kind = Kind::kArchive;
    std::string path;  // as named
    // Must not be null for the two file kinds: commit dereferences it without a check.
    std::shared_ptr<const std::vector<std::uint8_t>> content;  // the files
    // Without a value the old contents are not compared at all; an empty vector, in contrast,
    // demands an empty file.
    std::optional<std::vector<std::uint8_t>> expected;         // replaceFile
    // Set by prepareFile; commit then leaves the file out of the renames and out of the journal.
    bool unneeded = false;  // createFile: the file holds its content already
    std::vector<ArchiveChange> changes;
    // When not empty, writeNext copies this file and does not run changes, and commit keeps no
    // backup.
    std::string restoreFrom;  // restore: the original
    ArchiveEditResult result;

    // While committing.
    ArchiveLock lock;
    // File operations work on this path, while messages use path, the name the caller knows.
    std::string target;  // the real file, a link's target
    // Declared after lock and so destroyed before it: whatever its destructor does still happens
    // under the lock.
    ReplacingFile next;
    std::string undo;
    // Set once this file's own rename has succeeded. It only serves to name the files in a failure
    // message; undoRenames works from the journal entries.
    bool renamed = false;
};

ChangeSet::ChangeSet(bool backup) : backup_(backup) {}
ChangeSet::~ChangeSet() = default;

// Finds the entry with exactly this spelling or appends a new one. Two spellings of one file
// therefore get two entries here, and refuseSecondNames stops them in commit.
ChangeSet::Archive& ChangeSet::archiveOf(const std::string& archivePath) {
    for (auto& a : archives_) {
        if (a->path == archivePath)
            return *a;
    }
    archives_.push_back(std::make_unique<Archive>());
    archives_.back()->path = archivePath;
    return *archives_.back();
}

void ChangeSet::rewrite(const std::string& archivePath, ArchiveChange change) {
    archiveOf(archivePath).changes.push_back(std::move(change));
}

// The lambda holds copies of the path and the edit, because it runs only in commit, when the
// caller's own objects may be gone.
void ChangeSet::edit(const std::string& archivePath, const ArchiveEdit& edit) {
    rewrite(archivePath, [archivePath, edit](std::vector<ArchiveItem>& items) {
        return applyArchiveEdit(archivePath, edit, items);
    });
}

void ChangeSet::restore(const std::string& archivePath, const std::string& source) {
    archiveOf(archivePath).restoreFrom = source;
}

void ChangeSet::replaceFile(const std::string& path,
                            std::shared_ptr<const std::vector<std::uint8_t>> content,
                            std::optional<std::vector<std::uint8_t>> expected) {
    Archive& a = archiveOf(path);
    a.kind = Archive::Kind::kReplaceFile;
    a.content = std::move(content);
    a.expected = std::move(expected);
}

void ChangeSet::createFile(const std::string& path,
                           std::shared_ptr<const std::vector<std::uint8_t>> content) {
    Archive& a = archiveOf(path);
    a.kind = Archive::Kind::kCreateFile;
    a.content = std::move(content);
}

void ChangeSet::onWaiting(std::function<void(const std::string&)> waiting) {
    waiting_ = std::move(waiting);
}

bool ChangeSet::empty() const {
    return archives_.empty();
}

// Looks for the spelling used when the change was requested. An unknown path gets a static empty
// result, since the returned reference must outlive the call.
const ArchiveEditResult& ChangeSet::result(const std::string& archivePath) const {
    static const ArchiveEditResult kNone;
    for (const auto& a : archives_) {
        if (a->path == archivePath)
            return a->result;
    }
    return kNone;
}

namespace {

// Two names of one file in one change would lock it twice, each waiting for
// the other.
Status refuseSecondNames(const std::vector<std::string>& paths) {
    std::vector<platform::FileIdentity> ids(paths.size());
    std::vector<bool> known(paths.size());
    // Each path is compared with those before it, so three paths give the pairs (1,0), (2,0) and
    // (2,1). A path whose identity cannot be had, such as a file still to be created, matches
    // nothing.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        known[i] = platform::fileIdentity(paths[i], ids[i]);
        for (std::size_t j = 0; j < i; ++j) {
            if (known[i] && known[j] && ids[i] == ids[j])
                return Status::failure(paths[j] + " and " + paths[i] +
                                       " are one file under two names (a link); not changed: "
                                       "change it under one name");
        }
    }
    return {};
}

// The checks every change of an archive makes under its lock before it reads
// it: the file rewritten (a link's target, so the link stays a link), refused
// when read-only, when the backup that exists could not serve, or when an
// interrupted change of it is still to be finished; leftovers of killed
// changes cleared.
Status prepareArchive(const std::string& archivePath, bool backup, ArchiveLock& lock,
                      ArchiveEditResult& r, std::string& target,
                      const std::function<void(const std::string& why)>& waiting) {
    // A fresh result, so nothing from an earlier attempt shows through. The backup's path follows
    // the name as given and not the link's target.
    r = {};
    r.backupPath = backupPathOf(archivePath);
    auto tellWaiting = [&] {
        if (waiting)
            waiting(archivePath +
                    ": another program is changing the archive; waiting for it "
                    "to finish");
    };
    // The lock comes first because the checks below hold only while no other change of the archive
    // is running.
    if (Status s = lock.take(archivePath, tellWaiting); !s)
        return s;
    std::error_code ec;
    const std::filesystem::path real =
        std::filesystem::canonical(platform::fsPath(archivePath), ec);
    // If the path cannot be resolved, the name is used as given.
    target = ec ? archivePath : platform::utf8Of(real);
    // Asked explicitly, because on POSIX systems a rename over a file needs write permission on
    // its folder, not on the file, and would replace a read-only archive without complaint.
    if (platform::isReadOnly(target))
        return Status::failure(archivePath +
                               ": the archive is read-only; not changed (make it "
                               "writable to change it)");
    // Checked before the new archive is written, so an unusable backup is reported before the long
    // work. The remedy in the status tells the caller that the same change can go ahead without a
    // backup.
    if (backup) {
        if (std::string why = unusableBackupReason(r.backupPath); !why.empty())
            return Status::failure(r.backupPath + " cannot serve as the backup: it is " + why +
                                       ". Not changed: move it away",
                                   Remedy::kWithoutBackup);
    }
    // Must come before the undo link is removed below: while a journal still names this archive,
    // that link may be the only name left for its old contents.
    if (std::string journal = journalNaming(folderOf(archivePath), target); !journal.empty())
        return Status::failure(archivePath + ": an interrupted change of it (" + journal +
                               ") is still to be finished or undone; not changed: open the "
                               "folder again and it is");
    r.leftoversCleared = clearLeftovers(folderOf(target));
    // Under the lock no change of this archive is running: an undo link
    // left is a killed change's, whose journal is gone.
    platform::removeFile(target + kUndoSuffix);
    return {};
}

// The new archive written whole and flushed beside the old one.
Status writeNext(const std::string& archivePath, const std::string& target,
                 const std::vector<ArchiveChange>& changes, const std::string& restoreFrom,
                 ReplacingFile& next) {
    // Restoring copies the bytes of restoreFrom and never parses target, so it does not depend on
    // the present archive being readable.
    if (!restoreFrom.empty()) {
        if (std::string why = whyNotAWholeArchive(restoreFrom); !why.empty())
            return Status::failure(restoreFrom + " cannot serve as the original of " +
                                   archivePath + ": it is " + why + "; not changed");
        const int in = platform::openForReading(restoreFrom);
        if (in < 0)
            return Status::failure(restoreFrom + ": " + std::strerror(errno));
        // The size is taken from the open descriptor, so it belongs to the very file being copied
        // even if the path is given to another file meanwhile.
        platform::FileKind kind;
        std::uint64_t size = 0;
        Status s = platform::describe(in, kind, size)
                       ? next.open(target)
                       : Status::failure(restoreFrom + ": " + std::strerror(errno));
        if (s)
            s = next.copyRange(in, 0, size);
        // The outcome is kept in s instead of being returned at once, so the descriptor is closed
        // whether or not opening or copying failed.
        platform::closeFile(in);
        if (!s)
            return s;
    } else {
        std::vector<ArchiveItem> items;
        if (Status s = readArchiveItems(archivePath, target, items); !s)
            return s;
        // Each change sees the items as the one before left them, and the first failure ends the
        // work before anything is written.
        for (const ArchiveChange& change : changes) {
            if (Status s = change(items); !s)
                return s;
        }
        // The last argument keeps names as they are, so an existing archive with a name that
        // checkArchiveName refuses can still be edited. Writing goes to a separate file, so items
        // that take their bytes from the old archive can still read them.
        if (Status s = writeArchiveFile(items, next, target, {}, true); !s)
            return s;
    }
    return next.finish(true);
}

// A file that cannot be read counts as different, so the callers refuse the change instead of
// overwriting something unknown.
bool sameContent(const std::string& path, const std::vector<std::uint8_t>& content) {
    std::vector<std::uint8_t> now;
    return readWholeFile(path, now) && now == content;
}

// A file beside the archives written whole beside itself: replaced under
// its lock when it still holds what was expected, or created when it is new.
Status prepareFile(ChangeSet::FileKind kind, const std::string& path,
                   const std::vector<std::uint8_t>& content,
                   const std::optional<std::vector<std::uint8_t>>& expected, ArchiveLock& lock,
                   ReplacingFile& next, bool& unneeded) {
    if (kind == ChangeSet::FileKind::kReplace) {
        if (Status s = lock.take(path, {}); !s)
            return s;
        // Compared under the lock: a comparison made before it could be outdated by a change that
        // was just finishing.
        if (expected && !sameContent(path, *expected))
            return Status::failure(path + " was changed by another change while this one was "
                                   "prepared; not changed: try again");
        // Under the lock no change of it is running: an undo link left is a
        // killed change's, whose journal is gone.
        platform::removeFile(path + kUndoSuffix);
    } else {
        platform::FileKind found;
        std::uint64_t size = 0;
        // The new file is not locked, as there is nothing yet to lock. If the path exists, only a
        // regular file with the same bytes is accepted, and then next is never opened; a folder or
        // any other kind is refused.
        if (platform::describePath(path, found, size)) {
            if (found == platform::FileKind::kRegular && sameContent(path, content)) {
                unneeded = true;
                return {};
            }
            return Status::failure(path + " exists already with other contents; not changed: "
                                   "move it away");
        }
    }
    if (Status s = next.open(path); !s)
        return s;
    if (Status s = next.write(content.data(), content.size()); !s)
        return s;
    return next.finish(true);
}

// Interrupts wait while the renames run, so a journal is never left by a
// Ctrl+C; a kill still can leave one.
class InterruptsDeferred {
public:
    // The destructor ends the deferral on every way out of commit, the early returns after a
    // failed rename included.
    InterruptsDeferred() { platform::deferInterrupts(true); }
    ~InterruptsDeferred() { platform::deferInterrupts(false); }
};

}  // namespace

// Works in stages, each begun only when the one before has succeeded for all files: prepare, keep
// backups, write the journal and undo links, rename. leftChanged_ is cleared first, so it speaks
// of this attempt alone.
Status ChangeSet::commit() {
    leftChanged_ = false;
    if (archives_.empty())
        return {};
    std::vector<std::string> paths;
    for (const auto& a : archives_) paths.push_back(a->path);
    if (Status s = refuseSecondNames(paths); !s)
        return s;

    // Everything that can fail without changing the folder.
    for (auto& a : archives_) {
        if (a->kind != Archive::Kind::kArchive) {
            a->target = a->path;
            const FileKind kind = a->kind == Archive::Kind::kReplaceFile ? FileKind::kReplace
                                                                         : FileKind::kCreate;
            if (Status s = prepareFile(kind, a->path, *a->content, a->expected, a->lock, a->next,
                                       a->unneeded);
                !s) {
                a->next.abandon();
                return s;
            }
            continue;
        }
        const bool backup = backup_ && a->restoreFrom.empty();
        // Nothing to abandon on this failure: next is opened only by writeNext.
        if (Status s = prepareArchive(a->path, backup, a->lock, a->result, a->target, waiting_);
            !s)
            return s;
        if (Status s = writeNext(a->path, a->target, a->changes, a->restoreFrom, a->next); !s) {
            a->next.abandon();
            return s;
        }
    }
    // Removes only the backups this commit made. One that existed before has backupCreated false
    // and stays. Clearing the flag keeps result() from reporting a backup that is gone.
    auto dropNewBackups = [&] {
        for (auto& a : archives_) {
            if (a->result.backupCreated)
                platform::removeFile(a->result.backupPath);
            a->result.backupCreated = false;
        }
    };
    // A loop of its own after all the new files are written: if the third archive cannot be
    // prepared, the first two have not gained a backup for a change that never happened.
    for (auto& a : archives_) {
        if (!backup_ || !a->restoreFrom.empty() || a->kind != Archive::Kind::kArchive)
            continue;
        if (Status s = keepBackup(a->target, a->result.backupPath, &a->result.backupCreated); !s) {
            dropNewBackups();
            return s;
        }
    }

    std::vector<Archive*> renamed;  // what the renames put in place
    for (auto& a : archives_) {
        if (!a->unneeded)
            renamed.push_back(a.get());
    }
    // Happens when the change consists only of created files that were all there already.
    if (renamed.empty())
        return {};
    if (renamed.size() == 1) {
        // One rename: the archive is old or new, whenever the program ends.
        Status s = renamed.front()->next.rename(true);
        if (!s)
            dropNewBackups();
        return s;
    }

    // Several archives: the journal, the undo links, then the renames. A
    // created file has no undo link: undoing removes it.
    InterruptsDeferred deferred;
    // The folder set by journalIn wins, then that of the first archive to be renamed, then that of
    // the first file. With a mod list named first and g/a.stuff second, the journal goes to the
    // folder of a.stuff.
    std::string folder = journalFolder_;
    for (Archive* a : renamed) {
        if (folder.empty() && a->kind == Archive::Kind::kArchive)
            folder = folderOf(a->path);
    }
    if (folder.empty())
        folder = folderOf(renamed.front()->path);
    std::vector<JournalEntry> entries;
    for (Archive* a : renamed) {
        a->undo = a->kind == Archive::Kind::kCreateFile ? "" : a->target + kUndoSuffix;
        entries.push_back({a->path, a->target, a->next.temporaryPath(), a->undo});
    }
    std::string journalPath;
    // The descriptor stays open through all the renames, because closing it gives up the journal's
    // lock.
    int journal = platform::createTemporary(folder + "/" + kJournalPrefix, journalPath);
    if (journal < 0) {
        dropNewBackups();
        return Status::failure("cannot write the change's journal in " + folder + ": " +
                               std::strerror(errno) + "; not changed");
    }
    const std::string text = journalText(entries);
    Status prepared;
    // The journal is whole on disk before the first undo link is made, so a crash from here on
    // leaves no link that it does not name.
    if (!platform::writeAll(journal, text.data(), text.size()) || !platform::flushFile(journal))
        prepared = Status::failure("cannot write the change's journal " + journalPath + ": " +
                                   std::strerror(errno) + "; not changed");
    // Flushing the file secures its contents; its name is an entry of the folder, which has to be
    // flushed as well.
    platform::flushFolder(folder);
    for (Archive* a : renamed) {
        if (!prepared)
            break;
        if (a->undo.empty())
            continue;
        // The rename takes the path away from the old file, so this second name must exist first
        // or there would be nothing to put back.
        if (Status s = keepBackup(a->target, a->undo); !s)
            prepared = Status::failure("cannot keep the old " + a->path + " until the change "
                                       "is whole: " + s.message() + "; not changed");
        platform::flushFolder(folderOf(a->target));
    }
    if (!prepared) {
        // Nothing has been renamed yet. The temporary files and links go before the journal, so a
        // kill in between still leaves a journal that names what remains.
        removeJournaledFiles(entries, false);
        removeJournal(journal, journalPath);
        dropNewBackups();
        return prepared;
    }

    for (Archive* a : renamed) {
        if (Status s = a->next.rename(true); !s) {
            // Gathered for the message only: if the third of three renames fails, done holds the
            // names of the first two.
            std::vector<std::string> done;
            for (Archive* b : renamed) {
                if (b->renamed)
                    done.push_back(fileNameOf(b->path));
            }
            std::string why;
            const std::vector<std::string> stuck = undoRenames(entries, why);
            // The undo links and the journal stay here, since they are what the recovery works
            // from. New backups are kept too.
            if (!stuck.empty()) {
                leftChanged_ = true;
                platform::closeFile(journal);  // its lock goes: the next command finishes it
                return Status::failure(
                    s.message() + "; " + joinedNames(stuck) + " could not be put back (" + why +
                    "): the next command that opens the folder puts it back, from " +
                    fileNameOf(journalPath));
            }
            removeJournaledFiles(entries, true);
            removeJournal(journal, journalPath);
            dropNewBackups();
            // The first rename failed, so no file had been changed and its own message says
            // enough.
            if (done.empty())
                return s;
            return Status::failure(s.message() + "; " + joinedNames(done) +
                                   ", changed already, was put back as it was");
        }
        a->renamed = true;
    }
    // The journal goes first here, the reverse of the failure paths: once it is gone the change
    // counts as finished. Undo links left by a kill after that are mere leftovers, which the next
    // change of the same file removes.
    removeJournal(journal, journalPath);
    removeJournaledFiles(entries, false);
    return {};
}

}  // namespace vestrel
