/*
 * Turns the program's arguments into a decision: open the window, perhaps with a path, or print a
 * text and end with a status. Options are handled as they are met, and the first one settles the
 * outcome; paths are collected and judged after the loop. A single path is classified by looking
 * at the disk, and one that cannot be used still opens the window, carrying its reason along for a
 * message.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <fstream>

namespace vestrel {

namespace {

constexpr char kUsage[] =
    "usage: vestrel [PATH]\n"
    "\n"
    "Opens the window. PATH may be a game folder or one of its .stuff archives\n"
    "(used for this run; the stored game folder is kept), or a .tri model from disk.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's version\n";

// The suffix must be given in lower case, since only the text is folded, and only A to Z:
// "SHIP.TRI" ends with ".tri".
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

}  // namespace

StartPath classifyStartPath(const std::string& path) {
    namespace fs = std::filesystem;
    // Unusable until a branch proves otherwise, so the failing branches need only fill in the
    // problem.
    StartPath start{StartPath::Kind::Unusable, path, {}};
    std::error_code error;
    const fs::path p = fs::u8path(path);
    // The overload with an error code reports a missing or unreachable path without throwing.
    const fs::file_status status = fs::status(p, error);
    if (error || !fs::exists(status)) {
        start.problem = "no such file or folder";
    } else if (fs::is_directory(status)) {
        start = {StartPath::Kind::GameFolder, path, {}};
    } else if (!std::ifstream(p, std::ios::binary)) {
        start.problem = "it cannot be read";
    } else if (endsWithIgnoringCase(path, ".stuff")) {
        // Made absolute first, because a bare file name has no parent: "a.stuff" started in
        // /games/x gives the folder /games/x.
        const std::u8string folder = fs::absolute(p, error).parent_path().u8string();
        start = {StartPath::Kind::GameFolder, std::string(folder.begin(), folder.end()), {}};
    } else if (endsWithIgnoringCase(path, ".tri")) {
        start = {StartPath::Kind::Model, path, {}};
    } else {
        start.problem = "not a game folder, a .stuff archive or a .tri model";
    }
    return start;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& version) {
    CommandLine line;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string& a : arguments) {
        // An empty argument counts as a path. After "--" so does everything else, which lets a
        // file name begin with a dash.
        if (optionsEnded || a.empty() || a[0] != '-') {
            paths.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so arguments after it are not looked at: "--help --bad" prints the help
        // with status 0, while "--bad --help" ends with status 2.
        if (a == "--help" || a == "-h") {
            line.exitStatus = 0;
            line.output = kUsage;
            return line;
        }
        if (a == "--version") {
            line.exitStatus = 0;
            line.output = "Vestrel " + version + "\n";
            return line;
        }
        line.exitStatus = 2;
        line.output = "vestrel: unknown option " + a + "\n" + kUsage;
        return line;
    }
    if (paths.size() > 1) {
        line.exitStatus = 2;
        line.output = std::string("vestrel: one PATH at most\n") + kUsage;
        return line;
    }
    // Without a path the start keeps its kind None, and without an exit status the caller goes on
    // to open the window.
    if (!paths.empty())
        line.start = classifyStartPath(paths.front());
    return line;
}

}  // namespace vestrel
