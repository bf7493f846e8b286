// vestrel-cli: the archive and model operations of the window, for scripts
// and batch work. Messages go to stderr; the exit status is 0 on success, 1
// when anything failed, 2 when the command line is wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"

int main(int argc, char** argv) {
    using namespace vestrel::cli;
    // The same bytes on every system: no "\r\n" for "\n" on Windows.
    vestrel::platform::useBinaryOutput();
    // Ctrl+C and the like leave no half-written temporary file behind.
    vestrel::removeTemporariesOnInterrupt();
    const std::vector<std::string> args = vestrel::platform::utf8Arguments(argc, argv);
    const std::string usage = topLevelUsage();
    if (args.size() < 2)
        return usageError("no command given", usage.c_str());
    const std::string name = args[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(usage.c_str(), stdout);
        return kExitOk;
    }
    if (name == "--version") {
        std::fputs("vestrel-cli " VESTREL_VERSION "\n", stdout);
        return kExitOk;
    }
    // Not listed: the build writes the bash completion with it.
    if (name == "--bash-completion") {
        std::fputs(bashCompletion().c_str(), stdout);
        return kExitOk;
    }
    const Command* command = commandNamed(name);
    if (!command)
        return usageError("unknown command " + name, usage.c_str());
    if (!command->available()) {
        // Known commands this build lacks: render and render-all draw through EGL.
#ifdef _WIN32
        report(name + " is not available on Windows");
#else
        report(name + " is not available: this vestrel-cli was built without EGL");
#endif
        return kExitFailed;
    }
    Arguments parsed;
    if (auto status = parseCommand({args.begin() + 2, args.end()}, command->options,
                                   command->usage.c_str(), parsed))
        return *status;
    return command->run(parsed, command->usage.c_str());
}
