/*
 * Converts game sounds to WAV, either one source for the audio command or a set of extracted
 * entries. Both paths go through soundToWav, which decodes into a Sound and encodes that as WAV
 * bytes. The command also prints a summary of the decoded sound, while the batch path drops it.
 */
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "sound/Sound.h"

namespace vestrel::cli {

namespace {

// sound is an output too, so that the caller can describe what was decoded. If decoding fails, wav
// is not touched.
Status soundToWav(ByteSpan bytes, std::vector<std::uint8_t>& wav, Sound& sound) {
    if (Status s = decodeSound(bytes, sound); !s)
        return s;
    return encodeWav(sound, wav);
}

}  // namespace

std::vector<ExtractionFailure> writeWavsBeside(const ArchiveSet& archives,
                                               const std::vector<std::uint32_t>& entries,
                                               const std::string& destination,
                                               const std::string& basePath,
                                               const std::vector<ExtractionFailure>& failed) {
    // A .wav is a WAV already: extraction wrote it.
    const BesideConversion toWav{"WAV",
                                 ".wav",
                                 {".ogg", ".flac", ".mp3"},
                                 [](ByteSpan bytes, std::vector<std::uint8_t>& out) {
                                     // BesideConversion's function has no place for the decoded
                                     // sound, so a local one is filled and thrown away.
                                     Sound sound;
                                     return soundToWav(bytes, out, sound);
                                 }};
    return writeConvertedBeside(archives, entries, destination, basePath, failed, toWav);
}

int runAudio(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("audio takes SOURCE and OUT.wav", usage);
    // value() also gives an empty string when the option is absent, so an explicit empty folder
    // has to be refused here or readSource could not tell the two apart.
    if (parsed.has("--game") && parsed.value("--game").empty())
        return usageError("--game needs a folder", usage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    std::vector<std::uint8_t> bytes;
    if (!readSource(source, parsed.value("--game"), parsed.names, bytes))
        return kExitFailed;
    Sound sound;
    std::vector<std::uint8_t> wav;
    if (Status s = soundToWav(bytes, wav, sound); !s) {
        report(source + ": not converted: " + cliText(s));
        return kExitFailed;
    }
    // The output is written only once the whole conversion has succeeded, so a sound that cannot
    // be decoded leaves an existing file alone.
    if (Status s = writeBytes(out, wav); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    std::printf("%s: %s\n", source.c_str(), soundSummary(sound).c_str());
    return kExitOk;
}

}  // namespace vestrel::cli
