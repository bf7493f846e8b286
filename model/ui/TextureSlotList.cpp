/*
 * Shows a model's texture slots in a list box, one line per slot in slot order, so a row number is
 * also a slot index. Each call to show rebuilds the lines from the slots passed in, and
 * selectedSlot reads the choice back from the widget. Files dropped on the list set the selection
 * first and are then handed to the dialog.
 */
#include "model/ui/TextureSlotList.h"

#include <QDropEvent>
#include <QListWidget>

#include "app/Dialog.h"
#include "app/Translation.h"

namespace vestrel {

namespace {

// The slot's line as TextureSlots::slotLine words it ("2: (none)",
// "3: deck_d.dds (failed: <why>)"), in the window's language.
QString slotLine(const TextureSlots& shown, std::size_t i) {
    const std::string number = std::to_string(i + 1);
    if (shown.slotNames[i].empty())
        return QString::fromStdString(
            withArgs(translate("TextureSlotList", "%1: (none)"), {number}));
    if (shown.slotFailures[i].empty())
        return QString::fromStdString(number + ": " + shown.slotNames[i]);
    return QString::fromStdString(withArgs(translate("TextureSlotList", "%1: %2 (failed: %3)"),
                                           {number, shown.slotNames[i], shown.slotFailures[i]}));
}

}  // namespace

// The list control is also the QObject parent, so Qt deletes this object along with it.
TextureSlotList::TextureSlotList(Dialog& dialog, int listId)
    : QObject(dialog.control(listId)),
      dialog_(dialog),
      listId_(listId),
      list_(qobject_cast<QListWidget*>(dialog.control(listId))) {
    if (!list_)
        return;
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->viewport()->setAcceptDrops(true);
    // Drag events reach an item view through its viewport, so the filter sits there.
    list_->viewport()->installEventFilter(this);
}

void TextureSlotList::show(const TextureSlots& shown) {
    if (!list_)
        return;
    // This drops the selection too; moveTexture sets the caret again after its refill.
    list_->clear();
    for (std::size_t i = 0; i < shown.slotCount(); ++i) {
        auto* item = new QListWidgetItem(slotLine(shown, i), list_);
        if (!shown.slotFailures[i].empty())
            item->setToolTip(QString::fromStdString(shown.slotFailures[i]));
    }
}

int TextureSlotList::selectedSlot() const {
    if (!list_)
        return -1;
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

// The list's own handling of drags is left off (it moves items inside the
// list); a file from a file manager over a line marks that line.
bool TextureSlotList::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // Qt derives the enter and move events from QDropEvent, so the cast holds for all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> paths = droppedFilePaths(drop);
    if (paths.empty()) {
        event->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        // Below the last line there is no item and the row is -1, which clears the selection.
        const int row = list_->row(list_->itemAt(drop->position().toPoint()));
        if (row >= 0)
            list_->setCurrentRow(row);
        else
            list_->clearSelection();
        dialog_.dropFiles(std::move(paths), listId_);
    }
    return true;
}

}  // namespace vestrel
