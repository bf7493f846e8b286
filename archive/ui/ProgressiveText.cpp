#include "archive/ui/ProgressiveText.h"

#include "archive/ui/TextLinesView.h"
#include "util/NameCodec.h"

namespace vestrel {

namespace {

// The first slice fills many screens; the later ones each take a few
// milliseconds, so the window answers keys and the pointer meanwhile.
constexpr std::size_t kFirstSlice = 256 * 1024;
constexpr std::size_t kSlice = 256 * 1024;

QStringDecoder::Encoding decoderFor(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le:
            return QStringDecoder::Utf16LE;
        case TextEncoding::Utf16Be:
            return QStringDecoder::Utf16BE;
        default:
            return QStringDecoder::Utf8;
    }
}

}  // namespace

ProgressiveText::ProgressiveText(TextLinesView& view, QObject* parent)
    : QObject(parent), view_(view) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { decodeNext(kSlice); });
}

void ProgressiveText::start(ByteSpan bytes, TextEncoding encoding) {
    stop();
    encoding_ = encoding;
    decoder_ = QStringDecoder(decoderFor(encoding));
    rest_ = bytes;
    first_ = true;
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

// The decoder keeps a character cut by the slice's end for the next slice;
// single-byte text has no such characters.
void ProgressiveText::decodeNext(std::size_t bytes) {
    const ByteSpan slice = rest_.subspan(0, std::min(bytes, rest_.size()));
    rest_ = rest_.subspan(slice.size());
    const auto* data = reinterpret_cast<const char*>(slice.data());
    QString text;
    if (encoding_ == TextEncoding::SingleByte) {
        // Single-byte text is in the game's code page, as its archive names are.
        text = QString::fromStdString(
            decodeName(std::string_view(data, slice.size()), kDefaultCodePage));
    } else {
        text = decoder_.decode(QByteArrayView(data, qsizetype(slice.size())));
    }
    if (first_ && encoding_ == TextEncoding::Utf8Bom && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    first_ = false;
    view_.appendText(text);
    if (done())
        timer_.stop();
}

}  // namespace vestrel
