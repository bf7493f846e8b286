/*
 * Shows two textures side by side, each with its figures, and asks a yes-or-no question about
 * replacing one with the other. It changes no archive itself; the caller acts on the answer. With
 * the normal map box added, each switch asks the caller's function for a new conversion, and the
 * question and right-hand texture then change together.
 */
#include "archive/ui/TextureReplaceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/Prompts.h"
#include "model/DdsImage.h"
#include "model/ui/TextureView.h"

namespace vestrel {

namespace {

constexpr int kViewSide = 256;

// The figures under a texture ("DXT1, 64 x 64 pixels, 7 mipmap levels").
QString showTexture(TextureView* view, ByteSpan dds) {
    const auto image = parseDds(dds);
    // infoText() is asked only after setImage() has taken the image; bytes that fail either step
    // give the fallback line.
    const bool shown = image && view->setImage(*image);
    return shown ? QString::fromStdString(view->infoText())
                 : QStringLiteral("Not shown: the texture is not read");
}

// A column: the title, the texture and its figures; the view's own "Save
// as PNG..." has no place here.
TextureView* textureColumn(QWidget* parent, QHBoxLayout* row, const char* title, ByteSpan dds,
                           QLabel*& figures) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(title, parent));
    auto* view = new TextureView(parent);
    view->setMinimumSize(kViewSide, kViewSide);
    // The button is found by its label, so this text has to match the one TextureView uses.
    for (QPushButton* button : view->findChildren<QPushButton*>())
        if (button->text() == "Save as PNG...")
            button->hide();
    figures = new QLabel(showTexture(view, dds), parent);
    figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(view, 1);
    column->addWidget(figures);
    row->addLayout(column, 1);
    return view;
}

}  // namespace

TextureReplaceDialog::TextureReplaceDialog(QWidget* parent, const std::string& caption,
                                           const std::string& question, ByteSpan now,
                                           ByteSpan converted)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    now_ = textureColumn(this, row, "In the archive now:", now, nowFigures_);
    converted_ =
        textureColumn(this, row, "The image, converted like it:", converted, convertedFigures_);
    layout->addLayout(row, 1);
    question_ = new QLabel(QString::fromStdString(question), this);
    question_->setObjectName("question");
    question_->setWordWrap(true);
    question_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(question_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    layout->addWidget(buttons);
    QPushButton* no = buttons->button(QDialogButtonBox::No);
    // Enter answers No at first, so a replacement takes a deliberate Yes.
    no->setDefault(true);
    no->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TextureReplaceDialog::showConverted(ByteSpan dds) {
    convertedFigures_->setText(showTexture(converted_, dds));
}

// convert is copied into the connection, so it may be called for as long as the box exists; what
// it refers to must live as long. The box is set before connecting, so its first state starts no
// conversion. The cast relies on the constructor's QVBoxLayout.
void TextureReplaceDialog::offerNormalMap(bool normalMap,
                                          std::function<std::optional<Conversion>(bool)> convert) {
    normalMap_ = new QCheckBox("&Normal map: filter the mipmaps as vectors, not as colour", this);
    normalMap_->setChecked(normalMap);
    // Above the buttons, below the question.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(question_) + 1, normalMap_);
    connect(normalMap_, &QCheckBox::toggled, this, [this, convert](bool on) {
        const std::optional<Conversion> again = convert(on);
        if (!again) {
            // No new conversion: the box goes back to match the texture still shown. Without the
            // blocker, setting it back would emit toggled and call convert again.
            const QSignalBlocker quiet(normalMap_);
            normalMap_->setChecked(!on);
            return;
        }
        question_->setText(QString::fromStdString(again->question));
        showConverted(ByteSpan(again->dds));
    });
}

// Waits for the answer; only Yes gives true, while No or Escape gives false.
bool TextureReplaceDialog::ask() {
    return runModalDialog(*this) == QDialog::Accepted;
}

std::string TextureReplaceDialog::figuresText(bool converted) const {
    return (converted ? convertedFigures_ : nowFigures_)->text().toStdString();
}

}  // namespace vestrel
