#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"

namespace vestrel::cli {

// What the bash completion offers for a command's operands.
enum class Operands { kFiles, kFolders };

// Runs a command whose arguments were parsed; usage is its own, for the
// errors it finds itself. Gives the exit status.
using CommandRun = int (*)(const Arguments& parsed, const char* usage);

// One command of vestrel-cli: all that the program, its top-level usage, its
// manual page and its bash completion know of it.
struct Command {
    std::string_view name;
    std::string synopsis;  // its lines in the top-level usage
    std::string usage;     // what --help prints, before the code page note
    // Besides --names and --help, which every command takes.
    std::vector<OptionSpec> options;
    Operands operands;
    CommandRun run;  // null: this build lacks the command

    bool available() const { return run != nullptr; }
};

// The commands of vestrel-cli mod, for its usage and the bash completion.
constexpr const char* kModCommandWords = "install list conflicts remove order pack verify";

// Every command, in the order the top-level usage lists them; those this
// build lacks too.
const std::vector<Command>& commands();
// The command of that name, or null.
const Command* commandNamed(std::string_view name);

// vestrel-cli --help: the synopses of the commands this build has.
std::string topLevelUsage();

// The bash completion script: the commands, each one's options, and the
// values of the options that take known words.
std::string bashCompletion();

}  // namespace vestrel::cli
