#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "sound/Sound.h"

class QLabel;
class QPushButton;
class QTimer;

namespace vestrel {

class SoundPlayer;

// A decoded sound: its waveform (every channel's lowest and highest sample
// in each column), Play and Stop, and where playing has got to, as a line
// across the waveform and as "0:01.250 / 0:02.000". With no sound device
// (or a build without audio output) Play is off and a note says why; the
// waveform shows all the same.
class SoundView : public QWidget {
public:
    explicit SoundView(QWidget* parent = nullptr);
    ~SoundView() override;

    void setSound(Sound sound);
    void clear();
    void play();
    void stop();

    // What is shown, for the window's tests.
    const Sound& sound() const { return sound_; }
    bool playing() const;
    double positionSeconds() const { return position_; }
    std::string positionText() const;
    std::string noteText() const;
    QPushButton* playButton() const { return play_; }
    QPushButton* stopButton() const { return stop_; }
    QWidget* waveform() const { return waveform_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showPosition(double seconds);
    void updateButtons();

    Sound sound_;
    double position_ = 0;
    std::string failure_;  // why Play failed last
    QWidget* waveform_;
    QPushButton* play_;
    QPushButton* stop_;
    QLabel* time_;
    QLabel* note_;
    QTimer* tick_;
    std::unique_ptr<SoundPlayer> player_;
};

}  // namespace vestrel
