#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QLabel;
class QLineEdit;

namespace vestrel {

// The viewer's find bar (Ctrl+F): a field, Previous and Next (Enter is Next,
// Shift+Enter Previous) and, over bytes, a Hex button that says the field
// holds bytes in hex ("4d 5a 90") rather than text. It says "Not found" when the search
// found nothing.
class FindBar : public QWidget {
public:
    explicit FindBar(QWidget* parent = nullptr);

    // With bytes the Hex button shows.
    void setForBytes(bool bytes);
    bool hexChosen() const;
    // Shows the bar and puts the keyboard in its field, its text selected.
    void open();
    void findNext(bool backwards);
    QLineEdit* field() const { return field_; }
    std::string stateText() const;

    // The owner's search: true when it found (and showed) a match.
    std::function<bool(const QString& what, bool hex, bool backwards)> search;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* field_;
    QPushButton* kind_;
    QLabel* state_;
};

// The hex view's Go to offset bar (Ctrl+G): decimal, or hex with 0x or a
// trailing h ("0x1f0", "1f0h").
class GoToBar : public QWidget {
public:
    explicit GoToBar(QWidget* parent = nullptr);

    void open();
    QLineEdit* field() const { return field_; }
    std::string stateText() const;

    // The owner moves there; false when the offset lies past the end.
    std::function<bool(std::uint64_t offset)> goTo;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void go();

    QLineEdit* field_;
    QLabel* state_;
};

// "4d 5a", "4D5A90", "0x4d 0x5a" as bytes; nothing for an odd count of hex
// digits or another character.
std::optional<std::vector<std::uint8_t>> parseHexBytes(const QString& text);
// "1234", "0x4d2", "4d2h"; nothing when it is no number.
std::optional<std::uint64_t> parseOffset(const QString& text);

}  // namespace vestrel
