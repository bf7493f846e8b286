// Sounds: a 3-minute Ogg Vorbis sound (44100 Hz, stereo) decoded and its
// waveform computed at a window's width, as the viewer does when it shows
// the sound. Budget: 0.5 s.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "demo/DemoSounds.h"
#include "sound/Sound.h"

namespace vestrel::bench {

namespace {

// Three minutes of something like music: a chord changing every two
// seconds over a little noise, the sides apart.
Sound threeMinutes() {
    Sound s;
    s.sampleRate = 44100;
    s.channels = 2;
    // 180 s at 44100 Hz is 7,938,000 frames. The left and right samples lie next to each other, so
    // the buffer is reserved at twice that and does not regrow while it is filled.
    const std::size_t frames = std::size_t(180) * 44100;
    s.samples.reserve(frames * 2);
    std::uint32_t noise = 1;
    const double roots[] = {220.0, 246.94, 196.0, 261.63};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100;
        // Integer division holds a root for 88,200 frames, which is 2 s: frame 200,000 gives 2, so
        // 196.0 Hz. The four roots repeat after 8 s.
        const double root = roots[(i / 88200) % 4];
        double v = 0;
        // Three sines of 0.2 reach at most 0.6, and the hiss adds at most 0.02, so the sample
        // times 32767 stays within 16 bits.
        for (double ratio : {1.0, 1.26, 1.5})
            v += 0.2 * std::sin(6.283185307179586 * root * ratio * t);
        // Unsigned arithmetic wraps at 32 bits, and the start value is fixed, so each call makes
        // the same sound.
        noise = noise * 1664525u + 1013904223u;
        const double hiss = 0.02 * (double(noise >> 8) / 8388608.0 - 1.0);
        for (int c = 0; c < 2; ++c)
            s.samples.push_back(std::int16_t(std::lrint((v * (c ? 0.8 : 1.0) + hiss) * 32767.0)));
    }
    return s;
}

}  // namespace

int runSoundBench() {
    if (!soundsSupported()) {
        std::printf("sound: this build decodes no sounds\n");
        return 0;
    }
    std::vector<std::uint8_t> ogg;
    // Encoding happens once, before any clock starts, and is not part of the measured time.
    if (Status s = encodeSound(threeMinutes(), SoundFileType::OggVorbis, ogg); !s) {
        std::fprintf(stderr, "sound bench: %s\n", s.message().c_str());
        return 1;
    }
    double best = 1e9;
    double bestCpu = 1e9;
    std::size_t frames = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        Sound sound;
        if (Status s = decodeSound(ogg, sound); !s) {
            std::fprintf(stderr, "sound bench: %s\n", s.message().c_str());
            return 1;
        }
        const auto columns = waveformColumns(sound, 1200);
        // Processor time and wall time keep their own minimum, so the two printed values may come
        // from different runs.
        bestCpu = std::min(bestCpu, double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frames = sound.frames();
        if (columns.size() != 1200)
            return 1;
    }
    std::printf("sound (best of 3 runs)\n");
    // Going over the budget only adds OVER to the line; the result is still 0.
    std::printf("%-46s %9.1f ms  (budget 500 ms%s), CPU %.1f ms\n",
                "3-min Ogg Vorbis decoded, waveform computed", best * 1000,
                best > 0.5 ? ", OVER" : "", bestCpu * 1000);
    std::printf("  %.0f KB of Vorbis, %zu frames at 44100 Hz, stereo\n", double(ogg.size()) / 1024,
                frames);
    return 0;
}

}  // namespace vestrel::bench
