/*
 * Turns a command's argument list into an Arguments and holds the messages that commands print to
 * the user. parseCommand is the way in: it runs parseArguments, then deals with help, then with
 * --names, and tells the caller whether to stop and with which exit status. Messages go to stderr;
 * only requested help goes to stdout.
 */
#include "cli/Arguments.h"

#include <cstdio>

#include "util/NameCodec.h"

namespace vestrel::cli {

std::string Arguments::value(const std::string& option, const std::string& fallback) const {
    auto it = options.find(option);
    // back() is valid because parseArguments adds a value whenever it creates an entry. A flag
    // yields the empty string, so use has() to test for one.
    return it == options.end() ? fallback : it->second.back();
}

namespace {

// Every command takes it: the code page of the archives' names.
constexpr OptionSpec kNamesOption = {"--names", false};

const OptionSpec* findOption(const std::vector<OptionSpec>& allowed, const std::string& name) {
    for (const OptionSpec& spec : allowed) {
        if (name == spec.name)
            return &spec;
    }
    // Looked up last, so a command need not list --names in its own table.
    return name == kNamesOption.name ? &kNamesOption : nullptr;
}

void printUsage(std::FILE* out, const char* usage) {
    std::fputs(usage, out);
    std::fprintf(out,
                 "\nArchive names are read as Windows-1250 text, the game's own; --names\n"
                 "CODEPAGE reads them in another (%s).\n",
                 codePageList().c_str());
}

}  // namespace

std::optional<std::string> parseArguments(const std::vector<std::string>& args,
                                          const std::vector<OptionSpec>& allowed, Arguments& out) {
    // On an error out keeps whatever was parsed before it, so the caller should not use it then.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positional.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            out.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else {
            // Splits at the first '=': "--scale=2" gives "--scale" and "2", and "--scale=" gives
            // an empty value. Without '=' eq is npos and substr takes the whole argument.
            std::size_t eq = arg.find('=');
            std::string name = arg.substr(0, eq);
            const OptionSpec* spec = findOption(allowed, name);
            if (!spec)
                return "unknown option " + name;
            if (spec->flag) {
                if (eq != std::string::npos)
                    return name + " takes no value";
                // Flags skip the "given twice" check below, so repeating one is accepted.
                out.options[name].push_back({});
                continue;
            }
            if (eq == std::string::npos && i + 1 >= args.size())
                return name + " needs a value";
            // The next argument is taken whatever it looks like, so "--yaw -30" gives the value
            // "-30" and not an unknown option.
            std::string value = eq == std::string::npos ? args[++i] : arg.substr(eq + 1);
            if (!spec->repeatable && out.has(name))
                return name + " given twice";
            out.options[name].push_back(value);
        }
    }
    return std::nullopt;
}

std::optional<int> parseCommand(const std::vector<std::string>& args,
                                const std::vector<OptionSpec>& allowed, const char* usage,
                                Arguments& out) {
    if (auto error = parseArguments(args, allowed, out))
        return usageError(*error, usage);
    // Help comes after parsing errors but before the code page check: "--help --names nonsense"
    // still prints the help.
    if (out.help) {
        printUsage(stdout, usage);
        return kExitOk;
    }
    if (out.has(kNamesOption.name)) {
        const std::string name = out.value(kNamesOption.name);
        std::optional<CodePage> page = codePageFromName(name);
        if (!page)
            return usageError("unknown code page " + name, usage);
        out.names = *page;
    }
    return std::nullopt;
}

int usageError(const std::string& reason, const char* usage) {
    std::fprintf(stderr, "vestrel-cli: %s\n\n", reason.c_str());
    printUsage(stderr, usage);
    return kExitUsage;
}

std::string cliText(const Status& status) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a Remedy is added. kNone leaves the switch for the plain message.
    switch (status.remedy()) {
        case Remedy::kNone:
            break;
        case Remedy::kWithoutBackup:
            return status.message() + " (or use --no-backup)";
        case Remedy::kResize:
            return status.message() + "; give --resize to filter it to the texture's size";
        case Remedy::kUtf8Names:
            return status.message() + " (--names utf-8 stores UTF-8 names)";
        case Remedy::kAddTo:
            return status.message() + " (--add-to ARCHIVE adds it)";
        case Remedy::kForce:
            return status.message() + " (--force goes on and loses that change)";
    }
    return status.message();
}

void report(const std::string& message) {
    std::fprintf(stderr, "vestrel-cli: %s\n", message.c_str());
}

}  // namespace vestrel::cli
