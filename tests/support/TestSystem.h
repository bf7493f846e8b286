#pragma once

// What the tests need of the operating system, the same on Linux and on
// Windows (under Wine): scratch folders and running a program.

#include <string>
#include <utility>
#include <vector>

namespace vestrel::test {

// A new empty folder under the system's temporary folder, its name starting
// with prefix; empty when none could be made.
std::string makeTempFolder(const std::string& prefix);

// A number that tells this test process from others running at the same time.
int processId();

struct ProcessRun {
    int status = -1;  // the exit code; -1 when it did not start or was killed
    std::string out;
    std::string err;  // empty when merged into out
};

// Runs program with args in folder cwd (the current one when empty), stdin
// empty, and collects what it printed. No shell is involved: arguments
// arrive as given.
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd = {}, bool mergeErrIntoOut = false);

// Runs a POSIX shell command line: its exit status and stdout (with stderr
// when the command says 2>&1). The outside checkers (assimp, the glTF
// validator) are Linux programs; a Windows build has no such shell and gets
// -1.
std::pair<int, std::string> runShell(const std::string& command);

// Whether this is the Windows build (run under Wine on Linux): file names
// ignore case there, and the Linux programs above are out of reach.
bool windowsBuild();

// Why an outside Linux checker does not run in the Windows build.
constexpr const char* kLinuxOnlyChecker =
    "the outside checkers are Linux programs: the Linux build runs them, and "
    "the windows-cli-matches-linux test shows this build writes the same bytes";

}  // namespace vestrel::test
