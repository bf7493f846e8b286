// The game session: every reader of the archives lets go before they close
// or change, and is shown them again after, without anyone naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/ui/GameSession.h"
#include "support/ArchiveBuilder.h"
#include "support/TempDir.h"

namespace vestrel {
namespace {

using namespace vestrel::test;

// Writes down what the session tells it, and what it could still read.
class LoggingReader : public ArchiveReader {
public:
    LoggingReader(GameSession& session, std::string name, std::vector<std::string>& log)
        : ArchiveReader(session), name_(std::move(name)), log_(log) {}
    void letGo() override { log_.push_back(name_ + " lets go"); }
    void archivesShown() override {
        log_.push_back(name_ + " shown " + std::to_string(session_.archives().entries().size()));
    }
    void changeComing() override { log_.push_back(name_ + " keeps its view"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(GameSessionTest, ReadersLetGoBeforeTheArchivesCloseAndSeeThemAgainAfterAChange) {
    TempDir game;
    writeFile(game.path() + "/a.stuff",
              stuffBytes({{"a.txt", bytesOf("a")}, {"b.txt", bytesOf("b")}}));
    GameSession session;
    std::vector<std::string> log;
    LoggingReader tree(session, "tree", log);
    {
        LoggingReader gone(session, "gone", log);  // a window closed before the change
    }
    LoggingReader viewer(session, "viewer", log);

    session.open(game.path());
    EXPECT_EQ(log, (std::vector<std::string>{"tree lets go", "viewer lets go", "tree shown 2",
                                             "viewer shown 2"}));
    log.clear();
    const Status changed = session.change([&] {
        // Nothing is mapped while the change runs, and everyone knew first.
        log.push_back("change sees " + std::to_string(session.archives().entries().size()));
        writeFile(game.path() + "/a.stuff", stuffBytes({{"a.txt", bytesOf("a")}}));
        return Status::failure("the disk is full");
    });
    EXPECT_FALSE(changed);  // the change's own outcome comes back, ...
    EXPECT_EQ(log, (std::vector<std::string>{"tree keeps its view", "viewer keeps its view",
                                             "tree lets go", "viewer lets go", "change sees 0",
                                             "tree shown 1", "viewer shown 1"}));
    EXPECT_EQ(session.tree().size(), 2u);  // ... and the folder is read again whatever it was
}

}  // namespace
}  // namespace vestrel
