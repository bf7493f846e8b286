#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// A decoded sound: 16-bit samples, the channels of a frame side by side.
struct Sound {
    // What the bytes were, for people: "Ogg Vorbis", "WAV, 16-bit PCM", ...
    std::string format;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

// The extensions of the sounds the game keeps: .wav, .ogg, .flac, .mp3
// (lower case, as archive paths are compared).
bool isSoundPath(std::string_view path);

// False in a build without libsndfile: decodeSound and encodeWav then refuse.
bool soundsSupported();

// Decodes WAV, Ogg Vorbis, FLAC or MP3 bytes (libsndfile tells them apart by
// their content). Floating-point data becomes 16-bit by rounding, clipped.
// A damaged or unknown stream, more than kMostSoundChannels channels, or a
// sound longer than kMostSoundSamples samples in all is refused with the
// reason; out is then empty.
Status decodeSound(ByteSpan bytes, Sound& out);
constexpr int kMostSoundChannels = 8;
constexpr std::size_t kMostSoundSamples = std::size_t(44100) * 2 * 60 * 30;  // 30 min of CD sound

// The files a sound can be written as: WAV with 16-bit PCM, Ogg Vorbis,
// FLAC with 16-bit samples, MP3 (where libsndfile was built with LAME).
enum class SoundFileType { Wav, OggVorbis, Flac, Mp3 };

// The sound written as a file of that type, through libsndfile.
Status encodeSound(const Sound& sound, SoundFileType type, std::vector<std::uint8_t>& out);
inline Status encodeWav(const Sound& sound, std::vector<std::uint8_t>& out) {
    return encodeSound(sound, SoundFileType::Wav, out);
}

// The waveform at a width: for each of `columns` equal slices of the frames,
// the lowest and highest sample of any channel there, from -1 to 1. A slice
// narrower than a frame repeats the frame it falls on.
struct WaveColumn {
    float low = 0;
    float high = 0;
};
std::vector<WaveColumn> waveformColumns(const Sound& sound, std::size_t columns);

// "1:05.250": minutes, seconds and milliseconds.
std::string soundTimeText(double seconds);

// "Ogg Vorbis, 44100 Hz, stereo, 1:05.250"
std::string soundSummary(const Sound& sound);

}  // namespace vestrel
