#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "model/DdsImage.h"

class QButtonGroup;
class QLabel;
class QScrollArea;

namespace vestrel {

// A .dds image on a checkerboard: fitted to the view or at 1:1, its colour,
// one channel (R, G, B as grey) or its alpha (A), alpha blending on or off,
// its format and size, and "Save as PNG..." (the owner writes the file).
class TextureView : public QWidget {
public:
    enum class Channels { Rgb, Red, Green, Blue, Alpha };

    explicit TextureView(QWidget* parent = nullptr);

    // False (and nothing shown) when the image cannot be decoded.
    bool setImage(const DdsImage& image);

    void setActualSize(bool actual);  // 1:1 instead of fitted
    void setChannels(Channels channels);
    void setAlphaBlending(bool on);
    std::string infoText() const;
    // The image as drawn (the chosen channels, alpha blended or not), and
    // where it lies in the canvas.
    const QImage& shownImage() const { return shown_; }
    QRect imageRect() const;
    QWidget* canvas() const { return canvas_; }

    std::function<void()> saveAsPng;

private:
    void rebuild();

    QImage decoded_;
    QImage shown_;
    QLabel* info_;
    QScrollArea* scroll_;
    QWidget* canvas_;
    QButtonGroup* zoom_;
    QButtonGroup* channels_;
    Channels channel_ = Channels::Rgb;
    bool alpha_ = true;
    bool actual_ = false;
};

std::string formatName(DdsImage::Format format);

}  // namespace vestrel
