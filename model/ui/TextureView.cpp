#include "model/ui/TextureView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr int kCheckerSquare = 8;
constexpr double kZoomStep = 1.25;
constexpr double kLeastZoom = 1.0 / 32, kMostZoom = 256;

// Paints the checkerboard behind the image and the image over it, fitted
// (keeping its shape, zoom 0) or zoomed; the wheel goes to zoomAround.
class TextureCanvas : public QWidget {
public:
    TextureCanvas(const QImage& image, const double& zoom, QWidget* parent)
        : QWidget(parent), image_(image), zoom_(zoom) {}

    QRect imageRect() const {
        if (image_.isNull())
            return {};
        QSize size = zoomedSize();
        if (zoom_ == 0)
            size.scale(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    QSize zoomedSize() const {
        if (zoom_ == 0)
            return image_.size();
        return QSize(std::max(1, int(std::lround(image_.width() * zoom_))),
                     std::max(1, int(std::lround(image_.height() * zoom_))));
    }
    QSize sizeHint() const override { return zoomedSize(); }

    std::function<void(QPoint where, int steps)> wheelZoom;

protected:
    void wheelEvent(QWheelEvent* event) override {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0 && wheelZoom)
            wheelZoom(event->position().toPoint(), steps);
        event->accept();
    }
    // Only the exposed part: a zoomed image can be far larger than the screen.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QRect target = imageRect();
        const QRect exposed = target & event->rect();
        if (exposed.isEmpty())
            return;
        painter.setClipRect(exposed);
        const int firstX =
            target.left() + (exposed.left() - target.left()) / kCheckerSquare * kCheckerSquare;
        const int firstY =
            target.top() + (exposed.top() - target.top()) / kCheckerSquare * kCheckerSquare;
        for (int y = firstY; y <= exposed.bottom(); y += kCheckerSquare)
            for (int x = firstX; x <= exposed.right(); x += kCheckerSquare) {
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
    const double& zoom_;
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
    zoomButtons_ = new QButtonGroup(this);
    channels_ = new QButtonGroup(this);
    int id = 0;
    for (const char* text : {"Fit", "1:1"}) {
        QPushButton* b = toolButton(text, this);
        zoomButtons_->addButton(b, id++);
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
    levelChoice_ = new QComboBox(this);
    levelChoice_->setToolTip("The mipmap level shown");
    levelChoice_->hide();
    bar->addWidget(levelChoice_);
    bar->addStretch();
    auto* save = new QPushButton("Save as PNG...", this);
    save->setAutoDefault(false);
    bar->addWidget(save);
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    auto* canvas = new TextureCanvas(shown_, zoom_, scroll_);
    canvas->wheelZoom = [this](QPoint where, int steps) { zoomAround(where, steps); };
    canvas_ = canvas;
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll_, 1);

    zoomButtons_->button(0)->setChecked(true);
    channels_->button(0)->setChecked(true);
    setActualSize(false);
    QObject::connect(zoomButtons_, &QButtonGroup::idClicked, this,
                     [this](int which) { setActualSize(which == 1); });
    QObject::connect(channels_, &QButtonGroup::idClicked, this,
                     [this](int which) { setChannels(Channels(which)); });
    QObject::connect(levelChoice_, &QComboBox::activated, this,
                     [this](int level) { showLevel(level); });
    QObject::connect(alpha, &QPushButton::toggled, this, [this](bool on) { setAlphaBlending(on); });
    QObject::connect(save, &QPushButton::clicked, this, [this] {
        if (saveAsPng)
            saveAsPng();
    });
}

bool TextureView::decode(const DdsImage& image) {
    auto rgba = decodeToRgba(image);
    if (!rgba) {
        decoded_ = QImage();
        return false;
    }
    decoded_ = QImage(int(image.width), int(image.height), QImage::Format_RGBA8888);
    for (int y = 0; y < decoded_.height(); ++y)
        std::copy_n(rgba->data() + std::size_t(y) * image.width * 4, image.width * 4,
                    decoded_.scanLine(y));
    return true;
}

bool TextureView::setImage(const DdsImage& image) {
    setLevels({image});
    if (decoded_.isNull()) {
        info_.clear();
        return false;
    }
    // Uncompressed layouts other than the palette are held as Argb8 too.
    const bool masked =
        image.format == DdsImage::Format::Argb8 && image.layout != DdsLayout::kPalette8;
    const std::string name = masked ? ddsLayoutName(image.layout) : formatName(image.format);
    info_ = formatC("%s, %u x %u pixels, %u mipmap level%s", name.c_str(), image.width,
                    image.height, image.mipmapCount, image.mipmapCount == 1 ? "" : "s");
    return true;
}

void TextureView::setLevels(std::vector<DdsImage> levels) {
    levels_ = std::move(levels);
    levelChoice_->clear();
    for (std::size_t i = 0; i < levels_.size(); ++i)
        levelChoice_->addItem(QString::fromStdString(
            formatC("Level %zu: %u x %u", i, levels_[i].width, levels_[i].height)));
    levelChoice_->setVisible(levels_.size() > 1);
    level_ = -1;
    showLevel(0);
}

void TextureView::showLevel(int level) {
    if (level < 0 || std::size_t(level) >= levels_.size()) {
        if (levels_.empty()) {
            decoded_ = QImage();
            rebuild();
        }
        return;
    }
    level_ = level;
    levelChoice_->setCurrentIndex(level);
    decode(levels_[std::size_t(level)]);
    rebuild();
}

double TextureView::zoom() const {
    if (zoom_ != 0 || shown_.isNull())
        return zoom_;
    return double(imageRect().width()) / shown_.width();
}

void TextureView::zoomAround(QPoint where, int steps) {
    if (shown_.isNull())
        return;
    const QRect before = imageRect();
    const double old = zoom();
    const QPointF imagePoint = QPointF(where - before.topLeft()) / old;
    const QPoint inView = canvas_->mapTo(scroll_->viewport(), where);
    zoom_ = std::clamp(old * std::pow(kZoomStep, steps), kLeastZoom, kMostZoom);
    // Neither Fit nor 1:1 any more.
    zoomButtons_->setExclusive(false);
    for (QAbstractButton* b : zoomButtons_->buttons()) b->setChecked(false);
    zoomButtons_->setExclusive(true);
    applyZoom();
    // The same image point back under the pointer; again once the scroll
    // area has laid out its bars (one appearing narrows the other way).
    auto keepPoint = [this, imagePoint, inView] {
        const QPointF now = QPointF(imageRect().topLeft()) + imagePoint * zoom();
        scroll_->horizontalScrollBar()->setValue(int(std::lround(now.x() - inView.x())));
        scroll_->verticalScrollBar()->setValue(int(std::lround(now.y() - inView.y())));
    };
    keepPoint();
    QTimer::singleShot(0, this, keepPoint);
}

std::string TextureView::infoText() const {
    return info_;
}

void TextureView::setActualSize(bool actual) {
    zoom_ = actual ? 1.0 : 0.0;
    zoomButtons_->button(actual ? 1 : 0)->setChecked(true);
    applyZoom();
}

void TextureView::applyZoom() {
    scroll_->setWidgetResizable(zoom_ == 0);
    // At least the view's size: a small image stays centred in it.
    if (zoom_ != 0)
        canvas_->resize(static_cast<TextureCanvas*>(canvas_)->zoomedSize().expandedTo(
            scroll_->viewport()->size()));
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
    applyZoom();
}

}  // namespace vestrel
