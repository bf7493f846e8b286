#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "archive/ArchiveSet.h"
#include "archive/EntryContent.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace vestrel {

class Dialog;
class HexView;
class TextureView;

// The window that shows one archive file (F3, or View in the tree's menu):
// a .dds as an image, text as text with its encoding named, a .tri as its
// figures with an Open button, anything else as hex. Bytes come straight
// from the archive's map; an entry cut short by a damaged archive shows what
// the archive holds and says so.
class EntryViewer : public QWidget {
public:
    // owner: the window whose prompts ("Save as PNG...") and messages it uses.
    explicit EntryViewer(Dialog* owner);
    ~EntryViewer() override;

    void showEntry(const ArchiveEntry& entry, std::int32_t index);
    // Forgets the bytes it shows (the archives are about to close) and hides.
    void clear();

    // Open on a model: the owner loads the entry of this index.
    std::function<void(std::int32_t index)> openModel;

    // What is shown, for the window's tests.
    ContentKind shownKind() const { return shownKind_; }
    std::string infoText() const;
    std::string noticeText() const;
    std::string shownText() const;
    TextureView& textureView() const { return *texture_; }
    HexView& hexView() const { return *hex_; }
    void pressOpen();
    void savePng();

private:
    void showImage(ByteSpan bytes);
    void showText(ByteSpan bytes);
    void showModel(ByteSpan bytes);
    void showHex(ByteSpan bytes);
    void setInfo(const std::string& text);

    Dialog* owner_;
    ArchiveEntry entry_;
    std::int32_t index_ = -1;
    ContentKind shownKind_ = ContentKind::Binary;
    QLabel* path_;
    QLabel* info_;
    QLabel* notice_;
    QStackedWidget* pages_;
    TextureView* texture_;
    QPlainTextEdit* text_;
    QWidget* modelPage_;
    QLabel* modelFigures_;
    HexView* hex_;
};

}  // namespace vestrel
