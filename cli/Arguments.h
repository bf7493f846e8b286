#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/NameCodec.h"
#include "util/Status.h"

namespace vestrel::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a file could not be read or written
constexpr int kExitUsage = 2;   // the command line itself is wrong

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;  // "--game" -> its values
    bool help = false;
    // --names: the code page the archives' names are read in.
    CodePage names = kDefaultCodePage;

    bool has(const std::string& option) const { return options.count(option) != 0; }
    // The option's (last) value, or fallback.
    std::string value(const std::string& option, const std::string& fallback = {}) const;
};

struct OptionSpec {
    const char* name;  // "--scale"
    bool repeatable;
    bool flag = false;  // takes no value; given, it holds one empty value
};

// Parses a command's arguments. Every option but a flag takes a value, given as the next
// argument or after '='; "--" ends the options; "--help" and "-h" ask for
// help. Returns the reason when the command line is wrong.
std::optional<std::string> parseArguments(const std::vector<std::string>& args,
                                          const std::vector<OptionSpec>& allowed, Arguments& out);

// parseArguments for a command with its usage text, --names read into
// out.names: gives the exit status when the command ends here (a usage
// error, or the help it printed), nothing when it goes on with out.
std::optional<int> parseCommand(const std::vector<std::string>& args,
                                const std::vector<OptionSpec>& allowed, const char* usage,
                                Arguments& out);

// Writes "vestrel-cli: reason", then the usage text, to stderr; gives the
// usage exit status.
int usageError(const std::string& reason, const char* usage);

// Writes "vestrel-cli: message" to stderr.
void report(const std::string& message);

// A failure's message with the command line's way round it, where it has one.
std::string cliText(const Status& status);

}  // namespace vestrel::cli
