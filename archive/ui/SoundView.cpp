/*
 * Draws a sound as a waveform and plays it while a line moves across the picture. A timer asks the
 * player how far the output has got, passes that to the time label and the waveform, and resets
 * the view once the sound has ended. The player reads the samples where they lie in the view, so
 * playing has to stop before the sound is replaced. Buttons and note are worked out afresh from
 * the sound, the player and the last failure after each change.
 */
#include "archive/ui/SoundView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#ifdef VESTREL_HAVE_AUDIO_OUTPUT
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#endif

#include "app/ColorScheme.h"
#include "app/Translation.h"
#include "util/TextFormat.h"

namespace vestrel {

// Plays one sound on the system's default output, from the samples in
// memory; where it has got to comes from what the output has taken.
class SoundPlayer {
public:
#ifdef VESTREL_HAVE_AUDIO_OUTPUT
    // Empty when there is an output to play on.
    static std::string unavailableReason() {
        if (QMediaDevices::defaultAudioOutput().isNull())
            return translate("SoundView", "No sound device: the sound can be seen but not played.");
        return {};
    }

    // False when there is no output, when it does not take 16-bit samples at this rate and channel
    // count, or when it fails on opening. An earlier sound has been stopped by then in each case.
    bool start(const Sound& sound) {
        stop();
        QAudioFormat format;
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(format))
            return false;
        // fromRawData copies nothing: the samples must stay alive and unmoved until stop().
        // SoundView keeps to this by stopping before it assigns sound_.
        bytes_ = QByteArray::fromRawData(reinterpret_cast<const char*>(sound.samples.data()),
                                         qsizetype(sound.samples.size() * sizeof(std::int16_t)));
        // QBuffer takes new data only while closed, which the stop() above has seen to.
        buffer_.setData(bytes_);
        buffer_.open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->start(&buffer_);
        // A sink that failed must not be kept, or active() would report a sound as playing.
        if (sink_->error() != QAudio::NoError) {
            stop();
            return false;
        }
        return true;
    }

    // The sink goes first because it reads from buffer_. Calling this with nothing playing is
    // fine.
    void stop() {
        if (sink_)
            sink_->stop();
        sink_.reset();
        buffer_.close();
    }

    // Stays true after the last sample, until someone who has seen finished() calls stop().
    bool active() const {
        return sink_ != nullptr;
    }
    // The output has taken every sample and played them.
    bool finished() const {
        // Both tests are needed: the buffer is at its end while the output still holds the last
        // samples, and an idle output may only be waiting for data.
        return sink_ && buffer_.atEnd() && sink_->state() == QAudio::IdleState;
    }
    double seconds() const {
        return sink_ ? double(sink_->processedUSecs()) / 1e6 : 0.0;
    }

private:
    // The order matters, as members are destroyed from the last to the first: the sink, then the
    // buffer it reads, then the bytes.
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
#else
    static std::string unavailableReason() {
        return translate("SoundView", "This build plays no sounds.");
    }
    bool start(const Sound&) {
        return false;
    }
    void stop() {}
    bool active() const {
        return false;
    }
    bool finished() const {
        return false;
    }
    double seconds() const {
        return 0;
    }
#endif
};

namespace {

// The waveform: a column per pixel, the part played in a darker colour, a
// line where playing has got to.
class WaveformView : public QWidget {
public:
    // Another sound: its columns are worked out when next drawn.
    void forget() {
        // No widget has a width of -1, so the next paint finds a mismatch and works the columns
        // out again.
        columnsWidth_ = -1;
        update();
    }

    WaveformView(const SoundView& view, QWidget* parent) : QWidget(parent), view_(view) {
        setMinimumHeight(120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The view's ground and lines from the palette; the wave in the
        // highlight's blue, the part played the deeper of two shades.
        const bool dark = isDarkPalette(palette());
        p.fillRect(rect(), palette().color(QPalette::Base));
        const int w = width();
        const double middle = height() / 2.0;
        // Two pixels stay free at top and bottom. At a height of 120 the middle is 60 and half is
        // 58, so a high of 0.5 is drawn at y = 31; it is subtracted because y grows downwards.
        const double half = height() / 2.0 - 2.0;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, int(middle), w, int(middle));
        const Sound& sound = view_.sound();
        if (sound.frames() == 0)
            return;
        const double length = sound.seconds();
        // The pixel playing has reached: 0.5 s of a 2 s sound in a width of 400 gives 100.
        const int played = length > 0 ? int(view_.positionSeconds() / length * w) : 0;
        const std::vector<WaveColumn>& columns = columnsAt(sound, w);
        for (int x = 0; x < w; ++x) {
            const WaveColumn& c = columns[std::size_t(x)];
            p.setPen(x < played ? (dark ? QColor(140, 190, 255) : QColor(30, 80, 160))
                                : QColor(70, 130, 210));
            p.drawLine(x, int(std::lround(middle - c.high * half)), x,
                       int(std::lround(middle - c.low * half)));
        }
        // The position is 0 when stopped, so without this test a line would stand at the left
        // edge.
        if (view_.playing()) {
            p.setPen(dark ? QColor(255, 90, 90) : QColor(200, 40, 40));
            p.drawLine(played, 0, played, height());
        }
    }

private:
    // The columns are worked out again only for another sound or width, not
    // for each step of the moving line.
    const std::vector<WaveColumn>& columnsAt(const Sound& sound, int w) {
        if (w != columnsWidth_) {
            columns_ = waveformColumns(sound, std::size_t(w));
            columnsWidth_ = w;
        }
        return columns_;
    }

    const SoundView& view_;
    std::vector<WaveColumn> columns_;
    int columnsWidth_ = -1;
};

}  // namespace

SoundView::SoundView(QWidget* parent) : QWidget(parent), player_(std::make_unique<SoundPlayer>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    waveform_ = new WaveformView(*this, this);
    layout->addWidget(waveform_, 1);
    auto* controls = new QHBoxLayout;
    play_ = new QPushButton(QString::fromStdString(translate("SoundView", "Play")), this);
    stop_ = new QPushButton(QString::fromStdString(translate("SoundView", "Stop")), this);
    for (QPushButton* b : {play_, stop_}) {
        b->setAutoDefault(false);
        controls->addWidget(b);
    }
    time_ = new QLabel(this);
    time_->setTextFormat(Qt::PlainText);
    controls->addWidget(time_);
    controls->addStretch();
    layout->addLayout(controls);
    note_ = new QLabel(this);
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    layout->addWidget(note_);
#ifndef VESTREL_HAVE_AUDIO_OUTPUT
    play_->hide();
    stop_->hide();
#endif
    tick_ = new QTimer(this);
    tick_->setInterval(30);
    QObject::connect(tick_, &QTimer::timeout, this, [this] {
        // Reaching the end works like pressing Stop: the line goes back to 0 and Play can be
        // pressed again.
        if (player_->finished())
            return stop();
        showPosition(player_->seconds());
    });
    QObject::connect(play_, &QPushButton::clicked, this, [this] { play(); });
    QObject::connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
    updateButtons();
}

// Defined here because unique_ptr needs the complete SoundPlayer to delete it. player_ is declared
// after sound_ and so goes first, while the samples it reads still exist.
SoundView::~SoundView() = default;

// stop() comes before the assignment because the player reads the old samples in place. It has
// shown position 0 against the old length, so the time is written again for the new one.
void SoundView::setSound(Sound sound) {
    stop();
    failure_.clear();
    sound_ = std::move(sound);
    static_cast<WaveformView*>(waveform_)->forget();
    showPosition(0);
    updateButtons();
}

void SoundView::clear() {
    setSound({});
}

// Called during playing, this begins again from the start. After a failure, failure_ keeps the
// Play button off until setSound() clears it.
void SoundView::play() {
    if (sound_.frames() == 0)
        return;
    if (!player_->start(sound_)) {
        failure_ =
            withArgs(translate("SoundView", "The sound device cannot play %1 Hz with %2 channels.",
                               nullptr, sound_.channels),
                     {std::to_string(sound_.sampleRate), std::to_string(sound_.channels)});
        return updateButtons();
    }
    tick_->start();
    updateButtons();
}

// The player stops before updateButtons(), which asks playing() to choose the buttons.
void SoundView::stop() {
    tick_->stop();
    player_->stop();
    showPosition(0);
    updateButtons();
}

bool SoundView::playing() const {
    return player_->active();
}

void SoundView::hideEvent(QHideEvent* event) {
    stop();
    QWidget::hideEvent(event);
}

// The position is held to the sound's length, so the label does not run past the end.
void SoundView::showPosition(double seconds) {
    position_ = std::min(seconds, sound_.seconds());
    time_->setText(QString::fromStdString(positionText()));
    waveform_->update();
}

std::string SoundView::positionText() const {
    return soundTimeText(position_) + " / " + soundTimeText(sound_.seconds());
}

// isVisibleTo(this) asks about the note itself, so the answer holds even before the view is on
// screen.
std::string SoundView::noteText() const {
    return note_->isVisibleTo(this) ? note_->text().toStdString() : std::string();
}

void SoundView::updateButtons() {
    // The sound system is asked only once there is a sound to play.
    const bool any = sound_.frames() != 0;
    // A missing device takes precedence over the last failure, and either one turns Play off.
    std::string reason = any ? SoundPlayer::unavailableReason() : std::string();
    if (reason.empty())
        reason = failure_;
    play_->setEnabled(any && reason.empty() && !playing());
    stop_->setEnabled(playing());
    if (!playing()) {
        note_->setText(QString::fromStdString(reason));
        note_->setVisible(!reason.empty());
    }
}

}  // namespace vestrel
