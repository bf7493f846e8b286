#pragma once

#include <QAbstractScrollArea>
#include <string>

#include "util/ByteReader.h"

namespace vestrel {

// Bytes as rows of offset, 16 bytes in hex and their ASCII. Rows are made
// only for what is on screen, straight from the given bytes (an archive's
// map), so a file of any size opens at once.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight() const;
    void updateScrollBar();

    ByteSpan bytes_;
};

}  // namespace vestrel
