// Sounds in the entry viewer: what they are, their waveform, Play and Stop.
// Each fixture runs in a process of its own (see CMakeLists.txt), so each
// chooses the sound server that Qt's audio output finds: none, or a
// PulseAudio server started here with a null sink, which takes samples at
// the pace of a real device and plays them nowhere.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "ModelWindowFixture.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/SoundView.h"
#include "demo/DemoSounds.h"
#include "support/Required.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

std::string wavOf(const Sound& sound) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(encodeWav(sound, bytes));
    return asString(bytes);
}

std::string cutShort(std::string bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

const ArchiveFiles kSoundGame = {
    // 1000 Hz at half scale, 8 frames a period: at least one whole period
    // in every column of a waveform up to 1600 pixels wide.
    {"sfx/tone.wav", wavOf(demo::sineTone(1000, 0.5, 8000, 1, 2.0))},
    {"sfx/short.wav", wavOf(demo::sineTone(440, 0.3, 8000, 1, 0.3))},
    {"sfx/waves.ogg", asString(demo::buildWavesSound())},
    {"sfx/cut.flac", cutShort(asString(demo::buildHornSound()))},
};

class SoundFixture : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        openGame(files, kSoundGame);
        dialog.show();
        tree = static_cast<QTreeView*>(dialog.control(kTree));
    }
    // F3 on the tree item, as a person presses it; an open viewer follows
    // the tree's selection by itself.
    EntryViewer& view(const std::string& path) {
        dialog.selectTreeItem(kTree, itemOf(path));
        if (dialog.viewer() && dialog.viewer()->isVisible())
            return *dialog.viewer();
        EXPECT_TRUE(activateWithFocus(dialog.window(), tree));
        QTest::keyClick(tree, Qt::Key_F3);
        EntryViewer* viewer = dialog.viewer();
        EXPECT_NE(viewer, nullptr);
        return *viewer;
    }
    QTemporaryDir files;
    QTreeView* tree = nullptr;
};

// No sound server at all: the viewer says so and still draws.
class SoundWithoutDevice : public SoundFixture {
protected:
    static void SetUpTestSuite() { qputenv("PULSE_SERVER", "unix:/nonexistent/vestrel-no-sound"); }
};

TEST_F(SoundWithoutDevice, ShowsWhatTheSoundIsItsWaveformOrWhyNot) {
    EntryViewer& viewer = view("sfx/tone.wav");
    ASSERT_EQ(viewer.shownKind(), ContentKind::Sound);
    EXPECT_EQ(viewer.infoText(),
              "Sound: WAV, 16-bit PCM, 8000 Hz, mono, 0:02.000; 31.29 KB (32044 bytes)");
    SoundView& sound = viewer.soundView();
    EXPECT_EQ(sound.positionText(), "0:00.000 / 0:02.000");
    EXPECT_EQ(sound.noteText(), "No sound device: the sound can be seen but not played.");
    EXPECT_FALSE(sound.playButton()->isEnabled());

    // The tone at half scale: every column drawn from a quarter of the
    // height above the middle to a quarter below, nothing beyond.
    const QImage picture = sound.waveform()->grab().toImage();
    ASSERT_GT(picture.width(), 100);
    ASSERT_LE(picture.width(), 1600);
    const int middle = picture.height() / 2;
    const int quarter = (picture.height() / 2 - 2) / 2;
    const QColor background = picture.pixelColor(0, 1);
    for (int x = 0; x < picture.width(); x += 7) {
        SCOPED_TRACE(x);
        EXPECT_NE(picture.pixelColor(x, middle - quarter + 2), background);
        EXPECT_NE(picture.pixelColor(x, middle + quarter - 2), background);
        EXPECT_EQ(picture.pixelColor(x, middle - quarter - 3), background);
        EXPECT_EQ(picture.pixelColor(x, middle + quarter + 3), background);
    }

    // A damaged sound: its bytes and the reason; then a good one again.
    view("sfx/cut.flac");
    EXPECT_EQ(viewer.shownKind(), ContentKind::Binary);
    EXPECT_EQ(viewer.infoText().rfind("Not a sound this program plays (damaged", 0), 0u)
        << viewer.infoText();
    view("sfx/waves.ogg");
    EXPECT_EQ(viewer.shownKind(), ContentKind::Sound);
    EXPECT_EQ(viewer.infoText().rfind("Sound: Ogg Vorbis, 22050 Hz, stereo, 0:02.000", 0), 0u)
        << viewer.infoText();
}

// A PulseAudio server of the test's own with a null sink.
class SoundWithNullDevice : public SoundFixture {
protected:
    static void SetUpTestSuite() {
        home_ = new QTemporaryDir;
        const QString socket = home_->filePath("native");
        server_ = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_->path());
        env.insert("XDG_RUNTIME_DIR", home_->path());
        server_->setProcessEnvironment(env);
        server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_->start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disable-shm=yes", "--load=module-null-sink",
                        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (server_->waitForStarted(5000)) {
            for (int i = 0; i < 100 && !QFile::exists(socket); ++i) QTest::qWait(50);
        }
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    }
    static void TearDownTestSuite() {
        server_->kill();
        server_->waitForFinished(5000);
        delete server_;
        delete home_;
    }
    void SetUp() override {
        SoundFixture::SetUp();
        VESTREL_REQUIRE(server_->state() == QProcess::Running, "pulseaudio");
    }
    static QProcess* server_;
    static QTemporaryDir* home_;
};
QProcess* SoundWithNullDevice::server_ = nullptr;
QTemporaryDir* SoundWithNullDevice::home_ = nullptr;

TEST_F(SoundWithNullDevice, PlayMovesThePositionAndStopEndsIt) {
    EntryViewer& viewer = view("sfx/waves.ogg");
    SoundView& sound = viewer.soundView();
    ASSERT_TRUE(sound.playButton()->isEnabled()) << sound.noteText();
    EXPECT_FALSE(sound.stopButton()->isEnabled());
    QTest::mouseClick(sound.playButton(), Qt::LeftButton);
    EXPECT_TRUE(sound.playing());
    EXPECT_TRUE(sound.stopButton()->isEnabled());
    EXPECT_FALSE(sound.playButton()->isEnabled());
    // It moves, and what it says moves with it.
    QTRY_VERIFY_WITH_TIMEOUT(sound.positionSeconds() > 0.3, 5000);
    EXPECT_NE(sound.positionText(), "0:00.000 / 0:02.000");
    EXPECT_LT(sound.positionSeconds(), 2.0);

    QTest::mouseClick(sound.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(sound.playing());
    EXPECT_EQ(sound.positionText(), "0:00.000 / 0:02.000");
    EXPECT_TRUE(sound.playButton()->isEnabled());
    EXPECT_TRUE(sound.noteText().empty()) << sound.noteText();
}

TEST_F(SoundWithNullDevice, PlayingStopsAtTheEndAndWhenTheViewerMovesOn) {
    EntryViewer& viewer = view("sfx/short.wav");
    SoundView& sound = viewer.soundView();
    QTest::mouseClick(sound.playButton(), Qt::LeftButton);
    ASSERT_TRUE(sound.playing());
    QTRY_VERIFY_WITH_TIMEOUT(!sound.playing(), 5000);  // 0.3 s of sound
    EXPECT_TRUE(sound.playButton()->isEnabled());

    view("sfx/waves.ogg");
    QTest::mouseClick(sound.playButton(), Qt::LeftButton);
    ASSERT_TRUE(sound.playing());
    view("sfx/tone.wav");
    EXPECT_FALSE(sound.playing());
    QTest::mouseClick(sound.playButton(), Qt::LeftButton);
    ASSERT_TRUE(sound.playing());
    ASSERT_TRUE(activateWithFocus(&viewer, sound.stopButton()));
    QTest::keyClick(sound.stopButton(), Qt::Key_Escape);  // the viewer closes
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_FALSE(sound.playing());
}

}  // namespace
}  // namespace vestrel
