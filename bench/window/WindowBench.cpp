// Times the window's heavy paths: opening a game folder of 200,000 entries
// until the tree is painted, beside plain reads of the archive's bytes, and
// unstuffing 20,000 files beside `cp -r` of the same files; and what the idle
// window with nothing loaded costs. Each checks that its work was done and
// the program exits 1 when one was not. Run on a display (scripts/run-headless
// gives a virtual one).
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppModule.h"
#include "app/Controls.h"
#include "app/GameFolder.h"
#include "app/MainDialog.h"
#include "app/MessageLoop.h"
#include "app/ProgramResources.h"
#include "app/Prompts.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/HexView.h"
#include "archive/ui/TextLinesView.h"
#include "archive/ui/TreeFilter.h"
#include "resources/ResourceIds.h"
#include "util/ByteWriter.h"

namespace {

using namespace vestrel;
namespace fs = std::filesystem;

// Set when a benchmark did not do its work; its figure means nothing.
bool workMissing = false;

void missing(const std::string& what) {
    std::fprintf(stderr, "window bench: %s\n", what.c_str());
    workMissing = true;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the widget has been painted, at most ten seconds.
bool waitForPaint(const PaintCounter& counter) {
    QElapsedTimer clock;
    clock.start();
    while (counter.paints == 0 && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (counter.paints == 0)
            QThread::usleep(100);
    }
    return counter.paints > 0;
}

// Reads each file whole, as the yardstick for what reads the same bytes.
double plainReadMs(const std::vector<std::string>& paths) {
    QElapsedTimer clock;
    clock.start();
    std::vector<char> buffer;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        buffer.resize(std::size_t(fs::file_size(path)));
        in.read(buffer.data(), std::streamsize(buffer.size()));
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void putU32(std::string& out, std::uint32_t v) {
    std::uint8_t bytes[4];
    storeU32(bytes, v);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// count files of size bytes each, spread over 100 folders of 10 subfolders.
void writeArchive(const std::string& path, int count, std::size_t size) {
    std::string bytes;
    putU32(bytes, std::uint32_t(count));
    for (int i = 0; i < count; ++i) {
        std::string name = "dir" + std::to_string(i % 100) + "/sub" + std::to_string(i % 10) +
                           "/file" + std::to_string(i) + ".tri";
        putU32(bytes, std::uint32_t(size));
        putU32(bytes, std::uint32_t(name.size()));
        bytes += name;
        bytes += '\0';
    }
    bytes.append(std::size_t(count) * size, 'x');
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Answers : PromptHandler {
    std::string folder;
    int messageBox(Dialog*, const MessageBoxRequest&) override { return 1; }
    std::optional<FileDialogResult> fileDialog(Dialog*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> browseForFolder(Dialog*, const std::string&) override {
        return folder;
    }
};

// Opening the game folder until the tree with its 100 top folders has been
// painted.
double openFolderMs(const std::string& game) {
    storeGameFolder(game);
    QElapsedTimer clock;
    clock.start();
    MainDialog dialog;
    dialog.create(res::kMainDialog);
    auto* tree = static_cast<TreeControl*>(dialog.control(res::kTree));
    PaintCounter painted(tree->viewport());
    dialog.show();
    const bool shown = waitForPaint(painted);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!shown)
        missing("the tree was never painted");
    if (dialog.archives().entries().size() != 200000)
        missing(std::to_string(dialog.archives().entries().size()) + " of 200000 entries loaded");
    if (tree->model()->rowCount() != 100)
        missing(std::to_string(tree->model()->rowCount()) + " of 100 top folders in the tree");
    return ms;
}

// "Set folder..." in a window already open on no folder: from the command
// until the new tree is painted (the archives read, the tree built and shown).
[[gnu::noinline]] double setFolderMs(const std::string& game, Answers& answers) {
    storeGameFolder("");
    MainDialog dialog;
    dialog.create(res::kMainDialog);
    auto* tree = static_cast<TreeControl*>(dialog.control(res::kTree));
    dialog.show();
    {
        PaintCounter first(tree->viewport());
        waitForPaint(first);
    }
    answers.folder = game;
    PaintCounter painted(tree->viewport());
    QElapsedTimer clock;
    clock.start();
    dialog.sendCommand(res::kCmdSetFolder);
    const bool shown = waitForPaint(painted);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!shown)
        missing("the tree was never painted after Set folder");
    if (tree->model()->rowCount() != 100)
        missing(std::to_string(tree->model()->rowCount()) + " of 100 top folders after Set folder");
    return ms;
}

void unstuffBench(const std::string& game, const std::string& out, Answers& answers) {
    storeGameFolder(game);
    MainDialog dialog;
    dialog.create(res::kMainDialog);
    dialog.show();
    dialog.selectTreeItem(res::kTree, dialog.archiveTree().node(kTreeRoot).children.at(0));
    answers.folder = out + "/window";
    std::system(("mkdir -p '" + answers.folder + "'").c_str());
    QElapsedTimer clock;
    clock.start();
    dialog.sendCommand(res::kCmdUnstuff);
    double window = double(clock.nsecsElapsed()) / 1e6;

    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(answers.folder)) {
        if (e.is_regular_file() && e.file_size() == 4096)
            ++files;
    }
    if (files != 20000)
        missing(std::to_string(files) + " of 20000 files unstuffed");

    clock.restart();
    std::system(("cp -r '" + answers.folder + "' '" + out + "/copy'").c_str());
    double copy = double(clock.nsecsElapsed()) / 1e6;
    std::printf(
        "unstuff 20000 files (one folder of the tree, 4 KiB each): %.0f ms; cp -r: %.0f ms\n",
        window, copy);
}

// Types text into the tree's filter one key at a time, at a fast typist's
// pace (a key every 150 ms). Per keystroke: the time until the filtered tree
// is shown and painted (the search runs on a worker; a key that leaves the
// tree as it was has nothing to paint), and the longest time the window's
// thread was busy from the key until the next one (the keystroke itself,
// showing the result, and whatever that left for later).
void filterBench(const std::string& game, const std::vector<std::string>& texts) {
    storeGameFolder(game);
    MainDialog dialog;
    dialog.create(res::kMainDialog);
    dialog.show();
    QApplication::processEvents();
    TreeFilter& filter = *dialog.treeFilter();
    auto* tree = qobject_cast<QTreeView*>(dialog.control(res::kTree));
    for (const std::string& text : texts) {
        for (std::size_t n = 1; n <= text.size(); ++n) {
            QString typed = QString::fromStdString(text.substr(0, n));
            PaintCounter painted(tree->viewport());
            QElapsedTimer clock, step;
            clock.start();
            step.start();
            filter.field()->setText(typed);
            double busiest = double(step.nsecsElapsed()) / 1e6, shown = 0;
            int paintsSeen = 0;
            while (!filter.settled() || clock.elapsed() < 150) {
                if (clock.elapsed() > 10000) {
                    missing("no filter result for \"" + typed.toStdString() + "\"");
                    return;
                }
                step.restart();
                QApplication::processEvents();
                busiest = std::max(busiest, double(step.nsecsElapsed()) / 1e6);
                if (filter.settled() && (shown == 0 || painted.paints > paintsSeen)) {
                    shown = double(clock.nsecsElapsed()) / 1e6;
                    paintsSeen = painted.paints;
                }
                QThread::usleep(200);
            }
            std::printf(
                "filter 200000 entries, keystroke \"%s\": %zu files, shown and painted after "
                "%.1f ms, window thread busy at most %.1f ms\n",
                typed.toStdString().c_str(), filter.matched(), shown, busiest);
        }
    }
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The window with nothing loaded, left alone in its own message loop: the
// share of one core the process uses over three seconds (after one second to
// settle). The X server's own work is not counted.
void idleCpuBench() {
    storeGameFolder("");  // an empty folder setting counts as none
    MessageLoop loop;
    appModule().addMessageLoop(&loop);
    double cpu = 0, wall = 0;
    {
        MainDialog dialog;
        dialog.create(res::kMainDialog);
        dialog.show();
        QElapsedTimer clock;
        QTimer::singleShot(1000, [&] {
            cpu = processCpuSeconds();
            clock.start();
        });
        QTimer::singleShot(4000, [&] {
            cpu = processCpuSeconds() - cpu;
            wall = double(clock.nsecsElapsed()) / 1e9;
            dialog.sendCommand(res::kCmdExit);
        });
        loop.run();
    }
    appModule().removeMessageLoop();
    std::printf("idle window with nothing loaded: %.1f%% of a core (%.2f s CPU in %.2f s)\n",
                100.0 * cpu / wall, cpu, wall);
}

// Opening entries in the viewer (F3): a 6.6 MB text of 93,000 lines and a
// 100 MB binary file, each from the key until its first lines are painted.
void viewerBench(const std::string& game) {
    const std::string textName = "docs/big.txt", binaryName = "big/blob.bin";
    std::string text;
    for (int i = 0; text.size() < 6600000; ++i)
        text += "key_" + std::to_string(i) + " = value " + std::to_string(i * 7) +
                "\t; a setting of the game, as a modder reads it\n";
    const std::uint32_t binarySize = 100u * 1024 * 1024;
    {
        std::string header;
        putU32(header, 2);
        for (const auto& [name, size] :
             {std::pair{textName, std::uint32_t(text.size())}, std::pair{binaryName, binarySize}}) {
            putU32(header, size);
            putU32(header, std::uint32_t(name.size()));
            header += name;
            header += '\0';
        }
        std::ofstream out(game + "/view.stuff", std::ios::binary);
        out << header << text;
        std::string block(1 << 20, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
        for (int i = 0; i < 100; ++i) out << block;
    }
    storeGameFolder(game);
    MainDialog dialog;
    dialog.create(res::kMainDialog);
    dialog.show();
    QApplication::processEvents();
    auto itemOf = [&](const std::string& path) {
        const std::uint32_t data = std::uint32_t(dialog.archives().findEntry(path) + 1);
        for (TreeItem i = 0; std::size_t(i) < dialog.archiveTree().size(); ++i)
            if (data != 0 && dialog.archiveTree().node(i).data == data)
                return i;
        return kNoItem;
    };
    auto timeView = [&](const std::string& path, QWidget* (*page)(EntryViewer&)) {
        dialog.selectTreeItem(res::kTree, itemOf(path));
        QElapsedTimer clock;
        clock.start();
        dialog.sendCommand(res::kCmdView);
        PaintCounter painted(page(*dialog.viewer()));
        if (!waitForPaint(painted))
            missing(path + " was never painted in the viewer");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        dialog.viewer()->hide();
        QApplication::processEvents();
        return ms;
    };
    // The viewer's window is made on the first F3: a warm-up view first, so
    // that both figures are of the opening alone.
    timeView(binaryName, [](EntryViewer& v) -> QWidget* { return v.hexView().viewport(); });
    const double textMs =
        timeView(textName, [](EntryViewer& v) -> QWidget* { return v.textView().viewport(); });
    // The rest of the text comes in while the window idles.
    QElapsedTimer wholeClock;
    wholeClock.start();
    while (!dialog.viewer()->textWhole() && wholeClock.elapsed() < 10000)
        QApplication::processEvents();
    if (dialog.viewer()->textView().lineCount() < 90000)
        missing("the big text has " + std::to_string(dialog.viewer()->textView().lineCount()) +
                " lines in the viewer");
    const double binaryMs =
        timeView(binaryName, [](EntryViewer& v) -> QWidget* { return v.hexView().viewport(); });
    if (dialog.viewer()->hexView().rowCount() != binarySize / 16)
        missing("the 100 MB entry has the wrong row count in the hex view");
    std::printf("view a 6.6 MB text entry (%zu lines) until its lines are painted: %.1f ms\n",
                dialog.viewer()->textView().lineCount(), textMs);
    std::printf("view a 100 MB binary entry in the hex view until its rows are painted: %.1f ms\n",
                binaryMs);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config, big, small, out;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // "open", "filter" or "viewer" runs only that part, for a profiler.
    const QString only = app.arguments().size() > 1 ? app.arguments().at(1) : QString();
    useProgramResources();
    appModule().init();
    Answers answers;
    setPromptHandler(&answers);
    if (only.isEmpty())
        idleCpuBench();

    writeArchive(big.filePath("big.stuff").toStdString(), 200000, 16);
    if (only.isEmpty() || only == "open") {
        openFolderMs(big.path().toStdString());  // warm-up: files cached, fonts loaded
        const double openMs = openFolderMs(big.path().toStdString());
        std::printf(
            "start the window on a folder of 200000 entries until the tree is painted: %.0f ms; "
            "plain read of the archive: %.1f ms\n",
            openMs, plainReadMs({big.filePath("big.stuff").toStdString()}));
        std::printf(
            "set a folder of 200000 entries in the open window until the tree is "
            "painted: %.0f ms\n",
            setFolderMs(big.path().toStdString(), answers));
    }
    if (only.isEmpty() || only == "filter")
        filterBench(big.path().toStdString(), {"file1234", "*.tri", "dir7/sub7/"});
    if (only == "viewer") {
        QTemporaryDir view;
        viewerBench(view.path().toStdString());
    }
    if (!only.isEmpty()) {
        setPromptHandler(nullptr);
        appModule().term();
        return workMissing ? 1 : 0;
    }

    // 20,000 files under one root folder.
    {
        std::string archive;
        putU32(archive, 20000);
        for (int i = 0; i < 20000; ++i) {
            std::string name = "all/dir" + std::to_string(i % 50) + "/file" + std::to_string(i);
            putU32(archive, 4096);
            putU32(archive, std::uint32_t(name.size()));
            archive += name;
            archive += '\0';
        }
        archive.append(std::size_t(20000) * 4096, 'y');
        std::ofstream(small.filePath("small.stuff").toStdString(), std::ios::binary) << archive;
    }
    unstuffBench(small.path().toStdString(), out.path().toStdString(), answers);
    QTemporaryDir view;
    viewerBench(view.path().toStdString());
    setPromptHandler(nullptr);
    appModule().term();
    return workMissing ? 1 : 0;
}
