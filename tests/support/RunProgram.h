#pragma once

// Runs a program as a user runs it and collects what it printed.
//
//   ProgramRun r = runCommand("assimp info " + shellQuoted(file));
//   ProgramRun r = runProgram({cliProgram(), "list", game}, folder);
//   EXPECT_EQ(r.status, 2) << r.err;
//
// The command goes to /bin/sh with stdin from /dev/null; stdout and stderr
// are read separately (r.all() gives both). status is the exit status, or
// 128 + the signal's number when the program was killed (a crash is never 0),
// or -1 when it could not be started.
//
// The Windows build (run under Wine) has no /bin/sh: runCommand there takes
// words and single-quoted words as shellQuoted writes them, with an optional
// "exec" first and "2>&1" last, and starts the program itself; any other
// shell text gives -1 (tests/support/RunProgramWindows.cpp).

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

namespace vestrel::test {

// What a program printed, line by line, without the line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
    std::string all() const { return out + err; }
};

inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

#ifdef _WIN32

ProgramRun runCommand(const std::string& command, const std::string& cwd = {});
ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& cwd = {});

#else

// command is shell text; cwd (when not empty) is the folder it runs in.
inline ProgramRun runCommand(const std::string& command, const std::string& cwd = {}) {
    ProgramRun run;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return run;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (child < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }
    // Both pipes are drained together, so a chatty stderr never blocks stdout.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds) {
        if (f.fd >= 0)
            close(f.fd);
    }
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
        run.status = 128 + WTERMSIG(raw);
    return run;
}

// The program and its arguments, each passed as it stands.
inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& cwd = {}) {
    std::string command = "exec";
    for (const std::string& a : argv) command += " " + shellQuoted(a);
    return runCommand(command, cwd);
}

#endif

}  // namespace vestrel::test
