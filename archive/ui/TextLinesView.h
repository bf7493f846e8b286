#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

namespace vestrel {

// Read-only text in a fixed-width font, laid out one line at a time as it
// comes on screen: a text of many megabytes opens as fast as it is decoded.
// A mouse drag selects, Ctrl+C copies; Find marks one match and brings it
// into view. Keys: the arrows, Page Up/Down, Home/End (start and end of the
// lines), Ctrl+Home/Ctrl+End (top and bottom).
class TextLinesView : public QAbstractScrollArea {
public:
    explicit TextLinesView(QWidget* parent = nullptr);

    // room: how long the text will grow by appendText, reserved at once.
    void setText(QString text, qsizetype room = 0);
    // More of the text, at its end; what is on screen stays where it is.
    void appendText(const QString& more);
    const QString& text() const { return text_; }
    void clear() { setText({}); }
    std::size_t lineCount() const { return starts_.size(); }
    std::size_t topLine() const;
    QString lineText(std::size_t line) const;

    // Looks for what (ignoring case) after the mark, or before it when
    // backwards, wrapping round; marks and shows it. False when it is nowhere.
    bool find(const QString& what, bool backwards);
    // Marks length characters of a line (0 the first) from its column and
    // shows them; false when the text has no such line.
    bool markLine(std::size_t line, std::size_t column, std::size_t length);
    // The marked (found or selected) range, as positions in text().
    qsizetype markStart() const { return markStart_; }
    qsizetype markLength() const { return markEnd_ - markStart_; }
    QString markedText() const { return text_.mid(markStart_, markEnd_ - markStart_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int lineHeight() const;
    qreal charWidth() const;  // fractional: a row of characters adds up exactly
    // A line's text with its tabs turned into spaces, and its end.
    QString shownLine(std::size_t line) const;
    qsizetype lineEnd(std::size_t line) const;
    std::size_t lineOf(qsizetype position) const;
    qsizetype positionAt(QPoint point) const;
    int columnOf(qsizetype position) const;
    void updateScrollBars();
    void findLines(qsizetype from);
    void showPosition(qsizetype position);

    QString text_;
    std::vector<qsizetype> starts_;  // where each line begins
    int widestLine_ = 0;             // in characters, tabs counted as 8
    int lastColumns_ = 0;            // the same for the last line so far
    qsizetype markStart_ = 0, markEnd_ = 0;
    qsizetype anchor_ = 0;  // where a mouse selection began
};

}  // namespace vestrel
