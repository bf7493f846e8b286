/*
 * Draws a span of bytes as hex rows and keeps one marked range in it. The scroll bar's value is
 * the view's position: topRow() reads it, and scrollToRow() sets it. find() and goTo() both end in
 * mark(), and the next find() starts from the mark they leave. A mark of length zero means that
 * nothing is marked.
 */
#include "archive/ui/HexView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <functional>

#include "archive/EntryContent.h"

namespace vestrel {

// The scroll bar counts rows; a 100 MB file has 6.5 million, well inside its
// range (a file past 32 GB would not be reached to its end).
HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(mono);
    viewport()->setFont(mono);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    QFontMetrics metrics(mono);
    setMinimumWidth(metrics.horizontalAdvance(QString(80, 'x')) +
                    verticalScrollBar()->sizeHint().width() + 8);
}

void HexView::setBytes(ByteSpan bytes) {
    bytes_ = bytes;
    // The old mark refers to the old bytes; left in place, it would be painted over the new ones
    // and steer the next find().
    markOffset_ = 0;
    markLength_ = 0;
    verticalScrollBar()->setValue(0);
    updateScrollBar();
    viewport()->update();
}

std::size_t HexView::rowCount() const {
    // Rounds up so that a short last row counts: with 16 bytes a row, 33 bytes give 48 / 16 = 3
    // rows, and no bytes give none.
    return (bytes_.size() + kHexRowBytes - 1) / kHexRowBytes;
}

std::size_t HexView::topRow() const {
    return std::size_t(verticalScrollBar()->value());
}

std::string HexView::rowText(std::size_t row) const {
    const std::size_t offset = row * kHexRowBytes;
    if (offset >= bytes_.size())
        return {};
    return hexRow(bytes_.subspan(offset, std::min(kHexRowBytes, bytes_.size() - offset)), offset);
}

void HexView::scrollToRow(std::size_t row) {
    verticalScrollBar()->setValue(int(std::min<std::size_t>(row, INT32_MAX)));
}

void HexView::mark(std::uint64_t offset, std::size_t length) {
    markOffset_ = offset;
    markLength_ = length;
    const std::size_t row = std::size_t(offset / kHexRowBytes);
    const std::size_t rows = std::size_t(std::max(1, verticalScrollBar()->pageStep()));
    // A row already in view stays where it is. Otherwise it is put mid-page: with 20 rows a page,
    // row 100 puts row 90 on top, and row 5 puts row 0 there.
    if (row < topRow() || row >= topRow() + rows)
        scrollToRow(row > rows / 2 ? row - rows / 2 : 0);
    viewport()->update();
}

bool HexView::find(ByteSpan what, bool backwards) {
    if (what.empty() || what.size() > bytes_.size())
        return false;
    const auto* begin = bytes_.data();
    const auto* end = begin + bytes_.size();
    const std::boyer_moore_horspool_searcher forward(what.begin(), what.end());
    const std::uint8_t* at = end;
    if (!backwards) {
        // Starting one byte past the mark finds the next match, even one that overlaps it. With
        // nothing marked, the search includes the first byte.
        const std::uint64_t from = markLength_ ? markOffset_ + 1 : markOffset_;
        at = std::search(begin + std::min<std::uint64_t>(from, bytes_.size()), end, forward);
        if (at == end)
            at = std::search(begin, end, forward);
    } else {
        // The last match before the mark, else the last of all.
        auto lastIn = [&](const std::uint8_t* limit) {
            // find_end returns its limit when nothing matches; that is turned into end, the one
            // value for "not found" below.
            const std::uint8_t* found = std::find_end(begin, limit, what.begin(), what.end());
            return found == limit ? end : found;
        };
        // The limit admits only matches that start before the mark: for a mark at 20 and 3 bytes
        // to find, it is 22, so the last possible start is 19.
        if (markLength_)
            at = lastIn(begin +
                        std::min<std::uint64_t>(markOffset_ + what.size() - 1, bytes_.size()));
        if (at == end)
            at = lastIn(end);
    }
    if (at == end)
        return false;
    mark(std::uint64_t(at - begin), what.size());
    return true;
}

bool HexView::goTo(std::uint64_t offset) {
    if (offset >= bytes_.size())
        return false;
    mark(offset, 1);
    return true;
}

void HexView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home)
        return scrollToRow(0);
    if (event->key() == Qt::Key_End)
        return scrollToRow(rowCount());
    QAbstractScrollArea::keyPressEvent(event);
}

int HexView::rowHeight() const {
    return std::max(1, fontMetrics().height());
}

void HexView::updateScrollBar() {
    const int visible = std::max(1, viewport()->height() / rowHeight());
    const std::size_t rows = rowCount();
    // The highest top row still fills the page: 100 rows with 30 visible scroll from 0 to 70.
    // Fewer rows than fit leave nothing to scroll.
    const std::size_t last = rows > std::size_t(visible) ? rows - std::size_t(visible) : 0;
    verticalScrollBar()->setRange(0, int(std::min<std::size_t>(last, INT32_MAX)));
    verticalScrollBar()->setPageStep(visible);
}

void HexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void HexView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = rowHeight();
    const int ascent = fontMetrics().ascent();
    // The fractional width matters: a rounded one would add up to a visible shift of the highlight
    // in the far columns.
    const qreal width = std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(u'0'));
    const QColor highlight = palette().color(QPalette::Highlight);
    std::size_t row = topRow();
    for (int y = 0; y < viewport()->height() && row < rowCount(); y += height, ++row) {
        const std::string text = rowText(row);
        // The marked bytes of this row, behind their hex and their ASCII.
        const int hexStart = int(text.find("  ")) + 2;
        const int asciiStart = hexStart + 3 * int(kHexRowBytes) + 3;
        for (std::size_t i = 0; i < kHexRowBytes; ++i) {
            const std::uint64_t offset = row * kHexRowBytes + i;
            if (offset < markOffset_ || offset >= markOffset_ + markLength_)
                continue;
            // Each byte takes three columns, with one more for the gap before byte 8, so byte 9
            // starts 3 * 9 + 1 = 28 columns after hexStart.
            const int hexColumn = hexStart + 3 * int(i) + (i >= 8 ? 1 : 0);
            painter.fillRect(QRectF(4 + hexColumn * width, y, 2 * width, height), highlight);
            painter.fillRect(QRectF(4 + (asciiStart + int(i)) * width, y, width, height),
                             highlight);
        }
        // Drawn after the highlight, which would otherwise cover the text; both start from the
        // same margin of 4.
        painter.drawText(4, y + ascent, QString::fromStdString(text));
    }
}

}  // namespace vestrel
