#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/ui/GameSession.h"

namespace vestrel {

class Dialog;

// "Edit in image editor..." and "Edit in text editor...": a file of the
// archives written into the game folder's work folder (a texture's level 0
// as PNG, a text as it is), opened in the desktop's program for it (or the
// one the settings name), and watched. Every save goes back into its archive
// through the change set: a picture converted like the texture it replaces,
// a text byte for byte. The first save of a file asks once; later saves go in
// with a line in the status bar. Closing the game folder, or "Stop editing",
// ends the watching (the work files stay).
class ExternalEdits : public QObject, public ArchiveReader {
public:
    enum class Kind { Image, Text };
    using Report = std::function<void(const std::string&)>;

    ExternalEdits(Dialog& dialog, GameSession& session, Report reportOutcome);
    ~ExternalEdits() override;

    // Writes the entry out, opens it and watches it. A file edited already
    // is opened again.
    void start(std::int32_t entry, Kind kind);
    void stopAll();
    bool editing() const { return !edits_.empty(); }
    // The files watched, as "archive path -> work file".
    std::vector<std::pair<std::string, std::string>> edited() const;

    // Where the work files of a game folder go: a folder of its own in the
    // user's cache, named after the game folder.
    static std::string workFolder(const std::string& gameFolder);
    // The program that opens the work files, from the settings
    // (Edit/imageEditor, Edit/textEditor); empty: the desktop's choice.
    static std::string editorProgram(Kind kind);

    // A change of the archives keeps the watching; a folder closing ends it.
    void changeComing() override { changing_ = true; }
    void letGo() override;
    void archivesShown() override { changing_ = false; }

private:
    struct Edit {
        Kind kind = Kind::Image;
        std::string archive, path;  // the entry: its archive file and path
        std::string file;           // the work file
        QDateTime seen;             // the work file's time when last taken
        qint64 seenSize = -1;
        bool asked = false;   // the first save's question was answered Yes
        bool resize = false;  // an image of another size is resized to fit
        int saves = 0;
    };

    void watch(const Edit& edit);
    void look();  // after the watcher's last signal has settled
    void take(Edit& edit);
    Status putBack(Edit& edit, const std::vector<std::uint8_t>& bytes, std::string& done);

    Dialog& dialog_;
    Report reportOutcome_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::vector<Edit> edits_;
    bool changing_ = false;
    bool taking_ = false;  // a save is being put back (its question may be up)
};

}  // namespace vestrel
