#include "model/ui/TextureView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr int kCheckerSquare = 8;

// Paints the checkerboard behind the image and the image over it, fitted
// (keeping its shape) or at its own size.
class TextureCanvas : public QWidget {
public:
    TextureCanvas(const QImage& image, const bool& actual, QWidget* parent)
        : QWidget(parent), image_(image), actual_(actual) {}

    QRect imageRect() const {
        if (image_.isNull())
            return {};
        QSize size = image_.size();
        if (!actual_)
            size.scale(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    QSize sizeHint() const override { return image_.size(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const QRect target = imageRect();
        if (target.isEmpty())
            return;
        painter.setClipRect(target);
        for (int y = target.top(); y <= target.bottom(); y += kCheckerSquare)
            for (int x = target.left(); x <= target.right(); x += kCheckerSquare) {
                bool light =
                    ((x - target.left()) / kCheckerSquare + (y - target.top()) / kCheckerSquare) %
                        2 ==
                    0;
                painter.fillRect(x, y, kCheckerSquare, kCheckerSquare,
                                 light ? QColor(204, 204, 204) : QColor(255, 255, 255));
            }
        painter.drawImage(target, image_);
    }

private:
    const QImage& image_;
    const bool& actual_;
};

QPushButton* toolButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

std::string formatName(DdsImage::Format format) {
    switch (format) {
        case DdsImage::Format::Dxt1:
            return "DXT1";
        case DdsImage::Format::Dxt3:
            return "DXT3";
        case DdsImage::Format::Dxt5:
            return "DXT5";
        case DdsImage::Format::Argb8:
            return "8-bit palette (A8R8G8B8)";
        case DdsImage::Format::Luminance8:
            return "8-bit luminance";
    }
    return "unknown";
}

TextureView::TextureView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    zoom_ = new QButtonGroup(this);
    channels_ = new QButtonGroup(this);
    int id = 0;
    for (const char* text : {"Fit", "1:1"}) {
        QPushButton* b = toolButton(text, this);
        zoom_->addButton(b, id++);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    id = 0;
    for (const char* text : {"RGB", "R", "G", "B", "A"}) {
        QPushButton* b = toolButton(text, this);
        channels_->addButton(b, id++);
        bar->addWidget(b);
    }
    auto* alpha = toolButton("Alpha", this);
    alpha->setChecked(true);
    alpha->setToolTip("Blend the image over the checkerboard by its alpha");
    bar->addWidget(alpha);
    bar->addStretch();
    auto* save = new QPushButton("Save as PNG...", this);
    save->setAutoDefault(false);
    bar->addWidget(save);
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    canvas_ = new TextureCanvas(shown_, actual_, scroll_);
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll_, 1);

    zoom_->button(0)->setChecked(true);
    channels_->button(0)->setChecked(true);
    setActualSize(false);
    QObject::connect(zoom_, &QButtonGroup::idClicked, this,
                     [this](int which) { setActualSize(which == 1); });
    QObject::connect(channels_, &QButtonGroup::idClicked, this,
                     [this](int which) { setChannels(Channels(which)); });
    QObject::connect(alpha, &QPushButton::toggled, this, [this](bool on) { setAlphaBlending(on); });
    QObject::connect(save, &QPushButton::clicked, this, [this] {
        if (saveAsPng)
            saveAsPng();
    });
}

bool TextureView::setImage(const DdsImage& image) {
    auto rgba = decodeToRgba(image);
    if (!rgba) {
        decoded_ = QImage();
        rebuild();
        info_.clear();
        return false;
    }
    decoded_ = QImage(int(image.width), int(image.height), QImage::Format_RGBA8888);
    for (int y = 0; y < decoded_.height(); ++y)
        std::copy_n(rgba->data() + std::size_t(y) * image.width * 4, image.width * 4,
                    decoded_.scanLine(y));
    // Uncompressed layouts other than the palette are held as Argb8 too.
    const bool masked =
        image.format == DdsImage::Format::Argb8 && image.layout != DdsLayout::kPalette8;
    const std::string name = masked ? ddsLayoutName(image.layout) : formatName(image.format);
    info_ = formatC("%s, %u x %u pixels, %u mipmap levels", name.c_str(), image.width, image.height,
                    image.mipmapCount);
    rebuild();
    return true;
}

std::string TextureView::infoText() const {
    return info_;
}

void TextureView::setActualSize(bool actual) {
    actual_ = actual;
    zoom_->button(actual ? 1 : 0)->setChecked(true);
    scroll_->setWidgetResizable(!actual);
    if (actual)
        canvas_->resize(shown_.size());
    canvas_->update();
}

void TextureView::setChannels(Channels channels) {
    channel_ = channels;
    channels_->button(int(channels))->setChecked(true);
    rebuild();
}

void TextureView::setAlphaBlending(bool on) {
    alpha_ = on;
    rebuild();
}

QRect TextureView::imageRect() const {
    return static_cast<TextureCanvas*>(canvas_)->imageRect();
}

// One channel shows as grey; without blending every pixel is opaque.
void TextureView::rebuild() {
    shown_ = decoded_.copy();
    for (int y = 0; y < shown_.height(); ++y) {
        auto* p = shown_.scanLine(y);
        for (int x = 0; x < shown_.width(); ++x, p += 4) {
            const std::uint8_t r = p[0], g = p[1], b = p[2], a = p[3];
            std::uint8_t grey = 0;
            switch (channel_) {
                case Channels::Rgb:
                    break;
                case Channels::Red:
                    grey = r;
                    break;
                case Channels::Green:
                    grey = g;
                    break;
                case Channels::Blue:
                    grey = b;
                    break;
                case Channels::Alpha:
                    grey = a;
                    break;
            }
            if (channel_ != Channels::Rgb)
                p[0] = p[1] = p[2] = grey;
            if (!alpha_ || channel_ == Channels::Alpha)
                p[3] = 255;
        }
    }
    if (actual_)
        canvas_->resize(shown_.size());
    canvas_->update();
}

}  // namespace vestrel
