#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/DdsImage.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QScrollArea;
class QSlider;

namespace vestrel {

// A .dds image on a checkerboard: fitted to the view, at 1:1 or zoomed by
// the wheel around the pointer; any of its mipmap levels; its colour, one
// channel (R, G, B as grey) or its alpha (A), alpha blending on or off, its
// format and size, and "Save as PNG..." (the owner writes the file).
class TextureView : public QWidget {
public:
    enum class Channels { Rgb, Red, Green, Blue, Alpha };

    explicit TextureView(QWidget* parent = nullptr);

    // False (and nothing shown) when the image cannot be decoded.
    bool setImage(const DdsImage& image);
    // The image's mipmap levels, level 0 first (setImage's image); the
    // level choice shows when there are more than one.
    void setLevels(std::vector<DdsImage> levels);
    void showLevel(int level);
    int shownLevel() const { return level_; }
    int levelCount() const { return int(levels_.size()); }

    void setActualSize(bool actual);  // 1:1 instead of fitted
    // Pixels on screen per image pixel; a fitted image's own.
    double zoom() const;
    // Zooms by steps of 1.25 (in when positive), keeping the image point
    // under the canvas point at where still under it.
    void zoomAround(QPoint where, int steps);
    void setChannels(Channels channels);
    void setAlphaBlending(bool on);
    std::string infoText() const;
    // The image as drawn (the chosen channels, alpha blended or not), and
    // where it lies in the canvas.
    const QImage& shownImage() const { return shown_; }
    QRect imageRect() const;
    QWidget* canvas() const { return canvas_; }

    std::function<void()> saveAsPng;

    // The texture's original beside it, for a texture that differs from it:
    // level 0 shows the original left of a slider's line and the texture
    // right of it; O (or the Original button) shows the original whole.
    // Null: no comparing.
    void setOriginal(const DdsImage* original);
    bool comparing() const { return !original_.isNull(); }
    QSlider* compareSlider() const { return split_; }
    // Shows the original whole instead of the split (O).
    void flipToOriginal(bool on);
    bool showsOriginal() const { return flip_; }

private:
    void rebuild();
    bool decode(const DdsImage& image);
    void applyZoom();

    std::vector<DdsImage> levels_;
    int level_ = 0;
    QComboBox* levelChoice_;
    double zoom_ = 0;  // 0: fitted
    QImage decoded_;
    QImage original_;  // level 0 of the original, at level 0's size
    QWidget* compareRow_ = nullptr;
    QSlider* split_ = nullptr;
    QPushButton* flipButton_ = nullptr;
    bool flip_ = false;
    QImage shown_;
    std::string info_;  // the format line; the viewer shows it above the buttons
    QScrollArea* scroll_;
    QWidget* canvas_;
    QButtonGroup* zoomButtons_;
    QButtonGroup* channels_;
    Channels channel_ = Channels::Rgb;
    bool alpha_ = true;
};

std::string formatName(DdsImage::Format format);

}  // namespace vestrel
