#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vestrel {

// What the window opens at start from `vestrel [PATH]`.
struct StartPath {
    enum class Kind { None, GameFolder, Model, Unusable };
    Kind kind = Kind::None;
    std::string path;     // GameFolder: the folder; Model: the file; Unusable: as given
    std::string problem;  // Unusable: why, for the message
};

// A folder, or a .stuff file standing for its folder, is a game folder; a
// .tri file is a model from disk; anything else, or a path that does not
// exist or cannot be read, is unusable.
StartPath classifyStartPath(const std::string& path);

struct CommandLine {
    StartPath start;
    std::optional<int> exitStatus;  // set: print output and end with this status
    std::string output;             // for stdout (status 0) or stderr
};

// The program's arguments after the toolkit took its own: [PATH], --help,
// --version.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, const std::string& version);

}  // namespace vestrel
