#pragma once

#include <QObject>

#include "model/TextureSlots.h"

class QListWidget;

namespace vestrel {

class Dialog;

// The texture list box: one line per surface ("1: hull_d.dds", "2: (none)",
// and why a texture gives no picture). Files dropped on a line select it and
// reach the dialog as a drop on the list (DropFiles with the list's id), so
// the textures among them go into that slot.
class TextureSlotList : public QObject {
public:
    TextureSlotList(Dialog& dialog, int listId);

    // Shows the slots, one line each; the selection goes.
    void show(const TextureSlots& shown);
    // The slot whose line is selected, or -1.
    int selectedSlot() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dialog& dialog_;
    int listId_;
    QListWidget* list_;
};

}  // namespace vestrel
