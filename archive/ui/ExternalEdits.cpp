/*
 * Writes an archive entry to a work file, opens it in a program and puts later saves of that file
 * back into the archive. start makes the file and its record in edits_; after that the watcher's
 * signals restart settle_, whose timeout runs look, which compares times and sizes and hands a
 * changed file on to take and putBack. taking_ and changing_ hold look back while a save is going
 * in or the archives are changing. Records are matched by archive and path, since no entry index
 * is kept between calls.
 */
#include "archive/ui/ExternalEdits.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/Settings.h"
#include "app/Translation.h"
#include "change/ArchiveEdit.h"
#include "image/PngEncoder.h"
#include "image/TextureImport.h"
#include "model/TextureSlots.h"
#include "util/Platform.h"
#include "util/WholeFile.h"

namespace vestrel {

namespace {

// An editor saves in steps (truncate, write; or write a new file and rename
// it over the old one): the file is looked at once they have settled.
constexpr int kSettleMs = 300;

// The result is read after close, because the last buffered bytes are written out only there: a
// disk that fills up at that point still gives false. A file that could not be opened gives false
// as well.
bool writeBytes(const std::string& path, ByteSpan bytes) {
    std::ofstream out(platform::fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

// The entry of this archive and path in the archives open now (-1: none).
std::int32_t entryOf(const ArchiveSet& archives, const std::string& archive,
                     const std::string& path) {
    const auto& entries = archives.entries();
    // A linear search in which the first match wins. The stream is tested before its path is asked
    // for, so an entry without one is passed over.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == path && entries[i].stream && entries[i].stream->path() == archive)
            return std::int32_t(i);
    return -1;
}

// A save converted like the texture it replaces, resized to fit or not.
ConvertChoices sizeChoice(bool resize) {
    ConvertChoices choices;
    choices.resize = resize;
    return choices;
}

}  // namespace

ExternalEdits::ExternalEdits(Dialog& dialog, GameSession& session, Report reportOutcome)
    : QObject(dialog.window()),
      ArchiveReader(session),
      dialog_(dialog),
      reportOutcome_(std::move(reportOutcome)) {
    // Single shot, and started again by each signal, so a burst counts once: signals at 0 and 200
    // ms lead to one look at 500 ms.
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { look(); });
    // The path a signal names is dropped, as look goes through all the edits anyway.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

ExternalEdits::~ExternalEdits() = default;

// The hash keeps apart two game folders with the same last name: each gets its own 12 hex digits,
// taken from the whole path. The readable name is there for the user; a path that ends in a slash
// has no file name and becomes "game".
std::string ExternalEdits::workFolder(const std::string& gameFolder) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QByteArray id =
        QCryptographicHash::hash(QByteArray::fromStdString(gameFolder), QCryptographicHash::Sha256)
            .toHex()
            .left(12);
    const QString name = QFileInfo(QString::fromStdString(gameFolder)).fileName();
    return (cache + "/vestrel/edits/" + (name.isEmpty() ? QString("game") : name) + "-" +
            QString::fromLatin1(id))
        .toStdString();
}

std::string ExternalEdits::editorProgram(Kind kind) {
    // Read from the settings at each call, so a program chosen meanwhile is used the next time a
    // file is opened.
    return openSettings()
        ->value(kind == Kind::Image ? "Edit/imageEditor" : "Edit/textEditor")
        .toString()
        .toStdString();
}

std::vector<std::pair<std::string, std::string>> ExternalEdits::edited() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const Edit& edit : edits_) files.push_back({edit.path, edit.file});
    return files;
}

void ExternalEdits::start(std::int32_t index, Kind kind) {
    const ArchiveSet& archives = session_.archives();
    if (index < 0 || std::size_t(index) >= archives.entries().size())
        return;
    const ArchiveEntry& entry = archives.entries()[std::size_t(index)];
    const std::string archive = entry.stream->path();
    // The work file keeps the entry's folders, so that two files of one name
    // in different folders do not meet.
    std::string relative = entry.path;
    // A picture is edited as PNG, so "textures/wall.dds" gets the work file "textures/wall.png".
    if (kind == Kind::Image)
        relative = relative.substr(0, relative.rfind('.')) + ".png";
    // relative_path drops a leading root from the entry's path; joined with a rooted path,
    // operator/ would throw away the work folder on its left.
    const std::filesystem::path file = platform::fsPath(workFolder(session_.folder())) /
                                       platform::fsPath(relative).relative_path();
    const std::string filePath = platform::utf8Of(file.lexically_normal());

    Edit* edit = nullptr;
    for (Edit& e : edits_)
        if (e.archive == archive && e.path == entry.path)
            edit = &e;
    // An entry already being edited skips this block: writing it out again would overwrite what
    // the user has in the work file.
    if (!edit) {
        std::vector<std::uint8_t> bytes;
        Status written = Status();
        if (kind == Kind::Image) {
            written = convertDdsToPng(ArchiveSet::entryBytes(entry), bytes);
        } else {
            const ByteSpan held = ArchiveSet::entryBytes(entry);
            bytes.assign(held.begin(), held.end());
        }
        // The error is not looked at here, since a folder that could not be made shows as a failed
        // write just below.
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (written && !writeBytes(filePath, bytes))
            written = Status::failure("cannot write " + filePath);
        if (!written) {
            messageBox(&dialog_,
                       translate("ExternalEdits", "Not opened for editing: ") + written.message(),
                       translate("Caption", "Error"), MessageIcon::Error);
            return;
        }
        Edit fresh;
        fresh.kind = kind;
        fresh.archive = archive;
        fresh.path = entry.path;
        fresh.file = filePath;
        const QFileInfo info(QString::fromStdString(filePath));
        // Time and size are taken after the file is written, so that look does not mistake this
        // first write for a save by the user.
        fresh.seen = info.lastModified();
        fresh.seenSize = info.size();
        edits_.push_back(fresh);
        // The pointer is taken after push_back, which may move the records; it holds as long as
        // edits_ does not grow again.
        edit = &edits_.back();
        watch(*edit);
    }

    const QString work = QString::fromStdString(edit->file);
    const std::string program = editorProgram(kind);
    // The path goes to the program as an argument of its own, so spaces in it need no quotes. If
    // nothing opens, the file stays watched and the user can open it by hand.
    const bool opened = program.empty()
                            ? QDesktopServices::openUrl(QUrl::fromLocalFile(work))
                            : QProcess::startDetached(QString::fromStdString(program), {work});
    reportOutcome_(withArgs(opened ? translate("ExternalEdits",
                                               "Editing %1 as %2: every save goes back into the "
                                               "archive")
                                   : translate("ExternalEdits",
                                               "Watching %1 as %2 (no program opened it): every "
                                               "save goes back into the archive"),
                            {edit->path, edit->file}));
}

// Called again for the same edit at every look; adding a path that is already watched changes
// nothing.
void ExternalEdits::watch(const Edit& edit) {
    const QString file = QString::fromStdString(edit.file);
    // The folder too: an editor that saves by renaming a new file over the
    // old one leaves the file's own watch behind.
    watcher_.addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        watcher_.addPath(file);
}

void ExternalEdits::stopAll() {
    settle_.stop();
    // Qt warns when removePaths gets an empty list, hence the test here and for the folders.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    const bool were = !edits_.empty();
    edits_.clear();
    if (were)
        reportOutcome_(translate("ExternalEdits", "Stopped editing: later saves stay on disk"));
}

// changeComing sets changing_ before a change of the archives, which is how such a change, a save
// put back among them, is told from a folder that closes.
void ExternalEdits::letGo() {
    if (!changing_)
        stopAll();  // the folder closes or another opens
}

void ExternalEdits::look() {
    if (taking_ || changing_) {
        settle_.start();  // after the save being put back
        return;
    }
    // Worked on as copies: a question of take may end the editing under it.
    const std::vector<Edit> edits = edits_;
    // edit is a copy in its own right, so take can set its asked, resize and saves even if stopAll
    // empties edits_ meanwhile.
    for (Edit edit : edits) {
        const QFileInfo info(QString::fromStdString(edit.file));
        if (!info.exists())
            continue;  // between an editor's delete and its rename
        watch(edit);   // again, in case a rename dropped the file's watch
        if (info.lastModified() == edit.seen && info.size() == edit.seenSize)
            continue;
        // Marked as seen before take runs. A save that is refused or fails is then not tried again
        // until the file changes, and one made while the question is up differs from this mark and
        // is found by the next look.
        edit.seen = info.lastModified();
        edit.seenSize = info.size();
        take(edit);
        // Carries the marks and answers back to the stored record. If the editing was stopped
        // during take, no record matches and they are dropped.
        for (Edit& kept : edits_)
            if (kept.archive == edit.archive && kept.path == edit.path)
                kept = edit;
    }
}

void ExternalEdits::take(Edit& edit) {
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(edit.file, bytes) || bytes.empty())
        return;  // still being written: the next change brings it
    // The question in putBack lets timers run, so look can be called again in the meantime; with
    // this set it only puts itself off.
    taking_ = true;
    std::string done;
    const Status put = putBack(edit, bytes, done);
    taking_ = false;
    if (!put)
        reportOutcome_(translate("ExternalEdits", "Not put back: ") + put.message());
    else if (!done.empty())
        reportOutcome_(done);
}

// Success with done left empty means the user said No, and take then reports nothing. The entry is
// looked up anew for each save, by archive and path.
Status ExternalEdits::putBack(Edit& edit, const std::vector<std::uint8_t>& bytes,
                              std::string& done) {
    const ArchiveSet& archives = session_.archives();
    const std::int32_t index = entryOf(archives, edit.archive, edit.path);
    if (index < 0)
        return Status::failure(withArgs(translate("ExternalEdits", "%1 is no longer in %2"),
                                        {edit.path, fileNameOf(edit.archive)}));
    const ArchiveEntry& entry = archives.entries()[std::size_t(index)];
    const std::string name = fileNameOf(edit.file);

    std::vector<std::uint8_t> converted;
    std::string figures;
    if (edit.kind == Kind::Image) {
        ConvertedTexture texture;
        Status s = convertLikeEntry(entry, edit.file, sizeChoice(edit.resize), texture);
        // The second try, with resizing, finds out whether the size was the only obstacle. If it
        // fails too, s still holds the first reason; if it works, texture already holds the
        // resized picture that is used below.
        if (!s && !edit.asked && convertLikeEntry(entry, edit.file, sizeChoice(true), texture)) {
            // Another size: the first question offers to resize every save.
            if (!askYesNo(
                    &dialog_,
                    s.message() + "\n\n" +
                        withArgs(translate("ExternalEdits",
                                           "Resize every save of %1 to fit %2 and put it in?"),
                                 {name, edit.path}),
                    translate("ExternalEdits", "Edit in image editor")))
                return Status();
            // Yes here answers the general question too, so the one below is skipped, and later
            // saves are resized without asking.
            edit.resize = edit.asked = true;
            s = Status();
        }
        if (!s)
            return s;
        converted = std::move(texture.dds);
        figures = " (" + describeTexture(texture) + ")";
    } else {
        converted = bytes;
    }

    if (!edit.asked) {
        if (!askYesNo(
                &dialog_,
                withArgs(translate("ExternalEdits",
                                   "Put every save of %1 into %2?\n\nThis rewrites %3; "
                                   "its original is kept as %4."),
                         {name, edit.path, edit.archive, fileNameOf(backupPathOf(edit.archive))}),
                edit.kind == Kind::Image ? translate("ExternalEdits", "Edit in image editor")
                                         : translate("ExternalEdits", "Edit in text editor")))
            return Status();  // this save stays out; the next asks again
        edit.asked = true;
    }

    ArchiveEdit change = editOfEntry(entry, ArchiveEdit::Kind::kReplace);
    // bytes is a view of converted, which must therefore outlive the change; it lives until this
    // function returns.
    change.bytes = ByteSpan(converted);
    const std::string archive = edit.archive, path = edit.path;
    const Status changed = session_.change([&] { return editArchive(archive, change, true); });
    if (!changed)
        return changed;
    // Counted only once the archive has been changed, so "save 2" is the second that went in, not
    // the second the editor made.
    ++edit.saves;
    done = withArgs(translate("ExternalEdits", "Put save %1 of %2 into %3"),
                    {std::to_string(edit.saves), name, path}) +
           figures;
    return Status();
}

}  // namespace vestrel
