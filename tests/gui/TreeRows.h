#pragma once
// The window shown with the demo fixture's ship folders open, and where a
// row of the tree lies, for clicks through the window.
#include <gtest/gtest.h>

#include <QTest>

#include "app/Controls.h"
#include "app/MainDialog.h"
#include "app/TreeModel.h"
#include "resources/ResourceIds.h"

namespace vestrel::testing {

// Shows the window, with the folders models and models/ship open.
inline void showWithShipOpen(MainDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    dialog.setTreeItemExpanded(res::kTree, dialog.archiveTree().folderItem("models"), true);
    dialog.setTreeItemExpanded(res::kTree, dialog.archiveTree().folderItem("models/ship"), true);
}

// The middle of the item's row in the window's coordinates.
inline QPoint rowInWindow(MainDialog& dialog, TreeItem item) {
    auto* tree = static_cast<TreeControl*>(dialog.control(res::kTree));
    const QModelIndex index = tree->treeModel().indexOf(item);
    return tree->viewport()->mapTo(dialog.window(), tree->visualRect(index).center());
}

}  // namespace vestrel::testing
