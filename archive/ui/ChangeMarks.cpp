/*
 * Marks the rows of a tree control that differ from their archives' originals and counts them in
 * the status bar. start() has a worker thread compare the archives and build a ChangeSummary; the
 * worker uses none of the members and posts its result, which finish() takes over on the window's
 * thread. The hook that installMarks() lays on the tree's model then answers from summary_ for
 * each role the view asks. suspend() ends a run and raises generation_, so that a result still
 * queued is known as old; start() begins with it.
 */
#include "archive/ui/ChangeMarks.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <algorithm>

#include "app/Controls.h"
#include "app/Dialog.h"
#include "app/TreeModel.h"
#include "archive/ui/ArchiveTreeSource.h"
#include "archive/ui/TreeViewState.h"

namespace vestrel {

namespace {

const QColor kAddedColour(0, 128, 0);
const QColor kChangedColour(192, 80, 0);

// Only exactly 1 takes the singular: 0 gives "0 files changed".
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ChangeSummary ChangeSummary::of(const ArchiveComparison& comparison, std::size_t originals,
                                std::size_t entryCount) {
    ChangeSummary summary;
    summary.entries.assign(entryCount, EntryMark::kNone);
    summary.originals = originals;
    summary.damaged = comparison.damaged;
    // A removed entry is only counted: it marks no row and no folder. For the others the path
    // "a/b/c.dds" puts "a" and "a/b" into folders, and "/a/c.dds" puts "/a".
    for (const EntryChange& change : comparison.changes) {
        if (change.kind == ChangeKind::kRemoved) {
            ++summary.removed;
            continue;
        }
        const bool added = change.kind == ChangeKind::kAdded;
        ++(added ? summary.added : summary.changed);
        // The sign is tested before the cast, which would turn -1 into a huge index. An entry
        // outside the range gets no mark, but it is counted and its folders are still noted.
        if (change.entry >= 0 && std::size_t(change.entry) < entryCount)
            summary.entries[std::size_t(change.entry)] =
                added ? EntryMark::kAdded : EntryMark::kChanged;
        // Every folder above the entry, as the tree splits its path (a slash
        // at the start is no separator).
        for (std::size_t at = change.path.find('/', 1); at != std::string::npos;
             at = change.path.find('/', at + 1))
            summary.folders.insert(change.path.substr(0, at));
    }
    return summary;
}

// With 1 changed, 0 added, 2 removed and one damaged archive this gives "1 file changed, 0 added,
// 2 removed against the originals; 1 archive not read whole". Zero removed and zero damaged are
// left out, zero added is not.
std::string changeCountText(const ChangeSummary& summary) {
    if (summary.originals == 0)
        return "No archive has an original (.orig) to compare with";
    std::string text = counted(summary.changed, "file changed", "files changed") + ", " +
                       std::to_string(summary.added) + " added";
    if (summary.removed != 0)
        text += ", " + std::to_string(summary.removed) + " removed";
    text += " against the originals";
    if (!summary.damaged.empty())
        text += "; " + counted(summary.damaged.size(), "archive", "archives") + " not read whole";
    return text;
}

// The window is the QObject parent and deletes this object; the status bar takes over the label.
// Without a status bar count_ stays null, so every use of it is tested.
ChangeMarks::ChangeMarks(Dialog& dialog, int treeId, int commandId)
    : QObject(dialog.window()), dialog_(dialog), treeId_(treeId), commandId_(commandId) {
    if (QStatusBar* bar = dialog.statusBar()) {
        count_ = new ElidedLabel;
        count_->hide();
        bar->addPermanentWidget(count_);
    }
}

// A std::thread destroyed while still joinable ends the program, so the comparison is waited for.
// Qt drops a finish() still queued for a destroyed receiver.
ChangeMarks::~ChangeMarks() {
    if (worker_.joinable())
        worker_.join();
}

void ChangeMarks::setShown(bool shown, const ArchiveSet& archives) {
    shown_ = shown;
    dialog_.checkMenuItem(commandId_, shown);
    installMarks(shown);
    if (shown) {
        start(archives);
    } else {
        suspend();
        clear();
    }
}

// Waits for the whole comparison, which has no way to stop early. If the worker started with
// generation 4 has already posted its result, generation_ is 5 by the time finish(4, ...) runs,
// and that call returns at once. shown_ stays as it is, so that show() can start again.
void ChangeMarks::suspend() {
    if (worker_.joinable())
        worker_.join();
    ++generation_;  // a result already on its way is dropped
    running_ = false;
    summary_.reset();
}

void ChangeMarks::show(const ArchiveSet& archives) {
    if (shown_)
        start(archives);
}

EntryMark ChangeMarks::mark(std::int32_t entry) const {
    return summary_ && entry >= 0 ? summary_->mark(std::uint32_t(entry)) : EntryMark::kNone;
}

std::string ChangeMarks::countText() const {
    return count_ ? count_->text().toStdString() : std::string();
}

void ChangeMarks::start(const ArchiveSet& archives) {
    // Must come first: assigning to worker_ while it is joinable would end the program, and the
    // generation copied below has to be the one raised here.
    suspend();
    running_ = true;
    const std::uint64_t generation = generation_;
    if (count_) {
        count_->setText(QStringLiteral("Comparing with the originals..."));
        count_->show();
    }
    repaint();
    // The window reads the same archives meanwhile, and neither side
    // changes them: they close only after suspend() has joined the worker.
    worker_ = std::thread([this, &archives, generation] {
        ArchiveSet originals;
        const std::vector<ArchivePairing> pairs = openOriginals(archives, originals);
        // hardware_concurrency() may return 0 when the number is unknown, hence at least 1.
        const ArchiveComparison comparison = compareArchives(
            originals, archives, pairs, std::max(1u, std::thread::hardware_concurrency()));
        auto summary = std::make_shared<ChangeSummary>(
            ChangeSummary::of(comparison, pairs.size(), archives.entries().size()));
        // Queued, so that finish() runs on this object's thread and summary_ needs no lock.
        QMetaObject::invokeMethod(
            this, [this, generation, summary] { finish(generation, summary); },
            Qt::QueuedConnection);
    });
}

// The test comes before the join: an old result may arrive while a newer worker runs, and joining
// that one would block the window until it ended.
void ChangeMarks::finish(std::uint64_t generation, std::shared_ptr<ChangeSummary> summary) {
    if (generation != generation_ || !shown_)
        return;
    if (worker_.joinable())
        worker_.join();  // it has posted this and is ending
    running_ = false;
    summary_ = std::move(summary);
    if (count_)
        count_->setText(QString::fromStdString(changeCountText(*summary_)));
    repaint();
}

void ChangeMarks::clear() {
    if (count_) {
        count_->setText({});
        count_->hide();
    }
    repaint();
}

void ChangeMarks::repaint() {
    if (auto* tree = dynamic_cast<TreeControl*>(dialog_.control(treeId_)))
        tree->treeModel().marksChanged();
}

// The hook reads summary_ at each call, so a new comparison needs only a repaint, not a new hook.
// While summary_ is null every row keeps its own look.
void ChangeMarks::installMarks(bool on) {
    auto* tree = dynamic_cast<TreeControl*>(dialog_.control(treeId_));
    if (!tree)
        return;
    TreeModel& model = tree->treeModel();
    if (!on) {
        model.marks = nullptr;
        return;
    }
    model.marks = [this](const TreeSource& source, TreeItem item, int role,
                         QVariant own) -> QVariant {
        // The view asks for every role of every row it lays out: those the
        // marks leave alone cost no lookup, and a folder (whose path is
        // built to look it up) has no picture of its own to mark.
        const bool marksRole = role == Qt::ForegroundRole || role == Qt::FontRole ||
                               role == Qt::ToolTipRole || role == Qt::DecorationRole;
        if (!summary_ || !marksRole)
            return own;
        const std::uint32_t data = source.data(item);
        EntryMark mark = EntryMark::kNone;
        bool holds = false;
        // A file's item data is its entry index plus one, so data 1 is entry 0; 0 stands for a
        // folder, which is looked up by its path.
        if (data != 0) {
            mark = summary_->mark(data - 1);
        } else if (role != Qt::DecorationRole) {
            if (const ArchiveTree* tree = archiveTreeOf(&source))
                holds = summary_->folders.count(folderPathOf(*tree, item)) != 0;
        }
        if (mark == EntryMark::kNone && !holds)
            return own;
        // A folder has no mark of its own, so it takes the changed colour even when all it holds
        // is added files.
        const bool added = mark == EntryMark::kAdded;
        switch (role) {
            case Qt::ForegroundRole:
                return added ? kAddedColour : kChangedColour;
            case Qt::FontRole: {
                QFont font;
                font.setBold(mark != EntryMark::kNone);
                font.setItalic(holds);
                return font;
            }
            case Qt::ToolTipRole:
                return own.toString() + (holds ? QStringLiteral("\nholds changed or added files")
                                         : added
                                             ? QStringLiteral("\nadded against the original")
                                             : QStringLiteral("\nchanged against the original"));
            case Qt::DecorationRole:
                if (mark != EntryMark::kNone && own.canConvert<QPixmap>())
                    return marked(std::uint8_t(source.picture(item)), mark, own.value<QPixmap>());
                return own;
            default:
                return own;
        }
    };
}

// The picture with a dot in its lower right corner: green with a plus for an
// added file, orange for a changed one.
QPixmap ChangeMarks::marked(std::uint8_t image, EntryMark mark, const QPixmap& picture) const {
    // The view asks for pictures again and again, so each is drawn once per picture number and
    // mark. The key leaves out the picture itself: a number must keep meaning the same picture.
    auto key = std::make_pair(image, mark);
    if (auto it = pictures_.find(key); it != pictures_.end())
        return it->second;
    QPixmap result = picture.isNull() ? QPixmap(16, 16) : picture;
    if (picture.isNull())
        result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // On a 16 by 16 picture the side is 9 and the dot's square starts at (7, 7); each arm of the
    // plus is then 2.52 long.
    const qreal side = std::min(result.width(), result.height()) * 0.5625;
    const QRectF dot(result.width() - side, result.height() - side, side, side);
    const QColor colour = mark == EntryMark::kAdded ? kAddedColour : kChangedColour;
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(colour);
    // Drawn half a pixel inwards, so that the white outline, 1 wide, is not cut off at the
    // picture's edge.
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    if (mark == EntryMark::kAdded) {
        painter.setPen(QPen(Qt::white, 1.5));
        const QPointF c = dot.center();
        const qreal arm = side * 0.28;
        painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
    // The painter has to let go of the pixmap before it is copied into the cache and returned.
    painter.end();
    pictures_.emplace(key, result);
    return result;
}

}  // namespace vestrel
