// vestrel-cli audio and extract --audio-to-wav, run as a user runs them on
// the demo folder and on a small game folder with a damaged sound.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo/DemoSounds.h"
#include "sound/Sound.h"
#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

using namespace vestrel;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The program path goes in front, so a test passes just the subcommand and its arguments. A test
// that uses relative names gives its temporary folder as cwd and finds the files there.
test::ProgramRun cli(std::vector<std::string> args, const std::string& cwd = {}) {
    args.insert(args.begin(), test::cliProgram());
    return test::runProgram(args, cwd);
}

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. A
// failed decode marks the test as failed and still returns the Sound, so the comparison after it
// runs too.
Sound decoded(const Bytes& bytes) {
    Sound sound;
    EXPECT_TRUE(decodeSound(bytes, sound));
    return sound;
}

class SoundCli : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests below can rely on the
    // decoders being built in.
    void SetUp() override {
        if (!soundsSupported())
            GTEST_SKIP() << "this build decodes no sounds";
    }
    test::TempDir dir_;
};

TEST_F(SoundCli, AudioWritesEachDemoSoundAsPcmWav) {
    const struct {
        const char* entry;
        Bytes (*build)();
        const char* says;
    } cases[] = {
        {"sounds/waves.ogg", demo::buildWavesSound, "Ogg Vorbis, 22050 Hz, stereo, 0:02.000"},
        {"Sounds\\Bell.WAV", demo::buildBellSound, "WAV, 16-bit PCM, 22050 Hz, mono, 0:01.000"},
        {"sounds/horn.flac", demo::buildHornSound, "FLAC, 16-bit, 22050 Hz, mono, 0:01.000"},
        {"sounds/click.mp3", demo::buildClickSound, "MP3, 22050 Hz, mono"},
    };
    // The expected samples come from decoding the built sound directly, without the program.
    // Equality is exact, so writing the 16-bit WAV may not change a sample. The entry names mix
    // case and separators on purpose: Sounds\Bell.WAV must be found as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string out = dir_.path() + "/out.wav";
        test::ProgramRun r = cli({"audio", c.entry, out, "--game", test::demoGameDir()});
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        const Sound wav = decoded(test::readFile(out));
        EXPECT_EQ(wav.format, "WAV, 16-bit PCM");
        EXPECT_EQ(wav.samples, decoded(c.build()).samples);
    }
}

TEST_F(SoundCli, AudioFromDiskAndDamagedSounds) {
    const std::string ogg = dir_.path() + "/waves.ogg";
    test::writeFile(ogg, demo::buildWavesSound());
    test::ProgramRun fromDisk = cli({"audio", ogg, "w.wav"}, dir_.path());
    ASSERT_EQ(fromDisk.status, 0) << fromDisk.all();
    // Two seconds at 22050 Hz are 44100 frames. A frame covers both channels, so stereo does not
    // double the count.
    EXPECT_EQ(decoded(test::readFile(dir_.path() + "/w.wav")).frames(), 44100u);

    // A third of the FLAC still begins like one and is reported as damaged, while four letters
    // under an .ogg name are not taken for a sound at all. The two messages must stay distinct.
    Bytes cut = demo::buildHornSound();
    cut.resize(cut.size() / 3);
    test::writeFile(dir_.path() + "/cut.flac", cut);
    test::writeFile(dir_.path() + "/text.ogg", Bytes{'n', 'o', 'p', 'e'});
    const struct {
        std::string source;
        const char* says;
    } damaged[] = {
        {"cut.flac", "cut.flac: not converted: damaged"},
        {"text.ogg", "text.ogg: not converted: not a sound this program reads"},
        {"missing.ogg", "missing.ogg: cannot read the file"},
    };
    // The three runs share one output name, so a bad.wav left behind by a failed run would be
    // caught right after it.
    for (const auto& d : damaged) {
        test::ProgramRun r = cli({"audio", d.source, "bad.wav"}, dir_.path());
        EXPECT_EQ(r.status, 1) << d.source;
        EXPECT_NE(r.err.find(d.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_.path() + "/bad.wav")) << d.source;
    }
}

TEST_F(SoundCli, ExtractWritesAWavBesideEachSound) {
    Bytes cut = demo::buildWavesSound();
    cut.resize(cut.size() / 2);
    const std::string game = dir_.path() + "/game";
    fs::create_directories(game);
    test::writeFile(game + "/data.stuff", test::stuffBytes({
                                              {"sfx\\horn.flac", demo::buildHornSound()},
                                              {"sfx\\bell.wav", demo::buildBellSound()},
                                              {"sfx\\broken.ogg", cut},
                                              // Two sounds of one name: each WAV keeps
                                              // the sound's extension.
                                              {"sfx\\horn.mp3", demo::buildClickSound()},
                                          }));
    const std::string out = dir_.path() + "/out";
    test::ProgramRun r = cli({"extract", game, out, "--audio-to-wav"});
    // One broken sound makes the exit status 1, but the files checked below are still written.
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.err.find("sfx/broken.ogg: no WAV written: damaged"), std::string::npos) << r.err;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(out + "/sfx"))
        files.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    // broken.ogg is extracted without a WAV, and bell.wav gets no second one because it is a WAV
    // already.
    EXPECT_EQ(files, (std::vector<std::string>{"bell.wav", "broken.ogg", "horn.flac",
                                               "horn.flac.wav", "horn.mp3", "horn.mp3.wav"}));
    EXPECT_EQ(decoded(test::readFile(out + "/sfx/horn.flac.wav")).samples,
              decoded(demo::buildHornSound()).samples);
    EXPECT_EQ(test::readFile(out + "/sfx/bell.wav"), demo::buildBellSound());
}

}  // namespace
