#pragma once

#include <string>
#include <vector>

namespace vestrel {

// The journal of a change of several archives (change/ChangeSet.h): written
// before its first rename, removed after its last. It lives beside the
// archive set because opening a folder reads it: a change a killed process
// left is finished or undone before the archives are read.

// The start of a journal's file name.
constexpr const char* kJournalPrefix = "vestrel-change.journal-";

// One archive's line of a journal.
struct JournalEntry {
    std::string archive;  // as named
    std::string target;   // the file renamed over
    std::string next;     // the new archive, until it is renamed
    std::string undo;     // a second name of the old archive; empty for a file the change
                          // creates, which undoing removes
};

// The journal's text for its entries.
std::string journalText(const std::vector<JournalEntry>& entries);
// The journal in folder that names target, whoever holds it; empty when none.
std::string journalNaming(const std::string& folder, const std::string& target);
// Puts back each renamed archive from its undo link; the names of those
// that could not be, and in why the reason.
std::vector<std::string> undoRenames(const std::vector<JournalEntry>& entries, std::string& why);
// Removes each entry's undo link, and with temporaries its new archive.
void removeJournaledFiles(const std::vector<JournalEntry>& entries, bool temporaries);
// Closes the journal (fd, when open) and removes it.
void removeJournal(int& fd, const std::string& path);
// "a, b, c".
std::string joinedNames(const std::vector<std::string>& names);

// Finishes or undoes each change of folder's archives that a killed process
// left, whichever is safe: undone while any archive is still old, finished
// when all of them had been renamed. One line for each journal, saying which
// and what became of the archives (empty when there was none). A journal
// whose change is still running is left alone.
std::vector<std::string> recoverInterruptedChanges(const std::string& folder);

}  // namespace vestrel
