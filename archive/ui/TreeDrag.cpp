// Dragging archive files and folders out of the tree: they are written into
// a folder of the drag's own first (files flat, folders with their
// structure), then handed to the program they are dropped on.
#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/Translation.h"
#include "archive/Extraction.h"
#include "archive/ui/ProgressDialog.h"
#include "archive/ui/TreePanel.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"
#include "util/Platform.h"

namespace vestrel {

namespace {

namespace fs = std::filesystem;

// Above these the files are written behind the progress box.
constexpr std::size_t kQuickDragFiles = 64;
constexpr std::uint64_t kQuickDragBytes = 16 * 1024 * 1024;

// A fresh folder under the system's temporary folder for one drag.
std::string makeDragFolder() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
        return {};
    for (unsigned n = 0; n < 1000; ++n) {
        fs::path candidate =
            base / ("vestrel-drag-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                    std::to_string(n));
        if (fs::create_directory(candidate, ec))
            return platform::utf8Of(candidate);
    }
    return {};
}

}  // namespace

std::optional<std::vector<std::string>> TreePanel::prepareDrag(const std::vector<TreeItem>& items) {
    std::vector<ExtractionItem> plan = planExtraction(shownTree(), items);
    if (plan.empty())
        return std::nullopt;
    // The previous drag's files have been taken by now.
    if (!dragFolder_.empty()) {
        std::error_code ec;
        fs::remove_all(dragFolder_, ec);
    }
    dragFolder_ = makeDragFolder();
    if (dragFolder_.empty())
        return std::nullopt;

    std::uint64_t bytes = 0;
    for (const ExtractionItem& item : plan)
        if (item.entry < archives().entries().size())
            bytes += archives().entries()[item.entry].size;
    ExtractionReport report;
    if (plan.size() > kQuickDragFiles || bytes > kQuickDragBytes) {
        ProgressDialog progress(session_, std::move(plan), dragFolder_);
        progress.runModal(res::kProgressDialog, &dialog_);
        report = progress.report();
    } else {
        report = extractPlan(archives(), plan, dragFolder_);
    }
    if (!report.failures.empty() || report.notStarted > 0) {
        if (!report.failures.empty())
            messageBox(&dialog_, unstuffMessage(report), translate("Caption", "Information"),
                       MessageIcon::Warning);
        return std::nullopt;
    }

    // What the drop receives: each chosen file and folder at the top.
    std::vector<std::string> top;
    for (TreeItem item : items) {
        bool below = false;
        for (TreeItem p = shownTree().parent(item); p > kTreeRoot; p = shownTree().parent(p))
            below = below || std::find(items.begin(), items.end(), p) != items.end();
        if (below)
            continue;
        const std::string name = shownTree().isFolder(item) ? std::string(shownTree().name(item))
                                                            : fileNameOf(treeItemPath(item));
        std::string path = dragFolder_ + "/" + name;
        if (std::find(top.begin(), top.end(), path) == top.end())
            top.push_back(std::move(path));
    }
    return top;
}

void TreePanel::beginDrag() {
    if (auto files = prepareDrag(dialog_.treeSelectedItems(res::kTree)))
        dialog_.dragFiles(*files);
}

}  // namespace vestrel
