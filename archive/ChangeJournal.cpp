// The journal of a change of several archives, and the recovery of a change
// a killed process left.
#include "archive/ChangeJournal.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "util/Platform.h"
#include "util/ReplacingFile.h"

namespace vestrel {

namespace {

// symlink_status looks at the name itself, so a link that leads nowhere still counts as existing;
// the error_code form keeps a failed look from throwing.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(platform::fsPath(path), ec));
}

// The entries of a journal; false when it does not read whole (its writer
// was killed while writing it, before anything was renamed).
bool parseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
    // With exceptions turned off, text that is no JSON comes back as a discarded value, so a
    // half-written journal gives false and not a throw.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("archives") ||
        !doc["archives"].is_array())
        return false;
    for (const nlohmann::json& a : doc["archives"]) {
        if (!a.is_object())
            return false;
        JournalEntry e;
        // All four keys must be there as strings, undo too even when it is empty. Entries read
        // before a bad one stay in the caller's vector, which counts only when the result is true.
        for (auto [key, field] : {std::pair{"archive", &e.archive}, {"target", &e.target},
                                  {"new", &e.next}, {"undo", &e.undo}}) {
            if (!a.contains(key) || !a[key].is_string())
                return false;
            *field = a[key].get<std::string>();
        }
        entries.push_back(std::move(e));
    }
    return true;
}

bool readAll(int fd, std::string& text) {
    char buffer[4096];
    for (;;) {
        const long long n = platform::readSome(fd, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, std::size_t(n));
        // Tested after each append: 16u << 20 is 16,777,216 bytes, and text passes it by at most
        // one buffer of 4096.
        if (text.size() > (16u << 20))
            return false;  // no journal is this long
    }
}

// Returns bare file names, to which callers add the folder. The list is complete before a caller
// starts, so removing journals while going through it disturbs nothing.
std::vector<std::string> journalsIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : platform::regularFilesIn(folder)) {
        if (name.rfind(kJournalPrefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Whether the archive's new version is in place: its undo link names
// another file than it.
bool isRenamed(const JournalEntry& e) {
    if (e.undo.empty())
        return exists(e.target);  // a file the change creates
    // Before the rename both names lead to one file and share its identity; afterwards target is
    // another file. A missing undo link or an unreadable identity counts as not renamed.
    platform::FileIdentity now, old;
    return exists(e.undo) && platform::fileIdentity(e.target, now) &&
           platform::fileIdentity(e.undo, old) && !(now == old);
}

}  // namespace

std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string journalText(const std::vector<JournalEntry>& entries) {
    // Starting as an array makes an empty list come out as [] and not as null, which parseJournal
    // would refuse.
    nlohmann::json list = nlohmann::json::array();
    for (const JournalEntry& e : entries)
        list.push_back({{"archive", e.archive}, {"target", e.target}, {"new", e.next},
                        {"undo", e.undo}});
    return nlohmann::json{{"vestrel-change", 1}, {"archives", list}}.dump(1) + "\n";
}

std::string journalNaming(const std::string& folder, const std::string& target) {
    for (const std::string& name : journalsIn(folder)) {
        const int fd = platform::openForReading(folder + "/" + name);
        if (fd < 0)
            continue;
        std::string text;
        std::vector<JournalEntry> entries;
        const bool read = readAll(fd, text) && parseJournal(text, entries);
        platform::closeFile(fd);
        // A failed parse can leave some entries behind, hence the test of read. Targets are
        // compared as text, so the caller must spell target as the journal does.
        for (const JournalEntry& e : entries) {
            if (read && e.target == target)
                return name;
        }
    }
    return {};
}

std::vector<std::string> undoRenames(const std::vector<JournalEntry>& entries,
                                     std::string& why) {
    std::vector<std::string> failed;
    for (const JournalEntry& e : entries) {
        // Skipping archives that are still old makes this repeatable: a successful rename uses up
        // the undo link, so a later run takes up just the ones left.
        if (!isRenamed(e))
            continue;
        if (e.undo.empty() ? platform::removeFile(e.target)
                           : platform::renameFile(e.undo, e.target)) {
            platform::flushFolder(folderOf(e.target));
        } else {
            failed.push_back(fileNameOf(e.archive));
            why = std::strerror(errno);
        }
    }
    return failed;
}

void removeJournaledFiles(const std::vector<JournalEntry>& entries, bool temporaries) {
    for (const JournalEntry& e : entries) {
        if (temporaries)
            platform::removeFile(e.next);
        if (!e.undo.empty())
            platform::removeFile(e.undo);
    }
}

void removeJournal(int& fd, const std::string& path) {
    if (fd >= 0)
        platform::closeFile(fd);  // Windows removes no open file
    fd = -1;
    platform::removeFile(path);
    platform::flushFolder(folderOf(path));
}

std::vector<std::string> recoverInterruptedChanges(const std::string& folder) {
    std::vector<std::string> lines;
    for (const std::string& name : journalsIn(folder)) {
        const std::string path = folder + "/" + name;
        int fd = platform::openIfUnused(path);
        if (fd < 0)
            continue;  // its change is still running
        std::string text;
        std::vector<JournalEntry> entries;
        if (!readAll(fd, text) || !parseJournal(text, entries)) {
            // Cut short while it was written: nothing had been renamed yet.
            removeJournal(fd, path);
            lines.push_back("removed " + name + ", the journal of a change killed before it "
                            "began; nothing had changed");
            continue;
        }
        std::vector<std::string> names;
        // A journal without entries goes the undo way, which has nothing to put back. With two of
        // three archives renamed, all ends false and those two are put back.
        bool all = !entries.empty();
        for (const JournalEntry& e : entries) {
            names.push_back(fileNameOf(e.archive));
            all = all && isRenamed(e);
        }
        if (all) {
            // The journal must go before the undo links. Were the process killed with some links
            // gone and the journal still there, isRenamed would be false for those archives, and
            // the next run would roll back the others, leaving old and new mixed.
            removeJournal(fd, path);
            removeJournaledFiles(entries, false);
            lines.push_back("finished the change of " + joinedNames(names) +
                            " that was interrupted after its last rename (" + name + ")");
            continue;
        }
        std::string why;
        if (std::vector<std::string> stuck = undoRenames(entries, why); !stuck.empty()) {
            platform::closeFile(fd);
            lines.push_back("could not undo the interrupted change of " + joinedNames(names) +
                            " (" + name + "): " + joinedNames(stuck) + ": " + why +
                            "; it is tried again the next time the folder is opened");
            continue;
        }
        // Here the journal goes last: a kill before that leaves it for the next run, which finds
        // nothing renamed and repeats the clean-up.
        removeJournaledFiles(entries, true);
        removeJournal(fd, path);
        lines.push_back("undid the interrupted change of " + joinedNames(names) + " (" + name +
                        "): the archives are as they were before it");
    }
    return lines;
}

}  // namespace vestrel
