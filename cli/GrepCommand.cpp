// grep: finds a pattern inside the archived files without extracting them.
#include <charconv>
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"
#include "search/ContentSearch.h"

namespace vestrel::cli {

namespace {

// grep's statuses: found, not found, trouble.
constexpr int kGrepFound = 0;
constexpr int kGrepNotFound = 1;
constexpr int kGrepTrouble = 2;

// What grep prints, gathered and written to stdout in large blocks.
class GrepOutput {
public:
    explicit GrepOutput(bool json) : json_(json) {}

    // One line per match. A text match reads PATH:LINE:CONTEXT, a binary one
    // PATH:0xOFFSET:CONTEXT, so an offset of 255 is printed as 0xff. In JSON the presence of
    // "line" or of "offset" tells the two kinds apart.
    void match(const std::string& path, const ContentMatch& m) {
        if (json_) {
            nlohmann::json line = {{"path", path}};
            if (m.inText) {
                line["line"] = m.line;
                line["column"] = m.column;
                line["text"] = m.context;
            } else {
                line["offset"] = m.offset;
                line["length"] = m.length;
                line["bytes"] = m.context;
            }
            out_.addJson(line);
            return;
        }
        std::string& text = out_.text();
        text += path;
        // Holds the longest 64-bit number, 20 characters in decimal and 16 in hexadecimal, so the
        // error code of to_chars needs no look.
        char number[24];
        text += ':';
        if (m.inText) {
            text.append(number, std::to_chars(number, number + sizeof number, m.line).ptr);
        } else {
            text += "0x";
            text.append(number, std::to_chars(number, number + sizeof number, m.offset, 16).ptr);
        }
        text += ':';
        text += m.context;
        out_.endLine();
    }

    void file(const std::string& path) {
        if (json_)
            return out_.addJson({{"path", path}});
        out_.text() += path;
        out_.endLine();
    }

    // False when stdout did not take everything.
    bool finish() { return out_.finish(); }

private:
    bool json_;
    // Blocks of 65536 bytes; finish() has to be called to write out the last, partly filled one.
    BlockOutput out_{1 << 16};
};

// The entries PATH names: a file of that path, or everything below a folder
// of it, letter case ignored over the code pages. Adds to chosen (one flag
// per entry); false when it names nothing.
bool choosePath(const ArchiveSet& archives, const std::string& item, std::vector<bool>& chosen) {
    // The argument and the entry paths are folded alike before they are compared. Trailing slashes
    // go, so "Maps/" and "maps" name the same folder.
    std::string path = foldLetterCase(normaliseArchivePath(item));
    while (!path.empty() && path.back() == '/') path.pop_back();
    bool any = false;
    const auto& entries = archives.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string folded = foldLetterCase(entries[i].path);
        // An empty path, left over from "/" for example, takes in every entry. Otherwise the
        // character after the prefix must be a slash: "maps" takes "maps/a.txt", where position 4
        // is '/', but not "maps2/a.txt". The size test comes first and keeps that index in range.
        const bool below = path.empty() || (folded.size() > path.size() &&
                                            folded.compare(0, path.size(), path) == 0 &&
                                            folded[path.size()] == '/');
        if (below || folded == path) {
            // Flags are only ever set here, so a file named by two overlapping arguments is still
            // searched once.
            chosen[i] = true;
            any = true;
        }
    }
    return any;
}

}  // namespace

// The pattern is compiled before the folder is opened, so a bad one is refused without reading any
// archive. After that, problems with single archives, paths or files are remembered in trouble
// while the search goes on, and the exit status is settled at the end.
int runGrep(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() < 2)
        return usageError("grep needs PATTERN and GAMEDIR", usage);
    SearchPattern pattern;
    pattern.text = parsed.positional[0];
    pattern.regex = parsed.has("--regex");
    pattern.ignoreCase = parsed.has("-i") || parsed.has("--ignore-case");
    const bool namesOnly = parsed.has("-l") || parsed.has("--files-with-matches");
    ContentSearch search;
    if (Status compiled = search.compile(pattern); !compiled) {
        report((pattern.regex ? "bad regular expression: " : "bad pattern: ") + cliText(compiled));
        return kGrepTrouble;
    }

    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(parsed.positional[1], parsed.names, archives, damaged))
        return kGrepTrouble;
    bool trouble = damaged != 0;
    // Without a PATH argument every flag starts true and the loop below does not run; with one or
    // more, all start false and choosePath sets them.
    std::vector<bool> chosen(archives.entries().size(), parsed.positional.size() == 2);
    for (std::size_t i = 2; i < parsed.positional.size(); ++i) {
        if (!choosePath(archives, parsed.positional[i], chosen)) {
            report(parsed.positional[i] + ": no such file or folder in the archives");
            // The other paths are still searched; this one only spoils the exit status.
            trouble = true;
        }
    }

    GrepOutput output(parsed.has("--json"));
    bool foundAny = false;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (!chosen[i])
            continue;
        const ArchiveEntry& entry = archives.entries()[i];
        const Status searched = search.searchFile(entry.path, ArchiveSet::entryBytes(entry),
                                                  [&](const ContentMatch& m) {
                                                      // Set before the split, so that -l also ends with
                                                      // the found status. In that mode the false returned
                                                      // after the first match ends the search of this
                                                      // file, and its name is printed once.
                                                      foundAny = true;
                                                      if (namesOnly) {
                                                          output.file(entry.path);
                                                          return false;
                                                      }
                                                      output.match(entry.path, m);
                                                      return true;
                                                  });
        if (!searched) {
            report(entry.path + ": " + cliText(searched));
            trouble = true;
        }
    }
    // Output is still held in the buffer until here, so a failed write can only be known now, and
    // it overrides any match found.
    if (!output.finish()) {
        report("cannot write the matches");
        return kGrepTrouble;
    }
    // Trouble outranks matches: a run that printed matches but was also given an unknown path ends
    // with 2, not 0.
    if (trouble)
        return kGrepTrouble;
    return foundAny ? kGrepFound : kGrepNotFound;
}

}  // namespace vestrel::cli
