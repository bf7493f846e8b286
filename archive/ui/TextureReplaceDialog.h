#pragma once

#include <QDialog>
#include <string>

#include "util/ByteReader.h"

class QLabel;

namespace vestrel {

class TextureView;

// The question of "Replace with image...": the texture the archive holds
// and the image converted like it side by side, each with its format, size
// and mipmap count, above the question and its Yes and No buttons. No is
// the default; Escape and the close box answer No.
class TextureReplaceDialog : public QDialog {
public:
    // now and converted are .dds files; they are decoded here and need not
    // outlive the constructor.
    TextureReplaceDialog(QWidget* parent, const std::string& caption, const std::string& question,
                         ByteSpan now, ByteSpan converted);

    // Shows the dialog modally, through the prompts; true for Yes.
    bool ask();

    TextureView& convertedView() const { return *converted_; }
    std::string figuresText(bool converted) const;

private:
    TextureView* now_;
    TextureView* converted_;
    QLabel* nowFigures_;
    QLabel* convertedFigures_;
};

}  // namespace vestrel
