/*
 * Turns a texture's mipmap levels into the picture on screen in steps: showLevel decodes one level
 * into decoded_, rebuild copies it to shown_ and works the original, the channel and the alpha
 * choice into that copy, and applyZoom sizes the canvas that paints it. The canvas holds
 * references to the view's shown_ and zoom_, so a change reaches it with a repaint and no setter.
 * A zoom_ of 0 stands for fitted. setLevels drops the original but leaves the info line alone, so
 * a new texture goes through setImage, then setLevels, then setOriginal.
 */
#include "model/ui/TextureView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/ColorScheme.h"
#include "app/Translation.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// In screen pixels, so the squares keep their size at any zoom.
constexpr int kCheckerSquare = 8;
constexpr double kZoomStep = 1.25;
// The lower limit also keeps a wheel zoom from reaching 0, which would mean fitted.
constexpr double kLeastZoom = 1.0 / 32, kMostZoom = 256;

// Paints the checkerboard behind the image and the image over it, fitted
// (keeping its shape, zoom 0) or zoomed; the wheel goes to zoomAround.
class TextureCanvas : public QWidget {
public:
    TextureCanvas(const QImage& image, const double& zoom, QWidget* parent)
        : QWidget(parent), image_(image), zoom_(zoom) {}

    // In canvas coordinates, centred. A 256 x 128 image fitted into a 400 x 400 canvas becomes 400
    // x 200 at (0, 100).
    QRect imageRect() const {
        if (image_.isNull())
            return {};
        QSize size = zoomedSize();
        if (zoom_ == 0)
            size.scale(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    // At least one pixel each way: 4 pixels at 1/32 round to 0 and are raised to 1. Fitted, it
    // gives the image's own size, which imageRect then scales to the canvas.
    QSize zoomedSize() const {
        if (zoom_ == 0)
            return image_.size();
        return QSize(std::max(1, int(std::lround(image_.width() * zoom_))),
                     std::max(1, int(std::lround(image_.height() * zoom_))));
    }
    QSize sizeHint() const override { return zoomedSize(); }

    // where is in canvas coordinates; steps is positive for zooming in. It may be left empty.
    std::function<void(QPoint where, int steps)> wheelZoom;

protected:
    void wheelEvent(QWheelEvent* event) override {
        // Qt reports 120 for one notch of a usual wheel: 240 gives 2 steps, -120 gives -1.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0 && wheelZoom)
            wheelZoom(event->position().toPoint(), steps);
        // Accepted even without a step, or the event would go on to the scroll area and scroll the
        // image as well.
        event->accept();
    }
    // Only the exposed part: a zoomed image can be far larger than the screen.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QRect target = imageRect();
        // In canvas coordinates, like the event's rectangle. Outside the image the dark fill is
        // all there is to paint.
        const QRect exposed = target & event->rect();
        if (exposed.isEmpty())
            return;
        // The squares and the scaled image below reach past the exposed part; the clip cuts them
        // off there.
        painter.setClipRect(exposed);
        // The checkerboard in the view's ground and a shade of it: white and
        // light grey, or two dark greys.
        const QColor base = palette().color(QPalette::Base);
        const QColor squares[2] = {isDarkPalette(palette()) ? base.lighter(300) : base.darker(125),
                                   isDarkPalette(palette()) ? base.lighter(200) : base};
        // Rounds down to the grid that starts at the image's corner, so a partial repaint meets
        // the squares already on screen. With the image at 10 and the exposed part from 29, 19 / 8
        // * 8 is 16 and the first square starts at 26.
        const int firstX =
            target.left() + (exposed.left() - target.left()) / kCheckerSquare * kCheckerSquare;
        const int firstY =
            target.top() + (exposed.top() - target.top()) / kCheckerSquare * kCheckerSquare;
        for (int y = firstY; y <= exposed.bottom(); y += kCheckerSquare)
            for (int x = firstX; x <= exposed.right(); x += kCheckerSquare) {
                // Column plus row number, counted from the image's corner: even sums take one
                // colour, odd sums the other.
                bool light =
                    ((x - target.left()) / kCheckerSquare + (y - target.top()) / kCheckerSquare) %
                        2 ==
                    0;
                painter.fillRect(x, y, kCheckerSquare, kCheckerSquare,
                                 light ? squares[0] : squares[1]);
            }
        // Drawn to the whole target, not to the exposed part, so that the scale stays the same for
        // each repaint.
        painter.drawImage(target, image_);
    }

private:
    const QImage& image_;
    const double& zoom_;
};

// Without auto-default off, Enter in a dialog could press one of these buttons.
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
        // Named for the palette layout alone; setImage asks ddsLayoutName for the other layouts
        // held as Argb8.
        case DdsImage::Format::Argb8:
            return translate("TextureView", "8-bit palette (A8R8G8B8)");
        case DdsImage::Format::Luminance8:
            return translate("TextureView", "8-bit luminance");
    }
    // Reached by a value outside the enumerators. With no default label above, a compiler can warn
    // when a new format lacks its case.
    return translate("TextureView", "unknown");
}

// Builds the controls first and the canvas after them. rebuild and applyZoom use the scroll area
// and the canvas, so nothing may trigger them before both exist; the starting values are therefore
// set before the signals are connected.
TextureView::TextureView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    zoomButtons_ = new QButtonGroup(this);
    channels_ = new QButtonGroup(this);
    int id = 0;
    // The macro only marks "Fit" for the translators; the lookup happens in the loop. The ids are
    // 0 for Fit and 1 for 1:1, which setActualSize and the click handler rely on.
    for (const char* text : {QT_TRANSLATE_NOOP("TextureView", "Fit"), "1:1"}) {
        QPushButton* b = toolButton(QCoreApplication::translate("TextureView", text), this);
        zoomButtons_->addButton(b, id++);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    id = 0;
    // The ids 0 to 4 follow the order of the Channels enumerators, since the click handler casts
    // the id to Channels. Change both together.
    for (const char* text : {"RGB", "R", "G", "B", "A"}) {
        QPushButton* b = toolButton(text, this);
        channels_->addButton(b, id++);
        bar->addWidget(b);
    }
    auto* alpha = toolButton(QCoreApplication::translate("TextureView", "Alpha"), this);
    // Matches the initial value of alpha_.
    alpha->setChecked(true);
    alpha->setToolTip(QCoreApplication::translate(
        "TextureView", "Blend the image over the checkerboard by its alpha"));
    bar->addWidget(alpha);
    levelChoice_ = new QComboBox(this);
    levelChoice_->setToolTip(QCoreApplication::translate("TextureView", "The mipmap level shown"));
    levelChoice_->hide();
    bar->addWidget(levelChoice_);
    bar->addStretch();
    auto* save =
        new QPushButton(QCoreApplication::translate("TextureView", "Save as PNG..."), this);
    save->setAutoDefault(false);
    bar->addWidget(save);
    layout->addLayout(bar);

    // Comparing with the original: where the line between them lies, and
    // the original whole.
    compareRow_ = new QWidget(this);
    auto* compare = new QHBoxLayout(compareRow_);
    compare->setContentsMargins(0, 0, 0, 0);
    compare->addWidget(
        new QLabel(QCoreApplication::translate("TextureView", "Original"), compareRow_));
    split_ = new QSlider(Qt::Horizontal, compareRow_);
    split_->setRange(0, 100);
    split_->setValue(50);
    split_->setToolTip(QCoreApplication::translate(
        "TextureView", "The original left of the line, the texture as it is now right of it"));
    compare->addWidget(split_, 1);
    compare->addWidget(
        new QLabel(QCoreApplication::translate("TextureView", "Changed"), compareRow_));
    flipButton_ =
        toolButton(QCoreApplication::translate("TextureView", "Original (O)"), compareRow_);
    flipButton_->setToolTip(
        QCoreApplication::translate("TextureView", "Show the original whole (O flips)"));
    compare->addWidget(flipButton_);
    compareRow_->hide();
    layout->addWidget(compareRow_);
    auto* flipKey = new QShortcut(QKeySequence(Qt::Key_O), this);
    // O works while the view or a child of it has the focus, and stays free for the rest of the
    // window.
    flipKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(flipKey, &QShortcut::activated, this, [this] {
        if (comparing())
            flipToOriginal(!flip_);
    });
    // toggled also fires when code changes the button, so a state equal to flip_ is ignored. On a
    // click the button has changed already and flip_ has not, so the flip goes through.
    QObject::connect(flipButton_, &QPushButton::toggled, this, [this](bool on) {
        if (on != flip_)
            flipToOriginal(on);
    });
    // Connected after setValue(50) above, which would otherwise call rebuild before there is a
    // canvas.
    QObject::connect(split_, &QSlider::valueChanged, this, [this] { rebuild(); });

    scroll_ = new QScrollArea(this);
    auto* canvas = new TextureCanvas(shown_, zoom_, scroll_);
    canvas->wheelZoom = [this](QPoint where, int steps) { zoomAround(where, steps); };
    canvas_ = canvas;
    // The scroll area takes ownership and makes the canvas a child of its viewport, which the
    // mapTo in zoomAround needs.
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll_, 1);

    zoomButtons_->button(0)->setChecked(true);
    channels_->button(0)->setChecked(true);
    setActualSize(false);
    // idClicked comes from clicks and not from setChecked, so setActualSize and setChannels can
    // check their buttons without being called again.
    QObject::connect(zoomButtons_, &QButtonGroup::idClicked, this,
                     [this](int which) { setActualSize(which == 1); });
    QObject::connect(channels_, &QButtonGroup::idClicked, this,
                     [this](int which) { setChannels(Channels(which)); });
    // activated reports the user's choice alone; filling the list and setCurrentIndex in showLevel
    // do not come back here.
    QObject::connect(levelChoice_, &QComboBox::activated, this,
                     [this](int level) { showLevel(level); });
    QObject::connect(alpha, &QPushButton::toggled, this, [this](bool on) { setAlphaBlending(on); });
    QObject::connect(save, &QPushButton::clicked, this, [this] {
        if (saveAsPng)
            saveAsPng();
    });
}

// A failure clears decoded_, so the previous picture cannot stay on screen. showLevel ignores the
// result and relies on that.
bool TextureView::decode(const DdsImage& image) {
    auto rgba = decodeToRgba(image);
    if (!rgba) {
        decoded_ = QImage();
        return false;
    }
    decoded_ = QImage(int(image.width), int(image.height), QImage::Format_RGBA8888);
    // Row by row through scanLine, so the copy does not depend on how QImage spaces its rows. The
    // source is packed at 4 bytes a pixel: with a width of 256, row y starts at byte y * 1024.
    for (int y = 0; y < decoded_.height(); ++y)
        std::copy_n(rgba->data() + std::size_t(y) * image.width * 4, image.width * 4,
                    decoded_.scanLine(y));
    return true;
}

// Shows the image as a single level and judges success by whether decoded_ was filled. The count
// in the info line is the image's own mipmapCount, even though the level choice holds one entry
// until setLevels brings the rest.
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
    info_ = withArgs(image.mipmapCount == 1
                         ? translate("TextureView", "%1, %2 x %3 pixels, %4 mipmap level")
                         : translate("TextureView", "%1, %2 x %3 pixels, %4 mipmap levels", nullptr,
                                     pluralCount(image.mipmapCount)),
                     {name, std::to_string(image.width), std::to_string(image.height),
                      std::to_string(image.mipmapCount)});
    return true;
}

void TextureView::setLevels(std::vector<DdsImage> levels) {
    levels_ = std::move(levels);
    original_ = QImage();  // a new texture: no comparing until told
    flip_ = false;
    compareRow_->hide();
    levelChoice_->clear();
    for (std::size_t i = 0; i < levels_.size(); ++i)
        levelChoice_->addItem(
            QString::fromStdString(withArgs(translate("TextureView", "Level %1: %2 x %3"),
                                            {std::to_string(i), std::to_string(levels_[i].width),
                                             std::to_string(levels_[i].height)})));
    levelChoice_->setVisible(levels_.size() > 1);
    // With no levels showLevel(0) returns early, and shownLevel then reports -1 instead of a level
    // of the previous texture.
    level_ = -1;
    showLevel(0);
}

// An index out of range leaves the present picture alone, except when there are no levels: then
// the view goes blank. A level that fails to decode still becomes the current one and shows
// nothing.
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

// Fitted, the scale is read back from the drawn rectangle: a 256 pixel wide image drawn 400 wide
// gives 1.5625. With no image it returns zoom_ itself, which may be 0.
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
    // The point under the pointer in image pixels, taken before zoom_ changes because imageRect
    // depends on it.
    const QPointF imagePoint = QPointF(where - before.topLeft()) / old;
    const QPoint inView = canvas_->mapTo(scroll_->viewport(), where);
    // Starts from zoom() and not zoom_, so a fitted image goes on from the scale it is seen at; 0
    // times any factor would stay 0.
    zoom_ = std::clamp(old * std::pow(kZoomStep, steps), kLeastZoom, kMostZoom);
    // Neither Fit nor 1:1 any more.
    zoomButtons_->setExclusive(false);
    // An exclusive group refuses to uncheck its last checked button, hence the switch off and on
    // around this.
    for (QAbstractButton* b : zoomButtons_->buttons()) b->setChecked(false);
    zoomButtons_->setExclusive(true);
    // Must come before keepPoint: it gives the canvas its new size, on which imageRect and the
    // scroll range depend.
    applyZoom();
    // The same image point back under the pointer; again once the scroll
    // area has laid out its bars (one appearing narrows the other way).
    auto keepPoint = [this, imagePoint, inView] {
        // The point's new place in the canvas, less its place in the view, is the scroll position.
        // At zoom 1 with nothing scrolled and the image at 0, a pointer at 100 holds image point
        // 100; one step puts that at 125, so the bar goes to 25.
        const QPointF now = QPointF(imageRect().topLeft()) + imagePoint * zoom();
        scroll_->horizontalScrollBar()->setValue(int(std::lround(now.x() - inView.x())));
        scroll_->verticalScrollBar()->setValue(int(std::lround(now.y() - inView.y())));
    };
    keepPoint();
    // Runs from the event loop. With this as the context, the call is dropped if the view is
    // destroyed first; the lambda holds its points by value.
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

// Fitted, the scroll area keeps the canvas at its own size and no bars appear. Otherwise the
// canvas gets its size here, and the bars follow from it.
void TextureView::applyZoom() {
    scroll_->setWidgetResizable(zoom_ == 0);
    // At least the view's size: a small image stays centred in it.
    if (zoom_ != 0)
        canvas_->resize(static_cast<TextureCanvas*>(canvas_)->zoomedSize().expandedTo(
            scroll_->viewport()->size()));
    // A resize to the same size paints nothing, yet the pixels may have changed.
    canvas_->update();
}

// Checks the button as well, so a call from code keeps the row in step. The choice stays in force
// for later levels and textures.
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
void TextureView::setOriginal(const DdsImage* original) {
    // Cleared first, so a null or undecodable original ends the comparison: comparing() turns
    // false and the row hides.
    original_ = QImage();
    flip_ = false;
    if (original) {
        if (auto rgba = decodeToRgba(*original)) {
            QImage image(int(original->width), int(original->height), QImage::Format_RGBA8888);
            for (int y = 0; y < image.height(); ++y)
                std::copy_n(rgba->data() + std::size_t(y) * original->width * 4,
                            original->width * 4, image.scanLine(y));
            // An original of another size is shown at the texture's.
            const QSize size = levels_.empty()
                                   ? image.size()
                                   : QSize(int(levels_[0].width), int(levels_[0].height));
            // rebuild mixes the two pictures only when their sizes are equal. A 512 x 512 original
            // of a 256 x 256 texture is scaled down to 256 x 256 here.
            original_ = image.size() == size
                            ? image
                            : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    {
        const QSignalBlocker quiet(flipButton_);
        flipButton_->setChecked(false);
    }
    compareRow_->setVisible(comparing());
    rebuild();
}

// Without an original flip_ stays false, and a button that was just pressed is released again.
// flip_ is set before the button, whose signal is blocked so that the picture is rebuilt once.
void TextureView::flipToOriginal(bool on) {
    flip_ = on && comparing();
    {
        const QSignalBlocker quiet(flipButton_);
        flipButton_->setChecked(flip_);
    }
    rebuild();
}

// Starts again from decoded_ each time, because the channel and alpha steps overwrite pixels and
// could not be undone in shown_. A null image passes through, as its height of 0 skips the loops.
void TextureView::rebuild() {
    shown_ = decoded_.copy();
    // Level 0 beside its original: left of the line (or all of it, flipped)
    // the original's pixels, with a line between them.
    if (comparing() && level_ == 0 && original_.size() == shown_.size()) {
        // The number of columns taken from the original: a width of 256 with the slider at 50
        // gives 128, so columns 0 to 127 are the original's. Flipped, it is the full width.
        const int line = flip_ ? shown_.width() : shown_.width() * split_->value() / 100;
        for (int y = 0; y < shown_.height(); ++y)
            std::copy_n(original_.constScanLine(y), std::size_t(line) * 4, shown_.scanLine(y));
        // At either end of the slider one picture fills the view and there is nothing to divide;
        // line equal to the width would also write past the row.
        if (!flip_ && line > 0 && line < shown_.width())
            for (int y = 0; y < shown_.height(); ++y) {
                auto* p = shown_.scanLine(y) + std::size_t(line) * 4;
                // Opaque magenta, put in before the channel step and so changed by it: the line
                // turns white in the R, B and A views and black in G.
                p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
            }
    }
    for (int y = 0; y < shown_.height(); ++y) {
        auto* p = shown_.scanLine(y);
        for (int x = 0; x < shown_.width(); ++x, p += 4) {
            // Copies taken before the writes below; RGBA8888 keeps its bytes in this order on any
            // platform.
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
            // The alpha view has to be opaque, or its dark pixels would be see-through: an alpha
            // of 64 shows as solid grey 64. R, G and B still blend by the alpha when blending is
            // on.
            if (!alpha_ || channel_ == Channels::Alpha)
                p[3] = 255;
        }
    }
    // The new level may have another size, so the canvas is sized again as well as repainted.
    applyZoom();
}

}  // namespace vestrel
