/*
 * Synthesises short sounds from formulas and packs them as sound files. Each builder gives
 * generate a function of time and channel; generate turns its values into interleaved 16-bit
 * samples, and encoded turns those into bytes of the wanted format. The noise comes from fixed
 * seeds held inside each call, so no state passes from one sound to the next. sineTone stops
 * before the encoding and returns the samples.
 */
#include "demo/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vestrel::demo {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kRate = 22050;

// Values beyond full scale are clipped rather than wrapped; -1 gives -32767, so both sides are
// alike.
std::int16_t sample(double v) {
    return std::int16_t(std::lrint(std::clamp(v, -1.0, 1.0) * 32767.0));
}

// value(t, channel) in -1..1 for each frame of `seconds`.
Sound generate(int rate, int channels, double seconds,
               const std::function<double(double, int)>& value) {
    Sound s;
    s.sampleRate = rate;
    s.channels = channels;
    const auto frames = std::size_t(seconds * rate);
    s.samples.reserve(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // Calls run frame by frame, channel 0 first. The functions that draw noise keep state
        // between calls and depend on this order.
        for (int c = 0; c < channels; ++c) s.samples.push_back(sample(value(double(i) / rate, c)));
    }
    return s;
}

// The encoded sound, or (where this build cannot write it) the format's
// signature followed by noise.
Bytes encoded(const Sound& sound, SoundFileType type, const char* signature) {
    Bytes out;
    if (encodeSound(sound, type, out))
        return out;
    // Replaces whatever a failed encoder left in out; the signature goes in without its
    // terminating zero.
    out.assign(signature, signature + std::char_traits<char>::length(signature));
    std::uint32_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        out.push_back(std::uint8_t(state >> 16));
    }
    return out;
}

// Noise from a fixed seed, the same on every run.
struct Noise {
    std::uint32_t state = 2463534242u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

}  // namespace

Sound sineTone(double hertz, double amplitude, int sampleRate, int channels, double seconds) {
    return generate(sampleRate, channels, seconds,
                    [&](double t, int) { return amplitude * std::sin(kTau * hertz * t); });
}

Bytes buildWavesSound() {
    // Low-passed noise under a slow swell, the two sides a little apart.
    Noise noise;
    double smooth[2] = {0, 0};
    Sound s = generate(kRate, 2, 2.0, [&](double t, int c) {
        // A one-pole low-pass filter with its own memory for each channel; a larger factor lets
        // more hiss through.
        smooth[c] += 0.08 * (noise.next() - smooth[c]);
        // The swell moves between 0.25 and 0.85 and peaks at 1 s on channel 0, but at 0.8 s on
        // channel 1.
        const double swell = 0.25 + 0.6 * std::pow(std::sin(kTau * (t / 4.0 + 0.05 * c)), 2);
        return 2.2 * swell * smooth[c];
    });
    return encoded(s, SoundFileType::OggVorbis, "OggS");
}

Bytes buildBellSound() {
    Sound s = generate(kRate, 1, 1.0, [](double t, int) {
        const double partials[][2] = {
            {523.25, 0.6}, {1046.5, 0.25}, {1567.98, 0.12}, {2637.0, 0.05}};
        double v = 0;
        for (const auto& [hz, level] : partials) v += level * std::sin(kTau * hz * t);
        // Fades in over 2.5 ms, then decays to about 2 % by the end.
        return v * std::exp(-4.0 * t) * std::min(1.0, t * 400.0);
    });
    return encoded(s, SoundFileType::Wav, "RIFF");
}

Bytes buildHornSound() {
    Sound s = generate(kRate, 1, 1.0, [](double t, int) {
        double v = 0;
        for (double hz : {220.0, 277.18, 329.63}) {
            // The weights add up to 0.25 for each note, 0.75 for the chord, so it cannot clip.
            for (int h = 1; h <= 4; ++h) v += 0.12 / h * std::sin(kTau * hz * h * t);
        }
        // Rises over the first 1/8 s and falls to zero over the last 1/6 s.
        const double envelope = std::min(1.0, t * 8.0) * std::min(1.0, (1.0 - t) * 6.0);
        return v * envelope;
    });
    return encoded(s, SoundFileType::Flac, "fLaC");
}

Bytes buildClickSound() {
    Noise noise;
    Sound s = generate(kRate, 1, 0.5, [&](double t, int) {
        // Time since the last click began: they start at 0, 0.15 and 0.3 s, and the limit of 0.45
        // s keeps out a fourth.
        const double since = std::fmod(t, 0.15);
        return t < 0.45 ? 0.8 * noise.next() * std::exp(-since * 120.0) : 0.0;
    });
    return encoded(s, SoundFileType::Mp3, "ID3");
}

}  // namespace vestrel::demo
