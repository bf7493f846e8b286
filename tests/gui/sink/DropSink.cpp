// A stand-in for a file manager in the drag tests: a window of its own
// process at a given place that takes file drops. It copies what it is given
// (folders whole) into OUTDIR the moment the drop arrives, as a file manager
// does, prints each dropped path and "dropped", and exits. It prints "ready"
// once its window is on the screen, and gives up (status 1) after 20 s.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <filesystem>

namespace {

class Sink : public QWidget {
public:
    explicit Sink(std::filesystem::path out) : out_(std::move(out)) {
        setAcceptDrops(true);
        setWindowTitle("drop sink");
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls()) {
            const std::filesystem::path from = url.toLocalFile().toStdString();
            std::error_code ec;
            std::filesystem::copy(from, out_ / from.filename(),
                                  std::filesystem::copy_options::recursive, ec);
            std::printf("%s%s\n", from.string().c_str(), ec ? " (not copied)" : "");
        }
        event->acceptProposedAction();
        std::printf("dropped\n");
        std::fflush(stdout);
        QTimer::singleShot(200, qApp, [] { QApplication::exit(0); });
    }

private:
    std::filesystem::path out_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vestrel_drop_sink OUTDIR X Y\n");
        return 2;
    }
    Sink sink(argv[1]);
    sink.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), 240, 240);
    sink.show();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (sink.windowHandle() && sink.windowHandle()->isExposed()) {
            std::printf("ready\n");
            std::fflush(stdout);
            ready.stop();
        }
    });
    ready.start(20);
    QTimer::singleShot(20000, &app, [] { QApplication::exit(1); });
    return app.exec();
}
