#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "change/ArchiveWriter.h"
#include "util/ByteReader.h"
#include "util/NameCodec.h"
#include "util/Status.h"

namespace vestrel {

// One change of one archive file.
struct ArchiveEdit {
    enum class Kind { kReplace, kAdd, kRemove };
    Kind kind = Kind::kReplace;
    // The name bytes as stored. Replace and remove: the first record with
    // exactly this name (all nameLength bytes). Add: the name to store, after
    // the last record; refused when a record's name, decoded in names, differs
    // from it only in letter case (over the whole code page) or separator.
    std::string name;
    // Replace and add: the file that holds the new contents, or, when empty,
    // the contents themselves.
    std::string sourcePath;
    ByteSpan bytes;
    // The code page of the archive's names, for add's letter-case check.
    CodePage names = kDefaultCodePage;
};

struct ArchiveEditResult {
    std::string backupPath;            // where the original is kept
    bool backupCreated = false;        // made by this change (the first one)
    std::size_t leftoversCleared = 0;  // temporary files of killed changes removed
};

struct ArchiveEntry;

// A replace or remove of exactly this entry's record: its name as stored
// (all nameLength bytes), in the archive entry.stream names.
ArchiveEdit editOfEntry(const ArchiveEntry& entry, ArchiveEdit::Kind kind);

// The name the original of an archive is kept under: "Data1.stuff.orig" for
// "Data1.stuff" (the folder scan ignores it).
std::string backupPathOf(const std::string& archivePath);

// Rewrites the archive with the edit applied, never losing it: the new
// archive goes to a temporary file beside it, is flushed to disk and renamed
// over it, keeping its permissions (and its owner and group where allowed).
// A symbolic link stays a link: its target is rewritten, beside the target.
//
// With backup, the first change keeps the original as backupPathOf(archive),
// beside the name given: a second name of the original's bytes (a hard link
// to the real file, or a copy), never a link. A backup that exists is never
// overwritten, and it must be usable: a regular file (not a link) that reads
// as a whole archive; otherwise the change is refused (the user moves it
// away). Every other record keeps its stored name bytes, its contents and its
// place.
//
// Refused as well: a read-only archive; a damaged archive (a directory cut
// short in any record, contents running past its end), as rewriting it would
// lose files. Leftover temporary files of earlier, killed changes in the
// folder are removed first. Two changes of one archive at the same time wait
// for each other; waiting (when given) is told once before a change waits
// for another process. On any failure the archive is byte-identical to what
// it was and no temporary file remains.
Status editArchive(const std::string& archivePath, const ArchiveEdit& edit, bool backup,
                   ArchiveEditResult* result = nullptr,
                   const std::function<void(const std::string& why)>& waiting = {});

// Why the file at path is not a whole archive: a symbolic link, not a regular
// file, not readable, empty, damaged (a directory cut short, contents running
// past its end); empty when it is one.
std::string whyNotAWholeArchive(const std::string& path);

// Why the file at backupPath cannot serve as an archive's backup (a link, not
// a regular file, empty, not a whole archive), or empty when it can or when
// there is none.
std::string unusableBackupReason(const std::string& backupPath);

// One edit applied to an archive's records (in memory).
Status applyArchiveEdit(const std::string& archivePath, const ArchiveEdit& edit,
                        std::vector<ArchiveItem>& items);

// The records of the archive file as items that copy themselves from it;
// refused when it is damaged, as rewriting it would lose files.
Status readArchiveItems(const std::string& archivePath, const std::string& file,
                        std::vector<ArchiveItem>& items);

// The changes of one archive among several (editArchives).
struct ArchiveChanges {
    std::string archivePath;
    std::vector<ArchiveEdit> edits;  // applied in this order
    ArchiveEditResult result;
};

// editArchive for many edits of many archives, as one ChangeSet: each
// archive is rewritten once with all of its edits, whole or not at all.
// leftChanged (when given) tells, after a failure, whether archives were left
// changed (putting them back failed too; the next command finishes that).
Status editArchives(std::vector<ArchiveChanges>& changes, bool backup,
                    bool* leftChanged = nullptr);

// Any number of changes of one archive in one rewrite, with editArchive's
// safety: change gets the archive's records as read under the lock (each
// item copying itself from the archive) and edits the list; its failure
// changes nothing.
using ArchiveChange = std::function<Status(std::vector<ArchiveItem>& items)>;
Status rewriteArchive(const std::string& archivePath, const ArchiveChange& change, bool backup,
                      ArchiveEditResult* result = nullptr,
                      const std::function<void(const std::string& why)>& waiting = {});

// Makes the archive a byte-for-byte copy of source (its original) with the
// same safety: under the lock, through a temporary file flushed to disk and
// renamed over it. source must read as a whole archive. source itself stays.
Status restoreArchive(const std::string& archivePath, const std::string& source);

}  // namespace vestrel
