// Feeds arbitrary bytes to the sound decoder (libsndfile over bytes in
// memory, with its WAV, Ogg Vorbis, FLAC and MP3 readers behind it), then to
// the waveform and the WAV writer. A sound that decodes has whole frames of
// a sane shape and writes back as WAV; a refusal leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sound/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::Sound sound;
    if (!vestrel::decodeSound(vestrel::ByteSpan(data, size), sound)) {
        if (!sound.samples.empty())
            std::abort();
        return 0;
    }
    if (sound.channels < 1 || sound.channels > vestrel::kMostSoundChannels ||
        sound.samples.size() % std::size_t(sound.channels) != 0 || sound.samples.empty() ||
        sound.samples.size() > vestrel::kMostSoundSamples || sound.sampleRate < 1)
        std::abort();
    if (vestrel::waveformColumns(sound, 97).size() != 97)
        std::abort();
    std::vector<std::uint8_t> wav;
    if (!vestrel::encodeWav(sound, wav) || wav.size() < sound.samples.size() * 2)
        std::abort();
    return 0;
}
