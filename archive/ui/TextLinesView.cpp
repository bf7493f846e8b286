/*
 * Shows a long text by keeping it whole in one string beside a list of where its lines begin, and
 * expanding only the lines on screen when it paints. The vertical bar's value is the top line and
 * the horizontal bar's the leftmost column, so scrolling needs no further state. Search, mouse and
 * keyboard all set one mark, a half-open range of UTF-16 positions in the text, which painting
 * turns into columns. A change to the text must be followed by finding its new lines and then
 * setting the scroll ranges.
 */
#include "archive/ui/TextLinesView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace vestrel {

namespace {

constexpr int kTabWidth = 8;
constexpr int kMargin = 4;

}  // namespace

TextLinesView::TextLinesView(QWidget* parent) : QAbstractScrollArea(parent) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Both get the font: sizes are measured with the widget's, while the painter draws with the
    // viewport's.
    setFont(mono);
    viewport()->setFont(mono);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    // Gives starts_ its first entry; lineOf() and positionAt() rely on its never being empty.
    setText({});
}

// One pass over the text finds the lines; nothing is laid out here.
void TextLinesView::setText(QString text, qsizetype room) {
    text_ = std::move(text);
    if (room > text_.size())
        text_.reserve(room);
    // Even an empty text has one line, beginning at 0.
    starts_.assign(1, 0);
    // Cleared before findLines(), which carries on from lastColumns_.
    widestLine_ = lastColumns_ = 0;
    findLines(0);
    markStart_ = markEnd_ = anchor_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void TextLinesView::appendText(const QString& more) {
    if (more.isEmpty())
        return;
    const qsizetype from = text_.size();
    text_ += more;
    findLines(from);
    updateScrollBars();
    viewport()->update();
}

// The lines that begin after from, and the widest line so far.
void TextLinesView::findLines(qsizetype from) {
    // Starting from the last line's count lets a line arrive in pieces: "ab" and then "cd\n" make
    // one line of 4 columns.
    int column = lastColumns_;
    const QChar* data = text_.constData();
    for (qsizetype i = from, n = text_.size(); i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\n') {
            widestLine_ = std::max(widestLine_, column);
            column = 0;
            // "a\nb" gives the starts 0 and 2; a text that ends in a newline gets an empty last
            // line.
            starts_.push_back(i + 1);
        } else {
            // A tab counts in full here, while shownLine() goes only to the next multiple of 8.
            // For "a\tb" that is 10 against 9, so the widest line may come out too wide but no tab
            // makes it too narrow.
            column += c == u'\t' ? kTabWidth : 1;
        }
    }
    lastColumns_ = column;
    widestLine_ = std::max(widestLine_, column);
}

std::size_t TextLinesView::topLine() const {
    return std::size_t(verticalScrollBar()->value());
}

qsizetype TextLinesView::lineEnd(std::size_t line) const {
    qsizetype end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
    if (end > starts_[line] && text_[end - 1] == u'\r')
        --end;
    return end;
}

QString TextLinesView::lineText(std::size_t line) const {
    if (line >= starts_.size())
        return {};
    return text_.mid(starts_[line], lineEnd(line) - starts_[line]);
}

QString TextLinesView::shownLine(std::size_t line) const {
    QString shown;
    int column = 0;
    for (QChar c : lineText(line)) {
        if (c == u'\t') {
            // From column 3 a tab takes 5 spaces, from column 8 it takes 8.
            const int spaces = kTabWidth - column % kTabWidth;
            shown.append(QString(spaces, u' '));
            column += spaces;
        } else {
            shown.append(c);
            ++column;
        }
    }
    return shown;
}

std::size_t TextLinesView::lineOf(qsizetype position) const {
    auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return std::size_t(after - starts_.begin()) - 1;
}

// Counts tabs as shownLine() does, so the result can index the expanded line.
int TextLinesView::columnOf(qsizetype position) const {
    const std::size_t line = lineOf(position);
    int column = 0;
    for (qsizetype i = starts_[line]; i < position && i < text_.size(); ++i)
        column += text_[i] == u'\t' ? kTabWidth - column % kTabWidth : 1;
    return column;
}

// A point above the text counts as the top line, one below it as the last. Half a character is
// added so that the nearer gap wins: with characters 8 wide and no scrolling, x = 13 gives column
// 1 and x = 17 gives column 2. A point inside a tab gives the position after it.
qsizetype TextLinesView::positionAt(QPoint point) const {
    const std::size_t line = std::min(
        starts_.size() - 1, topLine() + std::size_t(std::max(0, point.y()) / lineHeight()));
    const int wanted = std::max(0, int((point.x() - kMargin + charWidth() / 2) / charWidth()) +
                                       horizontalScrollBar()->value());
    int column = 0;
    qsizetype i = starts_[line];
    const qsizetype end = lineEnd(line);
    for (; i < end && column < wanted; ++i)
        column += text_[i] == u'\t' ? kTabWidth - column % kTabWidth : 1;
    return i;
}

// At least 1, as the callers divide by it; charWidth() does the same.
int TextLinesView::lineHeight() const {
    return std::max(1, fontMetrics().height());
}

qreal TextLinesView::charWidth() const {
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(u'x'));
}

// The horizontal bar counts characters, the vertical one lines.
void TextLinesView::updateScrollBars() {
    const int rows = std::max(1, viewport()->height() / lineHeight());
    const std::size_t lines = starts_.size();
    // The last line stops at the bottom edge: 100 lines in 30 rows scroll to 70. The test comes
    // before the subtraction because the counts are unsigned, and the cap is there because the bar
    // holds an int.
    verticalScrollBar()->setRange(
        0, int(std::min<std::size_t>(lines > std::size_t(rows) ? lines - rows : 0, INT32_MAX)));
    verticalScrollBar()->setPageStep(rows);
    const int columns = std::max(1, int((viewport()->width() - 2 * kMargin) / charWidth()));
    // One spare column is left at the right: 120 characters in 80 columns scroll to 41.
    horizontalScrollBar()->setRange(0, std::max(0, widestLine_ - columns + 1));
    horizontalScrollBar()->setPageStep(columns);
}

void TextLinesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TextLinesView::showPosition(qsizetype position) {
    const std::size_t line = lineOf(position);
    const int rows = verticalScrollBar()->pageStep();
    if (line < topLine() || line >= topLine() + std::size_t(rows))
        verticalScrollBar()->setValue(int(line > std::size_t(rows / 2) ? line - rows / 2 : 0));
    const int column = columnOf(position);
    const int left = horizontalScrollBar()->value();
    const int columns = horizontalScrollBar()->pageStep();
    if (column < left || column >= left + columns - 1)
        horizontalScrollBar()->setValue(std::max(0, column - columns / 2));
    viewport()->update();
}

bool TextLinesView::find(const QString& what, bool backwards) {
    if (what.isEmpty() || text_.isEmpty())
        return false;
    qsizetype at;
    if (backwards) {
        // A match must begin before the mark; with none there, the search starts again from the
        // end.
        at = markStart_ > 0 ? text_.lastIndexOf(what, markStart_ - 1, Qt::CaseInsensitive) : -1;
        if (at < 0)
            at = text_.lastIndexOf(what, -1, Qt::CaseInsensitive);
    } else {
        // One past the mark's start rather than its end, so overlapping matches are found: "aa" in
        // "aaa" at 0 and then at 1. With nothing marked, a match right at the position counts.
        const qsizetype from = markEnd_ > markStart_ ? markStart_ + 1 : markStart_;
        at = text_.indexOf(what, from, Qt::CaseInsensitive);
        if (at < 0)
            at = text_.indexOf(what, 0, Qt::CaseInsensitive);
    }
    if (at < 0)
        return false;
    markStart_ = anchor_ = at;
    markEnd_ = at + what.size();
    showPosition(at);
    return true;
}

// Columns count characters, so a character outside the BMP (two UTF-16
// units) counts once.
bool TextLinesView::markLine(std::size_t line, std::size_t column, std::size_t length) {
    if (line >= starts_.size())
        return false;
    const qsizetype end = lineEnd(line);
    // Stops at the line's end, so a column or length that is too large gives a shorter or empty
    // mark and never reaches the next line.
    auto advance = [&](qsizetype at, std::size_t characters) {
        for (; characters > 0 && at < end; --characters)
            at += text_[at].isHighSurrogate() && at + 1 < end ? 2 : 1;
        return at;
    };
    markStart_ = anchor_ = advance(starts_[line], column);
    markEnd_ = advance(markStart_, length);
    showPosition(markStart_);
    return true;
}

void TextLinesView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = lineHeight();
    const qreal width = charWidth();
    const int ascent = fontMetrics().ascent();
    const int left = horizontalScrollBar()->value();
    // Two more than fit, to cover the character cut by the right edge.
    const int columns = int(viewport()->width() / width) + 2;
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    const QColor plain = palette().color(QPalette::Text);
    std::size_t line = topLine();
    for (int y = 0; y < viewport()->height() && line < starts_.size(); y += height, ++line) {
        const QString shown = shownLine(line).mid(left, columns);
        painter.setPen(plain);
        painter.drawText(kMargin, y + ascent, shown);
        // The marked part of this line, drawn again over its highlight.
        const qsizetype from = std::max(markStart_, starts_[line]);
        const qsizetype to = std::min(markEnd_, lineEnd(line));
        if (from >= to)
            continue;
        // Columns from the left edge, so they index shown, which was cut there too. With left at
        // 10, a mark over columns 8 to 14 gives 0 to 4.
        const int c0 = std::max(columnOf(from) - left, 0);
        const int c1 = std::min(columnOf(to) - left, columns);
        if (c0 >= c1)
            continue;
        const QRectF box(kMargin + c0 * width, y, (c1 - c0) * width, height);
        painter.fillRect(box, highlight);
        painter.setPen(highlightText);
        painter.drawText(QPointF(box.left(), y + ascent), shown.mid(c0, c1 - c0));
    }
}

void TextLinesView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->matches(QKeySequence::Copy)) {
        // With nothing marked the clipboard keeps what it has.
        if (markEnd_ > markStart_)
            QApplication::clipboard()->setText(markedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        markStart_ = anchor_ = 0;
        markEnd_ = text_.size();
        viewport()->update();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Home:
            (ctrl ? v : h)->setValue(0);
            return;
        case Qt::Key_End:
            (ctrl ? v : h)->setValue((ctrl ? v : h)->maximum());
            return;
        case Qt::Key_Left:
            h->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Right:
            h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(event);  // up, down and the page keys
}

void TextLinesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // The mark becomes empty at the point pressed, and anchor_ stays there for the drag.
    anchor_ = markStart_ = markEnd_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void TextLinesView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const qsizetype at = positionAt(event->position().toPoint());
    // Ordering the two ends lets a drag go backwards: from 10 to 4 marks 4 to 10, and markLength()
    // is not negative.
    markStart_ = std::min(anchor_, at);
    markEnd_ = std::max(anchor_, at);
    viewport()->update();
}

}  // namespace vestrel
