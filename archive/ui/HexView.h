#pragma once

#include <QAbstractScrollArea>
#include <string>

#include "util/ByteReader.h"

namespace vestrel {

// Bytes as rows of offset, 16 bytes in hex and their ASCII. Rows are made
// only for what is on screen, straight from the given bytes (an archive's
// map), so a file of any size opens at once. Find and Go to offset mark
// bytes and bring them into view; Home and Ctrl+Home go to the first row,
// End and Ctrl+End to the last.
class HexView : public QAbstractScrollArea {
public:
    explicit HexView(QWidget* parent = nullptr);

    // The bytes must stay valid until the next setBytes.
    void setBytes(ByteSpan bytes);
    std::size_t rowCount() const;
    // The first row on screen, and the text of any row.
    std::size_t topRow() const;
    std::string rowText(std::size_t row) const;
    void scrollToRow(std::size_t row);

    // Looks for the bytes after the mark (before it when backwards),
    // wrapping round; marks and shows them. False when they are nowhere.
    bool find(ByteSpan what, bool backwards);
    // Marks the byte at offset and shows its row; false past the end.
    bool goTo(std::uint64_t offset);
    // Marks length bytes from offset and shows their row.
    void mark(std::uint64_t offset, std::size_t length);
    std::uint64_t markOffset() const { return markOffset_; }
    std::size_t markLength() const { return markLength_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowHeight() const;
    void updateScrollBar();

    ByteSpan bytes_;
    std::uint64_t markOffset_ = 0;
    std::size_t markLength_ = 0;
};

}  // namespace vestrel
