#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/EntryContent.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vestrel {

class Dialog;
class FindBar;
class GoToBar;
class HexView;
class ProgressiveText;
class SoundView;
class TextLinesView;
class TextureView;

// The window that shows one archive file (F3, or View in the tree's menu):
// a .dds as an image, text as text with its encoding named, a .tri as its
// figures with an Open button, a sound as its waveform with Play and Stop,
// anything else as hex. Bytes come straight
// from the archive's map; an entry cut short by a damaged archive shows what
// the archive holds and says so. Escape and Ctrl+W close it; Ctrl+F finds in
// text and bytes (F3 and Shift+F3 find again), Ctrl+G goes to an offset of
// the bytes.
class EntryViewer : public QWidget {
public:
    // owner: the window whose prompts ("Save as PNG...") and messages it uses.
    explicit EntryViewer(Dialog* owner);
    ~EntryViewer() override;

    // bringForward: raise and activate the window (F3); following the
    // tree's selection leaves the keyboard in the tree.
    void showEntry(const ArchiveEntry& entry, std::int32_t index, bool bringForward = true);
    // Marks a found place in what is shown and brings it into view: length
    // characters of a line (0 the first) from its column in text, length
    // bytes from offset in hex.
    void markLine(std::size_t line, std::size_t column, std::size_t length);
    void markBytes(std::uint64_t offset, std::size_t length);
    // Forgets the bytes it shows (the archives are about to close) and hides.
    void clear();

    // Open on a model: the owner loads the entry of this index.
    std::function<void(std::int32_t index)> openModel;
    // "Edit in image editor..." on the texture shown: the entry of this index.
    std::function<void(std::int32_t index)> editImage;
    // What the archive's original holds of the entry of this index, when it
    // differs from it: a texture is then compared with it.
    std::function<std::optional<std::vector<std::uint8_t>>(std::int32_t index)> originalOf;
    // What a command did, for the owner's status bar ("Saved ...png").
    std::function<void(const std::string& text)> reportOutcome;

    // What is shown, for the window's tests.
    ContentKind shownKind() const { return shownKind_; }
    std::string infoText() const;
    std::string noticeText() const;
    std::string shownText() const;
    TextureView& textureView() const { return *texture_; }
    HexView& hexView() const { return *hex_; }
    SoundView& soundView() const { return *sound_; }
    TextLinesView& textView() const { return *text_; }
    FindBar& findBar() const { return *findBar_; }
    GoToBar& goToBar() const { return *goToBar_; }
    std::int32_t shownIndex() const { return index_; }
    // False while a long text is still being put into the text view.
    bool textWhole() const;
    void pressOpen();
    void savePng();

private:
    void showImage(ByteSpan bytes);
    void showText(ByteSpan bytes);
    void showModel(ByteSpan bytes);
    void showSound(ByteSpan bytes);
    void showHex(ByteSpan bytes);
    void setInfo(const std::string& text);
    void addKeys();
    void openFind();
    void openGoTo();
    // Escape: a find or offset bar with the keyboard closes first.
    void escape();
    bool search(const QString& what, bool hex, bool backwards);

    Dialog* owner_;
    ArchiveEntry entry_;
    std::int32_t index_ = -1;
    ContentKind shownKind_ = ContentKind::Binary;
    QLabel* path_;
    QLabel* info_;
    QPushButton* editImage_;
    QLabel* notice_;
    QStackedWidget* pages_;
    TextureView* texture_;
    TextLinesView* text_;
    ProgressiveText* textLoad_;
    FindBar* findBar_;
    GoToBar* goToBar_;
    QWidget* modelPage_;
    QLabel* modelFigures_;
    HexView* hex_;
    SoundView* sound_;
};

}  // namespace vestrel
