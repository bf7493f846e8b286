#include "archive/ui/HexView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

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
    verticalScrollBar()->setValue(0);
    updateScrollBar();
    viewport()->update();
}

std::size_t HexView::rowCount() const {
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

int HexView::rowHeight() const {
    return std::max(1, fontMetrics().height());
}

void HexView::updateScrollBar() {
    const int visible = std::max(1, viewport()->height() / rowHeight());
    const std::size_t rows = rowCount();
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
    std::size_t row = topRow();
    for (int y = 0; y < viewport()->height() && row < rowCount(); y += height, ++row)
        painter.drawText(4, y + ascent, QString::fromStdString(rowText(row)));
}

}  // namespace vestrel
