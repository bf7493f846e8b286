#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "util/Status.h"

namespace vestrel {

class GameSession;

// Something of the window that reads the archives' mapped memory: a view,
// a worker thread, a list of entry indices. Registered with the session for
// its whole life, so that closing or changing the folder reaches it without
// anyone naming it.
class ArchiveReader {
public:
    explicit ArchiveReader(GameSession& session);
    virtual ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The archives are about to close: stop reading them (wait for a worker)
    // and drop what points into them.
    virtual void letGo() = 0;
    // The archives are open (again) and the tree holds them.
    virtual void archivesShown() {}
    // The folder is about to change and be read again: keep what should
    // survive it (the tree's open folders and selection).
    virtual void changeComing() {}

protected:
    GameSession& session_;
};

// The game folder the window works on: its archives, the tree of their
// entries, and every reader of their memory. Opening, closing and changing
// the folder are the one sequence here: readers let go, the archives close,
// the change runs, the folder is read again and the readers are shown it.
class GameSession {
public:
    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    const ArchiveSet& archives() const { return archives_; }
    const ArchiveTree& tree() const { return tree_; }
    // The folder the archives were read from (empty before the first).
    const std::string& folder() const { return folder_; }
    void setNameCodePage(CodePage names) { archives_.setNameCodePage(names); }

    // Reads folder's archives in place of the ones open now. What the
    // reading found of a change a killed process left half done comes back
    // as notes.
    std::vector<std::string> open(const std::string& folder);
    // Unmaps every archive once each reader let go.
    void close();
    // Runs change with the archives closed (a file that is mapped cannot be
    // renamed over everywhere), then reads the folder again whatever came
    // of it; the tree keeps its open folders and selection.
    Status change(const std::function<Status()>& change);

private:
    friend class ArchiveReader;
    // Opens folder's archives (none may be open) and shows them to the readers.
    void read(const std::string& folder);

    ArchiveSet archives_;
    ArchiveTree tree_;
    std::string folder_;
    std::vector<ArchiveReader*> readers_;  // in the order they came
};

}  // namespace vestrel
