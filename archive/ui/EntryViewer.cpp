/*
 * Shows the bytes of one archive entry in a window of its own, on the page that suits their kind.
 * showEntry() keeps a copy of the entry, reads its bytes and hands them to one of the show
 * functions, which fills its page, writes the info line and sets shownKind_. An image, model or
 * sound that cannot be decoded goes to showHex() instead. Searching, going to an offset and
 * marking all depend on shownKind_, and do nothing for kinds they do not fit. Text is decoded bit
 * by bit, so search() and markLine() first have textLoad_ finish. Closing only hides the window,
 * and clear() empties it.
 */
#include "archive/ui/EntryViewer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "app/Translation.h"
#include "archive/ui/FindBar.h"
#include "archive/ui/HexView.h"
#include "archive/ui/ProgressiveText.h"
#include "archive/ui/SoundView.h"
#include "archive/ui/TextLinesView.h"
#include "image/PngEncoder.h"
#include "model/DdsImage.h"
#include "model/TriModel.h"
#include "model/ui/DdsLevels.h"
#include "model/ui/TextureView.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// Larger text is shown in part; the hex view of another type shows all.
constexpr std::size_t kMostText = 8 * 1024 * 1024;

// 1023 gives "1023 bytes" and 1536 gives "1.50 KB (1536 bytes)". The byte count also goes to
// translate() to choose the plural form, since "bytes" is the word that changes with it.
std::string sizeText(std::uint64_t bytes) {
    const std::string count = std::to_string(bytes);
    if (bytes < 1024)
        return withArgs(translate("EntryViewer", "%1 bytes", nullptr, pluralCount(bytes)), {count});
    return withArgs(translate("EntryViewer", "%1 KB (%2 bytes)", nullptr, pluralCount(bytes)),
                    {formatC("%.2f", double(bytes) / 1024.0), count});
}

}  // namespace

// With an owner this is a child of the owner's window and is deleted with it, yet Qt::Window makes
// it a window of its own.
EntryViewer::EntryViewer(Dialog* owner)
    : QWidget(owner ? owner->window() : nullptr, Qt::Window), owner_(owner) {
    // The pages and bars are built once, here, and filled again by each showEntry(), so closing
    // must not delete the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    path_ = new QLabel(this);
    // Paths come from the archive. Left to itself a QLabel guesses the format, and a name that
    // looks like markup would be drawn as rich text.
    path_->setTextFormat(Qt::PlainText);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = path_->font();
    bold.setBold(true);
    path_->setFont(bold);
    info_ = new QLabel(this);
    info_->setTextFormat(Qt::PlainText);
    notice_ = new QLabel(this);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setStyleSheet("QLabel { background: #fff2c0; color: #5a3c00; padding: 4px; }");
    notice_->hide();
    // A texture can go out to an image editor from here, each save put back.
    editImage_ = new QPushButton(
        QString::fromStdString(translate("EntryViewer", "Edit in image editor...")), this);
    editImage_->setAutoDefault(false);
    editImage_->setToolTip(QString::fromStdString(
        translate("EntryViewer",
                  "Opens the texture as PNG in an image editor; every save goes "
                  "back into the archive")));
    editImage_->hide();
    // The callback is looked up at each click, so it may be set after the window is built. After
    // clear() index_ is -1 and a click does nothing.
    connect(editImage_, &QPushButton::clicked, this, [this] {
        if (editImage && index_ >= 0)
            editImage(index_);
    });
    auto* infoRow = new QHBoxLayout;
    infoRow->addWidget(info_, 1);
    infoRow->addWidget(editImage_);
    layout->addWidget(path_);
    layout->addLayout(infoRow);
    layout->addWidget(notice_);

    pages_ = new QStackedWidget(this);
    texture_ = new TextureView(pages_);
    texture_->saveAsPng = [this] { savePng(); };
    text_ = new TextLinesView(pages_);
    textLoad_ = new ProgressiveText(*text_, this);
    modelPage_ = new QWidget(pages_);
    auto* modelLayout = new QVBoxLayout(modelPage_);
    modelFigures_ = new QLabel(modelPage_);
    modelFigures_->setTextFormat(Qt::PlainText);
    modelFigures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* open =
        new QPushButton(QString::fromStdString(translate("EntryViewer", "Open")), modelPage_);
    open->setAutoDefault(false);
    QObject::connect(open, &QPushButton::clicked, this, [this] { pressOpen(); });
    modelLayout->addWidget(modelFigures_);
    modelLayout->addWidget(open, 0, Qt::AlignLeft);
    modelLayout->addStretch();
    hex_ = new HexView(pages_);
    sound_ = new SoundView(pages_);
    // Pages are later chosen by widget, not by number, so their order here does not matter.
    for (QWidget* page : {static_cast<QWidget*>(texture_), static_cast<QWidget*>(text_), modelPage_,
                          static_cast<QWidget*>(hex_), static_cast<QWidget*>(sound_)})
        pages_->addWidget(page);
    layout->addWidget(pages_, 1);
    findBar_ = new FindBar(this);
    findBar_->search = [this](const QString& what, bool hex, bool backwards) {
        return search(what, hex, backwards);
    };
    goToBar_ = new GoToBar(this);
    goToBar_->goTo = [this](std::uint64_t offset) { return hex_->goTo(offset); };
    layout->addWidget(findBar_);
    layout->addWidget(goToBar_);
    addKeys();
}

// The keys belong to this window alone: Ctrl+W here is not the main
// window's wireframe, nor F3 its View.
void EntryViewer::addKeys() {
    auto key = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Escape), [this] { escape(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { openGoTo(); });
    key(QKeySequence(Qt::Key_F3), [this] { findBar_->findNext(false); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findBar_->findNext(true); });
}

// Find works on text and on bytes only. The bar is set for the kind before it opens, and the other
// bar is hidden, so that one bar shows at a time; openGoTo() does the same the other way round.
void EntryViewer::openFind() {
    if (shownKind_ != ContentKind::Text && shownKind_ != ContentKind::Binary)
        return;
    goToBar_->hide();
    findBar_->setForBytes(shownKind_ == ContentKind::Binary);
    findBar_->open();
}

void EntryViewer::openGoTo() {
    if (shownKind_ != ContentKind::Binary)
        return;
    findBar_->hide();
    goToBar_->open();
}

// Escape closes a bar only when the keyboard focus is inside it; with the focus on the page it
// closes the window, even if a bar is open.
void EntryViewer::escape() {
    for (QWidget* bar : {static_cast<QWidget*>(findBar_), static_cast<QWidget*>(goToBar_)}) {
        if (bar->isVisible() && bar->isAncestorOf(QApplication::focusWidget())) {
            bar->hide();
            // Hands the keyboard to the page shown, so that the next Escape closes the window.
            pages_->currentWidget()->setFocus();
            return;
        }
    }
    close();
}

// Text is found ignoring case; bytes as the hex digits say, or as the
// text's UTF-8 bytes.
bool EntryViewer::search(const QString& what, bool hex, bool backwards) {
    if (shownKind_ == ContentKind::Text) {
        // A match may lie in lines not decoded yet, above all when searching backwards from the
        // end.
        textLoad_->finish();
        return text_->find(what, backwards);
    }
    if (shownKind_ != ContentKind::Binary)
        return false;
    std::vector<std::uint8_t> bytes;
    if (hex) {
        // Digits that cannot be read as bytes give the same answer as bytes not found.
        auto parsed = parseHexBytes(what);
        if (!parsed)
            return false;
        bytes = std::move(*parsed);
    } else {
        const QByteArray utf8 = what.toUtf8();
        bytes.assign(utf8.begin(), utf8.end());
    }
    return hex_->find(ByteSpan(bytes.data(), bytes.size()), backwards);
}

EntryViewer::~EntryViewer() = default;

// The text loader is stopped first, so that it does not go on with the entry shown before. The
// entry is copied because savePng() and the size texts read it later, when the caller's may be
// gone.
void EntryViewer::showEntry(const ArchiveEntry& entry, std::int32_t index, bool bringForward) {
    // Hidden for every kind; showImage() brings it back once an image has been read.
    editImage_->hide();
    textLoad_->stop();
    entry_ = entry;
    index_ = index;
    bool complete = true;
    const ByteSpan bytes = ArchiveSet::entryBytes(entry, &complete);
    // Archive paths are UTF-8 from the moment they are read.
    setWindowTitle(
        QString::fromStdString(withArgs(translate("EntryViewer", "%1 - View"), {entry.path})));
    path_->setText(QString::fromStdString(entry.path));
    // A shortened entry is still shown by its kind. With 5000 bytes promised and 3000 held, the
    // notice names both and the page gets the 3000.
    notice_->setVisible(!complete);
    if (!complete)
        notice_->setText(QString::fromStdString(
            withArgs(translate("EntryViewer",
                               "Cut short: the archive holds only %1 of this file's %2 bytes. "
                               "Shown is what it holds.",
                               nullptr, pluralCount(entry.size)),
                     {std::to_string(bytes.size()), std::to_string(entry.size)})));
    sound_->clear();  // stops what was playing
    // The kind found here is only the first try: a texture that cannot be read ends as Binary. The
    // lines after the switch therefore ask shownKind_.
    switch (contentKindOf(entry.path, bytes)) {
        case ContentKind::Image:
            showImage(bytes);
            break;
        case ContentKind::Text:
            showText(bytes);
            break;
        case ContentKind::Model:
            showModel(bytes);
            break;
        case ContentKind::Sound:
            showSound(bytes);
            break;
        case ContentKind::Binary:
            showHex(bytes);
            break;
    }
    // An open bar stays while it fits what is shown.
    const bool textOrBytes = shownKind_ == ContentKind::Text || shownKind_ == ContentKind::Binary;
    findBar_->setForBytes(shownKind_ == ContentKind::Binary);
    // This can close a bar but never open one. isHidden() is asked rather than isVisible(), which
    // is false for every child while the window itself is closed and would lose a bar left open.
    findBar_->setHidden(findBar_->isHidden() || !textOrBytes);
    goToBar_->setHidden(goToBar_->isHidden() || shownKind_ != ContentKind::Binary);
    show();
    // Without bringForward a window already open gets its new content but is neither raised nor
    // activated.
    if (bringForward) {
        raise();
        activateWindow();
    }
}

void EntryViewer::markLine(std::size_t line, std::size_t column, std::size_t length) {
    if (shownKind_ == ContentKind::Text) {
        textLoad_->finish();  // the line may lie past what is decoded yet
        text_->markLine(line, column, length);
    }
}

void EntryViewer::markBytes(std::uint64_t offset, std::size_t length) {
    // The bound is counted in whole rows; an offset past the last row is ignored.
    if (shownKind_ == ContentKind::Binary && offset < hex_->rowCount() * kHexRowBytes)
        hex_->mark(offset, length);
}

// The loader stops before the text is emptied, so that it adds no more lines to it. With index_ at
// -1, savePng(), pressOpen() and the edit button do nothing.
void EntryViewer::clear() {
    textLoad_->stop();
    hex_->setBytes({});
    text_->clear();
    texture_->setLevels({});
    sound_->clear();
    entry_ = {};
    index_ = -1;
    hide();
}

void EntryViewer::setInfo(const std::string& text) {
    info_->setText(QString::fromStdString(text));
}

void EntryViewer::showImage(ByteSpan bytes) {
    auto image = parseDds(bytes);
    // Both steps can fail, the parsing and the view's taking of the image. The levels left from an
    // earlier texture are dropped then, and the bytes are shown.
    if (!image || !texture_->setImage(*image)) {
        texture_->setLevels({});
        showHex(bytes);
        // Comes after showHex(), which writes an info line of its own that this one replaces.
        // showModel() and showSound() keep the same order.
        setInfo(withArgs(
            translate("EntryViewer", "Not an image this program reads; %1, shown as bytes"),
            {sizeText(entry_.size)}));
        return;
    }
    texture_->setLevels(ddsLevels(bytes, *image));
    // A texture that differs from its archive's original is shown beside it.
    const auto original = originalOf ? originalOf(index_) : std::nullopt;
    // With no callback, no original or one that cannot be parsed, setOriginal() gets null. It has
    // to be called before the info line is built, since that asks comparing().
    const auto originalImage = original ? parseDds(ByteSpan(*original)) : std::optional<DdsImage>();
    texture_->setOriginal(originalImage ? &*originalImage : nullptr);
    shownKind_ = ContentKind::Image;
    editImage_->setVisible(bool(editImage));
    setInfo(withArgs(translate("EntryViewer", "DDS image, %1: %2"),
                     {sizeText(entry_.size), texture_->infoText()}) +
            (texture_->comparing()
                 ? translate("EntryViewer",
                             "; it differs from its original: the slider compares them, O "
                             "shows the original")
                 : std::string()));
    pages_->setCurrentWidget(texture_);
}

void EntryViewer::showText(ByteSpan bytes) {
    // The cut is made in bytes: of a file of 10485760 bytes the first 8388608 are shown, and the
    // info line says so. A shorter text is shown whole, the smaller number keeping subspan()
    // within its range.
    const ByteSpan shown = bytes.subspan(0, std::min(bytes.size(), kMostText));
    // Read as the whole file reads, as "Find in files" and grep read it, so
    // that a match's line and column are where they said.
    const TextEncoding encoding = textEncodingOf(bytes);
    textLoad_->start(shown, encoding);  // the first lines now, the rest as the window idles
    shownKind_ = ContentKind::Text;
    std::string info = withArgs(translate("EntryViewer", "Text, %1, %2"),
                                {std::string(encodingName(encoding)), sizeText(entry_.size)});
    if (shown.size() < bytes.size())
        info += withArgs(translate("EntryViewer", "; the first %1 bytes are shown", nullptr,
                                   pluralCount(shown.size())),
                         {std::to_string(shown.size())});
    setInfo(info);
    pages_->setCurrentWidget(text_);
}

void EntryViewer::showModel(ByteSpan bytes) {
    TriModel model;
    if (!model.loadFromStream(bytes)) {
        showHex(bytes);
        setInfo(
            withArgs(translate("EntryViewer", "Not a model this program reads; %1, shown as bytes"),
                     {sizeText(entry_.size)}));
        return;
    }
    const TriHeader& h = model.header;
    const std::size_t triangles = model.triangleTotal;
    // The plural form follows the vertex size because that is the number standing before "bytes".
    // A model without surfaces shows 0 as the type of the first.
    modelFigures_->setText(QString::fromStdString(withArgs(
        translate("EntryViewer",
                  "Version: %1\nVertices: %2 of %3 bytes\nSurfaces: %4 (type of the "
                  "first: %5)\nTriangles: %6\nBox: %7 to %8",
                  nullptr, pluralCount(h.vertexSize)),
        {formatC("%i.%i", int(h.versionMajor), int(h.versionMinor)), std::to_string(h.vertexCount),
         std::to_string(h.vertexSize), std::to_string(h.surfaceCount),
         std::to_string(model.surfaces.empty() ? 0u : model.surfaces[0].primitiveType),
         std::to_string(triangles),
         formatC("{%1.2f; %1.2f; %1.2f}", double(h.boundsMin[0]), double(h.boundsMin[1]),
                 double(h.boundsMin[2])),
         formatC("{%1.2f; %1.2f; %1.2f}", double(h.boundsMax[0]), double(h.boundsMax[1]),
                 double(h.boundsMax[2]))})));
    shownKind_ = ContentKind::Model;
    setInfo(withArgs(translate("EntryViewer", "Tri model, %1"), {sizeText(entry_.size)}));
    pages_->setCurrentWidget(modelPage_);
}

void EntryViewer::showSound(ByteSpan bytes) {
    Sound sound;
    // Decoded into a local first, so that sound_ gets nothing when this fails; the reason goes
    // into the info line.
    if (Status s = decodeSound(bytes, sound); !s) {
        showHex(bytes);
        setInfo(withArgs(
            translate("EntryViewer", "Not a sound this program plays (%1); %2, shown as bytes"),
            {s.message(), sizeText(entry_.size)}));
        return;
    }
    // Must come before setSound(), which is given the sound by move: soundSummary() could not read
    // it afterwards.
    setInfo(withArgs(translate("EntryViewer", "Sound: %1; %2"),
                     {soundSummary(sound), sizeText(entry_.size)}));
    sound_->setSound(std::move(sound));
    shownKind_ = ContentKind::Sound;
    pages_->setCurrentWidget(sound_);
}

void EntryViewer::showHex(ByteSpan bytes) {
    hex_->setBytes(bytes);
    shownKind_ = ContentKind::Binary;
    setInfo(withArgs(translate("EntryViewer", "Binary, %1"), {sizeText(entry_.size)}));
    pages_->setCurrentWidget(hex_);
}

std::string EntryViewer::infoText() const {
    return info_->text().toStdString();
}

// isVisibleTo() asks whether the notice would show if this window did, so the answer holds while
// the window is closed too.
std::string EntryViewer::noticeText() const {
    return notice_->isVisibleTo(this) ? notice_->text().toStdString() : std::string();
}

// Whole means all that textLoad_ was given, which is at most kMostText bytes: a longer file can be
// done here and still be shown in part.
bool EntryViewer::textWhole() const {
    return textLoad_->done();
}

// While textWhole() is false this may hold only the lines decoded so far.
std::string EntryViewer::shownText() const {
    return text_->text().toStdString();
}

void EntryViewer::pressOpen() {
    if (openModel && index_ >= 0)
        openModel(index_);
}

void EntryViewer::savePng() {
    if (index_ < 0)
        return;
    FileDialogRequest request;
    request.save = true;
    request.filters = {{translate("EntryViewer", "PNG files (*.png)"), "*.png"}};
    request.defaultSuffix = "png";
    const std::string title = entry_.path.substr(entry_.path.rfind('/') + 1);  // npos + 1 == 0
    // "textures/rock.dds" is offered as "rock.png". A name without a dot is kept whole, since
    // substr() then takes everything, and gets ".png" added.
    request.fileName = title.substr(0, title.rfind('.')) + ".png";
    auto chosen = pickFile(owner_, request, PlaceKind::Images);
    if (!chosen)
        return;
    // A name typed without an extension gets ".png" (also where the
    // system's dialog leaves that to the program).
    if (chosen->fileTitle.find('.') == std::string::npos) {
        // "rock" becomes "rock.png", while "rock.v2" has a dot and stays. The title is tested and
        // not the path, whose folders may have dots in their names.
        chosen->path += ".png";
        chosen->fileTitle += ".png";
    }
    std::vector<std::uint8_t> png;
    // Converted before the file is opened: opening empties a file already there, which must not
    // happen for a texture that cannot be converted.
    Status status = convertDdsToPng(ArchiveSet::entryBytes(entry_), png);
    if (status) {
        std::ofstream out(chosen->path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // Closed before the test, since the last bytes may be written only now and a full disk
        // would show up here. A file that could not be opened fails the same test.
        out.close();
        if (!out)
            status = Status::failure("cannot write " + chosen->path);
    }
    if (!status)
        messageBox(owner_, translate("EntryViewer", "Not saved: ") + status.message(),
                   translate("Caption", "Error"), MessageIcon::Error);
    else if (reportOutcome)
        reportOutcome(withArgs(translate("EntryViewer", "Saved %1"), {chosen->path}));
}

}  // namespace vestrel
