// The bash completion script, made from the command table at build time
// (vestrel-cli --bash-completion).
#include <string>

#include "cli/Commands.h"
#include "export/ExportFormat.h"
#include "model/DdsLayout.h"
#include "util/NameCodec.h"

namespace vestrel::cli {

namespace {

// The words of a list written as "a|b|c" or "a, b, c", one space between them.
std::string wordsOf(const std::string& list) {
    std::string words;
    for (char c : list) {
        if (c == '|' || c == ',')
            c = ' ';
        // Skips a space at the start or after another one. In "a, b" the comma becomes a space and
        // the real space after it is dropped, giving "a b".
        if (c != ' ' || (!words.empty() && words.back() != ' '))
            words += c;
    }
    return words;
}

// Offers only the formats marked batch, joined by single spaces as compgen -W expects.
std::string batchFormatWords() {
    std::string words;
    for (const ExportFormat& format : exportFormats()) {
        if (format.batch)
            words += (words.empty() ? "" : " ") + std::string(format.word);
    }
    return words;
}

// Replaces the one place of key in text with value.
void fill(std::string& text, const std::string& key, const std::string& value) {
    // key must occur in text: otherwise find gives npos and replace throws std::out_of_range. Only
    // the first occurrence is replaced.
    text.replace(text.find(key), key.size(), value);
}

// The words between @ signs are places that bashCompletion fills, and each stands here once.
// @OPTIONS@ starts at the left margin because each inserted line brings its own indentation and
// line end. In a raw string the backslashes reach bash as written, so they must not be doubled for
// C++.
constexpr const char* kScript =
    R"(# bash completion for vestrel-cli: its commands, each command's options (and
# --names, which every command takes), and file and folder names where those go.

_vestrel_cli() {
    local cur prev command options
    _init_completion || return

    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W '@COMMANDS@ --help --version' -- "$cur"))
        return
    fi
    command=${words[1]}

    case $prev in
        --game)
            _filedir -d
            return
            ;;
        --format)
            if [[ $command == texture-import ]]; then
                COMPREPLY=($(compgen -W '@DDS_FORMATS@' -- "$cur"))
            else
                COMPREPLY=($(compgen -W '@EXPORT_FORMATS@' -- "$cur"))
            fi
            return
            ;;
        --mipmaps)
            COMPREPLY=($(compgen -W 'all none' -- "$cur"))
            return
            ;;
        --quality)
            COMPREPLY=($(compgen -W 'fast best' -- "$cur"))
            return
            ;;
        --texture)
            _filedir dds
            return
            ;;
        --names)
            COMPREPLY=($(compgen -W '@CODE_PAGES@' -- "$cur"))
            return
            ;;
        --separator)
            COMPREPLY=($(compgen -W '/ \\' -- "$cur"))
            return
            ;;
        --like)
            if [[ $command == texture-import ]]; then
                _filedir dds
            else
                _filedir tri
            fi
            return
            ;;
        --scale | --jobs | --size | --yaw | --pitch)
            return
            ;;
    esac

    if [[ $command == mod && $cword -eq 2 && $cur != -* ]]; then
        COMPREPLY=($(compgen -W '@MOD_COMMANDS@' -- "$cur"))
        return
    fi

    case $command in
@OPTIONS@        *) return ;;
    esac
    options+=' --names'
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        @FOLDER_COMMANDS@) _filedir -d ;;
        *) _filedir ;;
    esac
} &&
    complete -F _vestrel_cli vestrel-cli

# ex: filetype=sh
)";

}  // namespace

// Goes through the command table once to build three lists, then puts them and the format, code
// page and mod words into the script. A new command or option in the table therefore needs no edit
// here.
std::string bashCompletion() {
    std::string names, options, folderCommands;
    for (const Command& command : commands()) {
        const std::string name(command.name);
        names += (names.empty() ? "" : " ") + name;
        // Each command becomes one arm of the script's case. A command x with an option --y gives
        // "x) options='--y --help' ;;". The words stand in single quotes, so an option name must
        // not contain one.
        options += "        " + name + ") options='";
        for (const OptionSpec& option : command.options) options += std::string(option.name) + " ";
        // --help is not in the commands' tables and is added here; --names is added by the script
        // itself after the case.
        options += "--help' ;;\n";
        if (command.operands == Operands::kFolders)
            folderCommands += (folderCommands.empty() ? "" : " | ") + name;
    }
    // A copy, since fill changes the text in place.
    std::string script = kScript;
    fill(script, "@COMMANDS@", names);
    fill(script, "@DDS_FORMATS@", wordsOf(ddsLayoutOptions()));
    fill(script, "@EXPORT_FORMATS@", batchFormatWords());
    fill(script, "@CODE_PAGES@", wordsOf(codePageList()));
    fill(script, "@OPTIONS@", options);
    fill(script, "@FOLDER_COMMANDS@", folderCommands);
    fill(script, "@MOD_COMMANDS@", kModCommandWords);
    return script;
}

}  // namespace vestrel::cli
