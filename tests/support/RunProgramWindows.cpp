// runProgram and runCommand for the Windows build (run under Wine): the
// program is started with CreateProcessW, its stdout and stderr go to files
// in a scratch folder and are read back when it has ended.
#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace vestrel::test {

namespace {

// Goes through TempDir::fsPath so that the bytes are read as UTF-8, whatever code page the system
// uses.
std::wstring wide(const std::string& utf8) {
    return TempDir::fsPath(utf8).wstring();
}

// One argument quoted as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument must be quoted or it would vanish from the command line. Backslashes alone
    // need no quoting, since the parser takes them literally unless a quote follows.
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
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a"b turns
        // into "a\"b". Before other characters they stay n.
        q.append(arg[i] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        q += arg[i];
    }
    return q + L"\"";
}

// The TRUE in sa marks the handle inheritable; without it the child could not use the handle as a
// standard stream.
HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Binary mode keeps line ends as the program wrote them, CR LF included. A file that cannot be
// opened gives an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Output goes to files, so the program cannot block on a full pipe while this waits for it.
// scratch must outlive the reads at the end, as its destructor removes the folder. status stays -1
// when nothing was started.
ProgramRun start(const std::vector<std::string>& argv, const std::string& cwd, bool mergeErr) {
    ProgramRun run;
    TempDir scratch;
    if (argv.empty() || scratch.path().empty())
        return run;
    const std::filesystem::path outPath = TempDir::fsPath(scratch / "out");
    const std::filesystem::path errPath = TempDir::fsPath(scratch / "err");
    std::wstring commandLine;
    for (const std::string& a : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(wide(a));
    HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable(outPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    // A merged stderr shares stdout's handle and so its file position, which keeps the two streams
    // from overwriting each other.
    HANDLE err = mergeErr ? out : inheritable(errPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const std::wstring dir = cwd.empty() ? std::wstring() : wide(cwd);
    // With no application name, the program is taken from the command line's first word. The
    // buffer must be writable, because CreateProcessW may change it.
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
    if (!mergeErr)
        CloseHandle(err);
    run.out = readAll(outPath);
    if (!mergeErr)
        run.err = readAll(errPath);
    return run;
}

// The words of shell text made of plain and single-quoted words, with an
// optional "exec" first and "2>&1" last (mergeErr); false for anything else a
// shell would read otherwise.
bool shellWords(const std::string& command, std::vector<std::string>& words, bool& mergeErr) {
    std::vector<bool> special;  // whether a word holds an unquoted shell character
    std::string word;
    // inWord is kept apart from word's length so that '' still yields an empty argument.
    bool inWord = false, odd = false;
    auto endWord = [&] {
        if (inWord) {
            words.push_back(word);
            special.push_back(odd);
        }
        word.clear();
        inWord = odd = false;
    };
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t') {
            endWord();
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = command.find('\'', i + 1);
            if (end == std::string::npos)
                return false;
            // Quoted text joins the current word without setting odd. shellQuoted writes it's as
            // 'it'\''s', which is read as it, an escaped quote and s: one word.
            word += command.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            odd = odd || std::string("\"$`;|&<>*?()").find(c) != std::string::npos;
            word += c;
        }
    }
    endWord();
    // Only an unquoted 2>&1 redirects; in quotes it leaves special false and stays an argument.
    mergeErr = !words.empty() && words.back() == "2>&1" && special.back();
    if (mergeErr) {
        words.pop_back();
        special.pop_back();
    }
    // There is no shell process to replace here, so exec is dropped.
    if (!words.empty() && words.front() == "exec" && !special.front()) {
        words.erase(words.begin());
        special.erase(special.begin());
    }
    for (bool s : special) {
        if (s)
            return false;
    }
    return !words.empty();
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& cwd) {
    return start(argv, cwd, false);
}

ProgramRun runCommand(const std::string& command, const std::string& cwd) {
    std::vector<std::string> words;
    bool mergeErr = false;
    if (!shellWords(command, words, mergeErr))
        return {};
    return start(words, cwd, mergeErr);
}

}  // namespace vestrel::test

#endif
