#include "archive/ui/ProgressiveText.h"

#include "archive/ui/TextLinesView.h"

namespace vestrel {

namespace {

// The first slice fills many screens; the later ones each take a few
// milliseconds, so the window answers keys and the pointer meanwhile.
constexpr std::size_t kFirstSlice = 256 * 1024;
constexpr std::size_t kSlice = 256 * 1024;

}  // namespace

ProgressiveText::ProgressiveText(TextLinesView& view, QObject* parent)
    : QObject(parent), view_(view) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { decodeNext(kSlice); });
}

void ProgressiveText::start(ByteSpan bytes, TextEncoding encoding) {
    stop();
    decoder_ = TextDecoder(encoding);
    rest_ = bytes;
    // Room for the whole text at once: UTF-16 units never outnumber the bytes.
    view_.setText({}, qsizetype(bytes.size()));
    decodeNext(kFirstSlice);
    if (!done())
        timer_.start();
}

void ProgressiveText::finish() {
    if (!done())
        decodeNext(rest_.size());
}

void ProgressiveText::stop() {
    timer_.stop();
    rest_ = {};
}

// The decoder keeps a character cut by the slice's end for the next slice.
void ProgressiveText::decodeNext(std::size_t bytes) {
    const ByteSpan slice = rest_.subspan(0, std::min(bytes, rest_.size()));
    rest_ = rest_.subspan(slice.size());
    const QString text = QString::fromStdString(decoder_.decode(slice, rest_.empty()));
    view_.appendText(text);
    if (done())
        timer_.stop();
}

}  // namespace vestrel
