#include "archive/ui/TextureReplaceDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Prompts.h"
#include "app/Translation.h"
#include "model/DdsImage.h"
#include "model/ui/TextureView.h"

namespace vestrel {

namespace {

constexpr int kViewSide = 256;

// A column: the title, the texture and its figures ("DXT1, 64 x 64 pixels,
// 7 mipmap levels"); the view's own "Save as PNG..." has no place here.
TextureView* textureColumn(QWidget* parent, QHBoxLayout* row, const char* title, ByteSpan dds,
                           QLabel*& figures) {
    auto* column = new QVBoxLayout;
    column->addWidget(
        new QLabel(QString::fromStdString(translate("TextureReplace", title)), parent));
    auto* view = new TextureView(parent);
    view->setMinimumSize(kViewSide, kViewSide);
    for (QPushButton* button : view->findChildren<QPushButton*>())
        if (button->text() == QCoreApplication::translate("TextureView", "Save as PNG..."))
            button->hide();
    const auto image = parseDds(dds);
    const bool shown = image && view->setImage(*image);
    figures = new QLabel(
        shown ? QString::fromStdString(view->infoText())
              : QCoreApplication::translate("TextureReplace", "Not shown: the texture is not read"),
        parent);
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
    now_ = textureColumn(this, row, QT_TRANSLATE_NOOP("TextureReplace", "In the archive now:"), now,
                         nowFigures_);
    converted_ = textureColumn(this, row,
                               QT_TRANSLATE_NOOP("TextureReplace", "The image, converted like it:"),
                               converted, convertedFigures_);
    layout->addLayout(row, 1);
    auto* text = new QLabel(QString::fromStdString(question), this);
    text->setObjectName("question");
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    layout->addWidget(buttons);
    QPushButton* no = buttons->button(QDialogButtonBox::No);
    no->setDefault(true);
    no->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TextureReplaceDialog::ask() {
    return runModalDialog(*this) == QDialog::Accepted;
}

std::string TextureReplaceDialog::figuresText(bool converted) const {
    return (converted ? convertedFigures_ : nowFigures_)->text().toStdString();
}

}  // namespace vestrel
