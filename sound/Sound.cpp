/*
 * Recognises sound paths by their extension and turns a decoded Sound, which it only reads, into
 * what is shown of it: a low and a high per waveform column, and its length and properties as
 * text.
 */
#include "sound/Sound.h"

#include <algorithm>
#include <cmath>

#include "util/TextFormat.h"

namespace vestrel {

bool isSoundPath(std::string_view path) {
    for (std::string_view ext : {".wav", ".ogg", ".flac", ".mp3"}) {
        if (path.ends_with(ext))
            return true;
    }
    return false;
}

std::vector<WaveColumn> waveformColumns(const Sound& sound, std::size_t columns) {
    std::vector<WaveColumn> out(columns);
    const std::size_t frames = sound.frames();
    if (frames == 0 || columns == 0)
        return out;
    const auto channels = std::size_t(sound.channels);
    const std::int16_t* samples = sound.samples.data();
    for (std::size_t c = 0; c < columns; ++c) {
        // Frames [first, last): at least the one the column falls on.
        const std::size_t first = std::min(frames - 1, c * frames / columns);
        // With 3 frames in 6 columns, column 1 gets first 0 and last max(1, 1), so columns 0 and 1
        // both show frame 0. The max keeps the range from being empty, when *low and *high would
        // have no sample of their own to read.
        const std::size_t last = std::max(first + 1, (c + 1) * frames / columns);
        const auto [low, high] =
            std::minmax_element(samples + first * channels, samples + last * channels);
        out[c] = {float(*low) / 32768.0f, float(*high) / 32768.0f};
    }
    return out;
}

std::string soundTimeText(double seconds) {
    // Rounded to whole milliseconds before the split: 59.9996 s becomes 60000 ms and reads
    // 1:00.000, not 0:60.000. A negative time counts as 0.
    const auto ms = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000.0));
    return formatC("%lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

std::string soundSummary(const Sound& sound) {
    std::string channels;
    if (sound.channels == 1)
        channels = "mono";
    else if (sound.channels == 2)
        channels = "stereo";
    else
        channels = formatC("%d channels", sound.channels);
    return formatC("%s, %d Hz, %s, %s", sound.format.c_str(), sound.sampleRate, channels.c_str(),
                   soundTimeText(sound.seconds()).c_str());
}

}  // namespace vestrel
