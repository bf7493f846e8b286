// Sounds decoded through libsndfile, checked against sox decoding the same
// bytes; damaged sounds refused with a reason; the waveform of a known tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "demo/DemoSounds.h"
#include "sound/Sound.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "util/ByteWriter.h"

using namespace vestrel;

namespace {

using Bytes = std::vector<std::uint8_t>;

#define REQUIRE_SOUNDS()                                    \
    do {                                                    \
        if (!soundsSupported())                             \
            GTEST_SKIP() << "this build decodes no sounds"; \
    } while (false)

// sox's own decoding of the bytes as 16-bit samples, no dither; empty when
// sox failed.
std::vector<std::int16_t> soxSamples(const Bytes& bytes, const std::string& extension) {
    test::TempDir dir;
    const std::string in = dir.path() + "/in." + extension;
    const std::string out = dir.path() + "/out.raw";
    test::writeFile(in, bytes);
    test::ProgramRun r = test::runProgram(
        {"sox", "-D", "-V1", in, "-t", "raw", "-e", "signed-integer", "-b", "16", out});
    if (r.status != 0) {
        ADD_FAILURE() << "sox: " << r.all();
        return {};
    }
    const Bytes raw = test::readFile(out);
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// The largest difference between the two, after moving `theirs` by the
// shift (at most maxShift samples either way) that matches them best over
// the samples both have; MP3 decoders disagree on the encoder's delay.
struct Match {
    int worst = 0;
    long shift = 0;
};
Match bestMatch(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& theirs,
                long maxShift) {
    Match best{1 << 30, 0};
    for (long shift = -maxShift; shift <= maxShift; ++shift) {
        int worst = 0;
        std::size_t both = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const long j = long(i) + shift;
            if (j < 0 || j >= long(theirs.size()))
                continue;
            worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[std::size_t(j)])));
            ++both;
        }
        if (both * 10 >= ours.size() * 9 && worst < best.worst)
            best = {worst, shift};
    }
    return best;
}

struct DemoSoundCase {
    const char* name;
    std::function<Bytes()> build;
    const char* extension;
    const char* format;
    int channels;
    std::size_t frames;  // 0: the decoders may disagree on the length
    int tolerance;       // in 16-bit steps
};

TEST(Sound, EachFormatDecodesAsSoxDecodesIt) {
    REQUIRE_SOUNDS();
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(test::runCommand("sox --version").status == 0, "sox");
    const DemoSoundCase cases[] = {
        {"wav", demo::buildBellSound, "wav", "WAV, 16-bit PCM", 1, 22050, 0},
        {"flac", demo::buildHornSound, "flac", "FLAC, 16-bit", 1, 22050, 0},
        // sox reads Vorbis through libvorbisfile's own 16-bit rounding.
        {"ogg", demo::buildWavesSound, "ogg", "Ogg Vorbis", 2, 44100, 0},
        // sox reads MP3 through libmad, libsndfile through mpg123: two
        // decoders, the same sound to within a little rounding.
        {"mp3", demo::buildClickSound, "mp3", "MP3", 1, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.build();
        Sound sound;
        ASSERT_TRUE(decodeSound(bytes, sound)) << decodeSound(bytes, sound).message();
        EXPECT_EQ(sound.format, c.format);
        EXPECT_EQ(sound.sampleRate, 22050);
        EXPECT_EQ(sound.channels, c.channels);
        if (c.frames != 0) {
            EXPECT_EQ(sound.frames(), c.frames);
        }
        const std::vector<std::int16_t> sox = soxSamples(bytes, c.extension);
        if (c.frames != 0) {
            ASSERT_EQ(sound.samples.size(), sox.size());
        }
        const Match match = bestMatch(sound.samples, sox, c.frames != 0 ? 0 : 2400);
        EXPECT_LE(match.worst, c.tolerance) << "shifted by " << match.shift;
    }
}

TEST(Sound, WavWrittenReadsBackSampleForSample) {
    REQUIRE_SOUNDS();
    const Sound tone = demo::sineTone(440, 0.9, 11025, 2, 0.25);
    Bytes wav;
    ASSERT_TRUE(encodeWav(tone, wav));
    Sound back;
    ASSERT_TRUE(decodeSound(wav, back));
    EXPECT_EQ(back.format, "WAV, 16-bit PCM");
    EXPECT_EQ(back.sampleRate, 11025);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, tone.samples);
    // A plain RIFF/WAVE with a 44-byte header: what every player reads.
    ASSERT_EQ(wav.size(), 44 + tone.samples.size() * 2);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
}

void setU16(Bytes& b, std::size_t at, std::uint16_t v) {
    storeU16(b.data() + at, v);
}

// The same mono sound with a WAVE_FORMAT_EXTENSIBLE format chunk (40 bytes,
// PCM as its subformat) in place of the plain 16-byte one: its data start at 68.
Bytes extensibleWav(const Bytes& plain) {
    Bytes b(plain.begin(), plain.begin() + 36);  // RIFF, WAVE, "fmt " and its 16 bytes
    setU16(b, 16, 40);
    setU16(b, 20, 0xFFFE);
    const Bytes extension = {22, 0, b[34], b[35], 4,    0, 0, 0,    1, 0,    0,    0,
                             0,  0, 0x10,  0,     0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), extension.begin(), extension.end());
    b.insert(b.end(), plain.begin() + 36, plain.end());
    const std::size_t riff = b.size() - 8;
    setU16(b, 4, std::uint16_t(riff));
    setU16(b, 6, std::uint16_t(riff >> 16));
    return b;
}

TEST(Sound, DamagedSoundsAreRefusedWithAReason) {
    REQUIRE_SOUNDS();
    Bytes wav;
    ASSERT_TRUE(encodeWav(demo::sineTone(440, 0.5, 8000, 1, 0.5), wav));
    const Bytes ogg = demo::buildWavesSound();
    const Bytes flac = demo::buildHornSound();
    auto cut = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    auto channels = [&](std::uint16_t n) {
        Bytes b = wav;
        setU16(b, 22, n);
        return b;
    };
    Bytes oggNoise = ogg;
    for (std::size_t i = 200; i < oggNoise.size(); i += 7) oggNoise[i] ^= 0x5a;
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a sound this program reads"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 's', 'o', 'u', 'n', 'd'},
         "not a sound this program reads"},
        {"wav header only", cut(wav, 44), "damaged: the file holds 0 of its 8000 bytes"},
        {"wav cut short", cut(wav, 1044), "damaged: the file holds 1000 of its 8000 bytes"},
        {"extensible wav cut short", cut(extensibleWav(wav), 68 + 1000),
         "damaged: the file holds 1000 of its 8000 bytes"},
        {"wav, no channels", channels(0), "not a sound"},
        {"wav, 300 channels", channels(300), "300 channels"},
        {"ogg cut short", cut(ogg, ogg.size() / 2), "damaged"},
        {"ogg, pages garbled", oggNoise, ""},
        {"flac cut short", cut(flac, flac.size() / 2), "damaged"},
    };
    Sound whole;
    ASSERT_TRUE(decodeSound(extensibleWav(wav), whole));
    EXPECT_EQ(whole.samples.size(), 4000u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sound sound;
        sound.samples = {1, 2, 3};
        const Status s = decodeSound(c.bytes, sound);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find(c.reason), std::string::npos) << s.message();
        EXPECT_TRUE(sound.samples.empty());
    }
}

TEST(Sound, WaveformOfAKnownTone) {
    // 100 Hz at half scale, 8000 frames a second: each of 50 columns holds
    // two whole periods, so every column reaches both peaks.
    const Sound tone = demo::sineTone(100, 0.5, 8000, 1, 1.0);
    const auto columns = waveformColumns(tone, 50);
    ASSERT_EQ(columns.size(), 50u);
    for (const WaveColumn& c : columns) {
        EXPECT_NEAR(c.high, 0.5, 0.001);
        EXPECT_NEAR(c.low, -0.5, 0.001);
    }
    // More columns than frames: each shows the frame it falls on.
    Sound three;
    three.sampleRate = 8000;
    three.channels = 2;
    three.samples = {0, 16384, -16384, 0, 8192, 8192};
    const auto wide = waveformColumns(three, 6);
    const float expect[][2] = {{0, 0.5},  {0, 0.5},     {-0.5, 0},
                               {-0.5, 0}, {0.25, 0.25}, {0.25, 0.25}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(wide[i].low, expect[i][0]) << i;
        EXPECT_FLOAT_EQ(wide[i].high, expect[i][1]) << i;
    }
    EXPECT_EQ(waveformColumns(Sound{}, 4).size(), 4u);  // silence, no fault
}

TEST(Sound, SummaryNamesFormatRateChannelsAndLength) {
    Sound s = demo::sineTone(440, 0.5, 22050, 2, 1.5);
    s.format = "Ogg Vorbis";
    EXPECT_EQ(soundSummary(s), "Ogg Vorbis, 22050 Hz, stereo, 0:01.500");
    s.channels = 1;
    EXPECT_EQ(soundSummary(s), "Ogg Vorbis, 22050 Hz, mono, 0:03.000");
    EXPECT_EQ(soundTimeText(125.0004), "2:05.000");
    EXPECT_TRUE(isSoundPath("sounds/a.flac"));
    EXPECT_FALSE(isSoundPath("sounds/a.m3u"));
}

TEST(Sound, BuildWithoutLibsndfileRefusesPlainly) {
    if (soundsSupported())
        GTEST_SKIP() << "this build decodes sounds";
    Sound sound;
    EXPECT_EQ(decodeSound(Bytes{1, 2, 3}, sound).message(),
              "sounds are not supported in this build");
}

}  // namespace
