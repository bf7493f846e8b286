// grep: finds a pattern inside the archived files without extracting them.
#include <charconv>
#include <cstdio>

#include "archive/ContentSearch.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"

namespace vestrel::cli {

namespace {

// grep's statuses: found, not found, trouble.
constexpr int kGrepFound = 0;
constexpr int kGrepNotFound = 1;
constexpr int kGrepTrouble = 2;

constexpr const char* kGrepUsage =
    "usage: vestrel-cli grep PATTERN GAMEDIR [PATH...] [--regex] [-i] [-l] [--json]\n"
    "\n"
    "Finds PATTERN inside the files of the .stuff archives in GAMEDIR, or only\n"
    "in the files and folders PATH names (letter case and separator do not\n"
    "matter), without extracting them. A file the viewer shows as text is\n"
    "searched in its decoded text (UTF-8, UTF-16 with a byte-order mark, or\n"
    "Windows-1250), any other file in its bytes.\n"
    "Each match in text prints PATH:LINE:TEXT, once per line, the line cut to\n"
    "a window round the match when it is long. Each match in bytes prints\n"
    "PATH:OFFSET:BYTES, the offset in hex (0x1a2b, as the viewer's Go to\n"
    "offset takes it) and the first 16 matched bytes in hex.\n"
    "Exits with 0 when something was found, 1 when nothing was, 2 on trouble\n"
    "(a bad regular expression, a damaged archive, a regular expression that\n"
    "gave up on a file), even when something was found.\n"
    "  --regex  PATTERN is a PCRE2 regular expression (Perl's syntax); ^ and $\n"
    "           match at every line\n"
    "  -i, --ignore-case\n"
    "           ignore letter case: every letter in text, ASCII letters in bytes\n"
    "  -l, --files-with-matches\n"
    "           print only the path of each file with a match\n"
    "  --json   one JSON object per match and line: path, then line, column\n"
    "           (characters before the match) and text, or offset, length and\n"
    "           bytes; with -l only the path\n";

// What grep prints, gathered and written to stdout in large blocks.
class GrepOutput {
public:
    explicit GrepOutput(bool json) : json_(json) {}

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
    BlockOutput out_{1 << 16};
};

// The entries PATH names: a file of that path, or everything below a folder
// of it, letter case ignored over the code pages. Adds to chosen (one flag
// per entry); false when it names nothing.
bool choosePath(const ArchiveSet& archives, const std::string& item, std::vector<bool>& chosen) {
    std::string path = foldLetterCase(normaliseArchivePath(item));
    while (!path.empty() && path.back() == '/') path.pop_back();
    bool any = false;
    const auto& entries = archives.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string folded = foldLetterCase(entries[i].path);
        const bool below = path.empty() || (folded.size() > path.size() &&
                                            folded.compare(0, path.size(), path) == 0 &&
                                            folded[path.size()] == '/');
        if (below || folded == path) {
            chosen[i] = true;
            any = true;
        }
    }
    return any;
}

}  // namespace

int runGrep(const std::vector<std::string>& args) {
    Arguments parsed;
    const std::vector<OptionSpec> options = {{"--regex", false, true},
                                             {"-i", false, true},
                                             {"--ignore-case", false, true},
                                             {"-l", false, true},
                                             {"--files-with-matches", false, true},
                                             {"--json", false, true}};
    if (auto status = parseCommand(args, options, kGrepUsage, parsed))
        return *status;
    if (parsed.positional.size() < 2)
        return usageError("grep needs PATTERN and GAMEDIR", kGrepUsage);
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
    if (!openGameFolder(parsed.positional[1], archives, damaged))
        return kGrepTrouble;
    bool trouble = damaged != 0;
    std::vector<bool> chosen(archives.entries().size(), parsed.positional.size() == 2);
    for (std::size_t i = 2; i < parsed.positional.size(); ++i) {
        if (!choosePath(archives, parsed.positional[i], chosen)) {
            report(parsed.positional[i] + ": no such file or folder in the archives");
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
    if (!output.finish()) {
        report("cannot write the matches");
        return kGrepTrouble;
    }
    if (trouble)
        return kGrepTrouble;
    return foundAny ? kGrepFound : kGrepNotFound;
}

}  // namespace vestrel::cli
