// diff: what differs between two versions of the game's archives.
#include <cstdio>
#include <thread>

#include "change/ArchiveChanges.h"
#include "cli/Arguments.h"
#include "cli/BatchOutput.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

// Given when a side cannot be opened, when an archive is damaged and when the output cannot be
// written, so that a script can tell these cases from kExitFailed, which here means that the two
// sides differ.
constexpr int kExitTrouble = 2;  // as diff(1) says "trouble"

// A folder's archives, or one archive; false when path is neither.
bool openSide(const std::string& path, CodePage names, ArchiveSet& set, bool& single) {
    // Set before the archives are opened, as their entry names are read in this code page.
    set.setNameCodePage(names);
    platform::FileKind kind;
    std::uint64_t size = 0;
    if (!platform::describePath(path, kind, size) || kind == platform::FileKind::kOther) {
        report(path + ": no such folder or archive");
        return false;
    }
    // runDiff needs this: two single archives are paired with each other whatever they are called,
    // while anything else is paired by name.
    single = kind == platform::FileKind::kRegular;
    if (single)
        set.addArchive(path);
    else
        set.openFolder(path);
    reportRecovery(set.recoveryNotes());
    return true;
}

// copy counts from 0 among the records that share a path, but the text counts from 1: copy 0 gives
// the bare path, copy 1 adds "(record 2 of that path)".
std::string shownPath(const EntryChange& c) {
    return c.copy == 0 ? c.path
                       : formatC("%s (record %u of that path)", c.path.c_str(), c.copy + 1);
}

std::string lineOf(const EntryChange& c) {
    const std::string where = shownPath(c) + " in " + c.archive;
    switch (c.kind) {
        case ChangeKind::kAdded:
            return formatC("added %s: %llu bytes", where.c_str(), (unsigned long long)c.newSize);
        case ChangeKind::kRemoved:
            return formatC("removed %s: %llu bytes", where.c_str(), (unsigned long long)c.oldSize);
        // Left to the return after the switch, so that every way through the function ends in a
        // return.
        case ChangeKind::kChanged:
            break;
    }
    return formatC("changed %s: %llu -> %llu bytes, first difference at byte %llu", where.c_str(),
                   (unsigned long long)c.oldSize, (unsigned long long)c.newSize,
                   (unsigned long long)c.firstDifference);
}

// copy stays counted from 0 here, unlike in the text form. A value that does not apply is left out
// rather than written as 0 or null, so a reader has to test for the key: an added file has no
// old_size, a removed one no new_size.
nlohmann::json jsonOf(const EntryChange& c) {
    nlohmann::json o = {{"change", changeKindName(c.kind)},
                        {"path", c.path},
                        {"archive", c.archive},
                        {"copy", c.copy}};
    if (c.kind != ChangeKind::kAdded)
        o["old_size"] = c.oldSize;
    if (c.kind != ChangeKind::kRemoved)
        o["new_size"] = c.newSize;
    if (c.kind == ChangeKind::kChanged)
        o["first_difference"] = c.firstDifference;
    return o;
}

void printComparison(const ArchiveComparison& result, bool json) {
    std::size_t counts[3] = {0, 0, 0};
    for (const EntryChange& c : result.changes) {
        // The kind is the index, so the values of ChangeKind have to stay within 0 to 2; a further
        // kind needs a larger array and its own case in lineOf.
        ++counts[int(c.kind)];
        if (json)
            printJsonLine(jsonOf(c));
        else
            std::printf("%s\n", lineOf(c).c_str());
    }
    const std::size_t added = counts[int(ChangeKind::kAdded)];
    const std::size_t removed = counts[int(ChangeKind::kRemoved)];
    const std::size_t changed = counts[int(ChangeKind::kChanged)];
    if (json) {
        // Comes after the changes, and also when there are none, so a reader of the JSON lines can
        // tell a finished comparison from one cut short.
        printJsonLine({{"summary",
                        {{"added", added},
                         {"removed", removed},
                         {"changed", changed},
                         {"same", result.same},
                         {"damaged", result.damaged}}}});
    } else if (result.equal()) {
        std::printf("no differences; %s the same\n", counted(result.same, "file").c_str());
    } else {
        // Two added and one removed file beside 40 equal ones give "3 files differ: 2 added, 1
        // removed, 0 changed; 40 the same". The temporary string behind c_str() lives until printf
        // returns.
        std::printf("%s: %zu added, %zu removed, %zu changed; %zu the same\n",
                    result.changes.size() == 1
                        ? "1 file differs"
                        : (std::to_string(result.changes.size()) + " files differ").c_str(),
                    added, removed, changed, result.same);
    }
}

}  // namespace

int runDiff(const Arguments& parsed, const char* usage) {
    const bool original = parsed.has("--original");
    if (parsed.positional.size() != (original ? 1u : 2u))
        return usageError(original ? "diff --original takes one GAMEDIR" : "diff takes OLD and NEW",
                          usage);
    // hardware_concurrency() may give 0 when the number is not known, hence the floor of 1; --jobs
    // replaces the result.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (parsed.has("--jobs") && !parseJobs(parsed.value("--jobs"), jobs))
        return usageError("--jobs needs a whole number of 1 or more, not " + parsed.value("--jobs"),
                          usage);

    ArchiveSet before, after;
    std::vector<ArchivePairing> pairs;
    if (original) {
        if (!checkGameFolder(parsed.positional[0]))
            return kExitTrouble;
        after.setNameCodePage(parsed.names);
        after.openFolder(parsed.positional[0]);
        reportRecovery(after.recoveryNotes());
        // The folder as it stands is the new side, and openOriginals fills the old side from it,
        // so after has to be open first.
        pairs = openOriginals(after, before);
        if (pairs.empty())
            report(parsed.positional[0] + ": no archive has an original (.orig) to compare with");
    } else {
        bool singleBefore = false, singleAfter = false;
        if (!openSide(parsed.positional[0], parsed.names, before, singleBefore) ||
            !openSide(parsed.positional[1], parsed.names, after, singleAfter))
            return kExitTrouble;
        if (singleBefore && singleAfter)
            pairs.push_back({before.streams()[0].get(), after.streams()[0].get()});
        else
            pairs = pairArchivesByName(before, after);
    }

    // The pairs hold plain pointers to streams that before and after own, so both sets must
    // outlive this call.
    const ArchiveComparison result = compareArchives(before, after, pairs, jobs);
    for (const std::string& damaged : result.damaged) report(damaged);
    printComparison(result, parsed.has("--json"));
    // printf only fills a buffer, so a full disk may come to light here; without the flush the
    // exit status could vouch for output that was not written.
    if (std::fflush(stdout) != 0) {
        report("cannot write the differences");
        return kExitTrouble;
    }
    // Tested before equal(): with anything damaged the status is kExitTrouble, whether or not the
    // rest matches.
    if (!result.damaged.empty())
        return kExitTrouble;
    return result.equal() ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
