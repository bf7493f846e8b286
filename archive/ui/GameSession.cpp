/*
 * Keeps the closing and reopening of the archives in one order. close() lets go the registered
 * readers before the archives close, read() opens the folder and fills the tree before the readers
 * are shown it, and change() runs an operation between the two.
 */
#include "archive/ui/GameSession.h"

#include <algorithm>

namespace vestrel {

ArchiveReader::ArchiveReader(GameSession& session) : session_(session) {
    session_.readers_.push_back(this);
}

ArchiveReader::~ArchiveReader() {
    std::erase(session_.readers_, this);
}

void GameSession::close() {
    // A reader may go away while another lets go (a window closing): walk a copy.
    for (ArchiveReader* reader : std::vector<ArchiveReader*>(readers_))
        if (std::find(readers_.begin(), readers_.end(), reader) != readers_.end())
            reader->letGo();
    archives_.close();
}

std::vector<std::string> GameSession::open(const std::string& folder) {
    close();
    read(folder);
    return archives_.recoveryNotes();
}

void GameSession::read(const std::string& folder) {
    folder_ = folder;
    archives_.openFolder(folder);
    tree_.populate(archives_);
    for (ArchiveReader* reader : std::vector<ArchiveReader*>(readers_)) reader->archivesShown();
}

// changeComing() goes out first, while the tree still holds the state a reader may want to keep.
Status GameSession::change(const std::function<Status()>& change) {
    for (ArchiveReader* reader : readers_) reader->changeComing();
    close();
    const Status changed = change();
    read(folder_);
    return changed;
}

}  // namespace vestrel
