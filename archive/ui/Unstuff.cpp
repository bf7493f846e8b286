// "&Unstuff...": the main window's extraction command.
#include <algorithm>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "app/StatusLine.h"
#include "archive/ui/ProgressDialog.h"
#include "resources/ResourceIds.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr std::size_t kListedFailures = 5;

}  // namespace

std::string unstuffOutcome(const ExtractionReport& report, const std::string& destination) {
    const std::size_t written = report.files - std::min(report.files, report.failures.size());
    std::string text = "Unstuffed " + groupDigits(written) + (written == 1 ? " file" : " files") +
                       " to " + destination;
    if (!report.failures.empty())
        text += "; " + groupDigits(report.failures.size()) + " could not be written";
    return text;
}

std::string unstuffMessage(const ExtractionReport& report) {
    std::string text = "Unstuffed done";
    if (report.failures.empty())
        return text;
    std::size_t files = std::max(report.files, report.failures.size());
    text += formatC("\n\n%zu of %zu files could not be written:", report.failures.size(), files);
    for (std::size_t i = 0; i < report.failures.size() && i < kListedFailures; ++i) {
        const ExtractionFailure& f = report.failures[i];
        text += "\n" + f.path + (f.reason.empty() ? "" : " (" + f.reason + ")");
    }
    if (report.failures.size() > kListedFailures)
        text += "\n...";
    return text;
}

std::intptr_t MainDialog::onUnstuff(const Message&) {
    TreeItem selected = treeSelection(res::kTree);
    ExtractionReport report;
    if (auto destination =
            browseForFolder(this, "Select folder. The files will be unstuffed there:")) {
        if (selected != kNoItem)
            report = unstuffItem(selected, *destination);
        if (report.files > 0)
            reportOutcome(unstuffOutcome(report, *destination));
    }
    messageBox(this, unstuffMessage(report), "Information",
               report.failures.empty() ? MessageIcon::Information : MessageIcon::Warning);
    return 0;
}

// A file is written at once, flat; a folder by the progress dialog's worker,
// with its structure from the folder down.
ExtractionReport MainDialog::unstuffItem(TreeItem item, const std::string& destination) {
    ExtractionReport report;
    std::uint32_t data = shownTree().node(item).data;
    if (data == 0) {
        ProgressDialog progress(archives, shownTree(), item, destination);
        progress.runModal(res::kProgressDialog, this);
        return progress.report();
    }
    if (data > archives.entries().size())
        return report;
    const ArchiveEntry& entry = archives.entries()[data - 1];
    report.files = 1;
    Status status = extractEntry(entry, destination, "", false);
    if (!status)
        report.failures.push_back({entry.path, status.message()});
    return report;
}

}  // namespace vestrel
