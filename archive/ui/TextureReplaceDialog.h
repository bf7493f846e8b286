#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/ByteReader.h"

class QCheckBox;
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

    // The image converted again, and the question that goes with it.
    struct Conversion {
        std::string question;
        std::vector<std::uint8_t> dds;
    };
    // Offers "Normal map" above the buttons, ticked as normalMap says;
    // each change of it converts the image again through convert (nothing
    // when that fails, the tick going back) and shows the new conversion.
    void offerNormalMap(bool normalMap, std::function<std::optional<Conversion>(bool)> convert);

    // Shows the dialog modally, through the prompts; true for Yes.
    bool ask();

    TextureView& convertedView() const { return *converted_; }
    std::string figuresText(bool converted) const;

private:
    void showConverted(ByteSpan dds);

    TextureView* now_;
    TextureView* converted_;
    QLabel* nowFigures_;
    QLabel* convertedFigures_;
    QLabel* question_;
    QCheckBox* normalMap_ = nullptr;
};

}  // namespace vestrel
