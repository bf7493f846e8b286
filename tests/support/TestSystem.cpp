/*
 * Gives the tests scratch folders and runs programs for them, with the Windows and POSIX calls
 * behind one interface. A program run makes its own scratch folder, points the child's stdout and
 * stderr at files there, waits for the child to end, then reads the files back and removes the
 * folder. Because the output goes to files, a child that prints a lot on both streams cannot
 * block. Shell commands take another path, a pipe read to its end, and give -1 on Windows.
 */
#include "TestSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "util/Platform.h"

#ifndef _WIN32
// POSIX leaves this declaration to the program. runProcess passes environ on so that the child
// gets the tests' own environment.
extern char** environ;
#endif

namespace vestrel::test {

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
    std::u8string s = path.generic_u8string();
    return std::string(s.begin(), s.end());
}

// The inner block closes the stream before the removal, since Windows refuses to delete a file
// held open this way. A missing file gives an empty string.
std::string readAndRemove(const fs::path& path) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ignored;
    fs::remove(path, ignored);
    return text;
}

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
    return platform::fsPath(utf8).wstring();
}

// One argument quoted as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
    // Quotes are needed for an empty argument too, which would otherwise disappear between its
    // neighbours.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring q = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            q.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            // One backslash before a quote becomes three: two stand for the backslash itself, the
            // third escapes the quote.
            q.append(backslashes * 2 + 1, L'\\');
        } else {
            q.append(backslashes, L'\\');
        }
        q += arg[i];
    }
    return q + L"\"";
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

std::string makeTempFolder(const std::string& prefix) {
    // Shared by the whole process and atomic, so calls from several threads get different numbers.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path dir = base / (prefix + std::to_string(processId()) + "-" +
                               std::to_string(counter++) + "-" + std::to_string(random() % 100000));
        // create_directory also returns false when the folder exists, so a folder made by someone
        // else is not taken over; the next attempt uses a new name.
        if (fs::create_directory(dir, ec))
            return utf8(dir);
    }
    return {};
}

int processId() {
#ifdef _WIN32
    return int(GetCurrentProcessId());
#else
    return int(::getpid());
#endif
}

bool windowsBuild() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::pair<int, std::string> runShell(const std::string& command) {
    std::string out;
#ifdef _WIN32
    (void)command;
    return {-1, out};
#else
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, out};
    char buf[4096];
    // Reads until the command closes its stdout, before pclose waits for it to exit.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    int raw = pclose(pipe);
    // A command ended by a signal has no exit status and gives -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
#endif
}

ProcessRun runProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, bool mergeErrIntoOut) {
    ProcessRun run;
    std::error_code ec;
    // Made absolute before the child changes to cwd, so a relative program path still counts from
    // the tests' own folder.
    const std::string programPath = utf8(fs::absolute(platform::fsPath(program), ec));
    const std::string scratch = makeTempFolder("vestrel-run-");
    if (scratch.empty())
        return run;
    const fs::path outPath = fs::path(scratch) / "out", errPath = fs::path(scratch) / "err";
#ifdef _WIN32
    std::wstring commandLine = quoted(wide(programPath));
    for (const std::string& a : args) commandLine += L" " + quoted(wide(a));
    HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable(outPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    // When merged, both streams use one handle and one file position, so neither overwrites the
    // other; the handle is then closed just once below.
    HANDLE err =
        mergeErrIntoOut ? out : inheritable(errPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    std::wstring dir = cwd.empty() ? std::wstring() : wide(cwd);
    // The program comes from the quoted first word of commandLine, which CreateProcessW may modify
    // and so must be writable.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(pi.hProcess, &code))
            run.status = int(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(in);
    CloseHandle(out);
    if (!mergeErrIntoOut)
        CloseHandle(err);
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (mergeErrIntoOut) {
        // File actions run in the order added: descriptor 1 already points at the output file when
        // it is copied to 2.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programPath.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null. The other pointers refer to
    // programPath and args, which must stay unchanged until the call returns.
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, programPath.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal handled by the test process can interrupt the wait with EINTR; without the
        // retry, status would be read before the child has ended.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
#endif
    run.out = readAndRemove(outPath);
    // Skipped when merged, as no separate error file was made and err stays empty.
    if (!mergeErrIntoOut)
        run.err = readAndRemove(errPath);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return run;
}

}  // namespace vestrel::test
