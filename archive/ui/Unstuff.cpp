// "&Unstuff..." and "Extract to...": the main window's extraction commands.
#include <algorithm>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "app/StatusLine.h"
#include "app/Translation.h"
#include "archive/ui/OverwriteQuestion.h"
#include "archive/ui/ProgressDialog.h"
#include "archive/ui/TreePanel.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr std::size_t kListedFailures = 5;

}  // namespace

namespace {

std::size_t hardFailures(const ExtractionReport& report) {
    return report.failures.size() - report.zeroFilled();
}

// Files written whole with zeros where their archive is cut short, named:
// said the same way in the closing box and the status bar.
std::string damageNote(const ExtractionReport& report) {
    std::vector<const ExtractionFailure*> damaged;
    for (const ExtractionFailure& f : report.failures)
        if (f.zeroFilled)
            damaged.push_back(&f);
    if (damaged.empty())
        return {};
    if (damaged.size() == 1) {
        const ExtractionFailure& f = *damaged[0];
        return withArgs(translate("Unstuff",
                                  "%1 is damaged in its archive: written with zeros in place of "
                                  "%2 missing of its %3 bytes",
                                  nullptr, pluralCount(f.size)),
                        {f.path, groupDigits(f.size - f.held), groupDigits(f.size)});
    }
    std::string text = withArgs(translate("Unstuff",
                                          "%1 files are damaged in their archives, written with "
                                          "zeros in place of the missing bytes: ",
                                          nullptr, pluralCount(damaged.size())),
                                {groupDigits(damaged.size())});
    for (std::size_t i = 0; i < damaged.size() && i < kListedFailures; ++i)
        text += (i ? ", " : "") + damaged[i]->path;
    if (damaged.size() > kListedFailures)
        text += ", ...";
    return text;
}

}  // namespace

std::string unstuffOutcome(const ExtractionReport& report, const std::string& destination) {
    const std::size_t written = report.written();
    const int files = pluralCount(report.files);
    std::string text =
        written == report.files
            ? withArgs(report.files == 1
                           ? translate("Unstuff", "Unstuffed %1 file to %2", nullptr, files)
                           : translate("Unstuff", "Unstuffed %1 files to %2", nullptr, files),
                       {groupDigits(report.files), destination})
            : withArgs(report.files == 1
                           ? translate("Unstuff", "Unstuffed %1 of %2 file to %3", nullptr, files)
                           : translate("Unstuff", "Unstuffed %1 of %2 files to %3", nullptr, files),
                       {groupDigits(written), groupDigits(report.files), destination});
    if (report.replaced > 0)
        text +=
            withArgs(translate("Unstuff", " (%1 replaced)", nullptr, pluralCount(report.replaced)),
                     {groupDigits(report.replaced)});
    if (report.skipped > 0)
        text += withArgs(translate("Unstuff", "; %1 skipped, already there", nullptr,
                                   pluralCount(report.skipped)),
                         {groupDigits(report.skipped)});
    if (report.notStarted > 0)
        text += withArgs(translate("Unstuff", "; cancelled, %1 not written", nullptr,
                                   pluralCount(report.notStarted)),
                         {groupDigits(report.notStarted)});
    if (hardFailures(report) > 0)
        text += withArgs(translate("Unstuff", "; %1 could not be written", nullptr,
                                   pluralCount(hardFailures(report))),
                         {groupDigits(hardFailures(report))});
    if (std::string damage = damageNote(report); !damage.empty())
        text += "; " + damage;
    return text;
}

std::string unstuffMessage(const ExtractionReport& report, const std::string& destination) {
    std::string text = translate("Unstuff", "Unstuffed done");
    if (!destination.empty()) {
        const bool one = report.files == 1;
        text += "\n\n" + withArgs(one ? translate("Unstuff", "%1 of %2 file written to %3.", nullptr,
                                                  pluralCount(report.files))
                                      : translate("Unstuff", "%1 of %2 files written to %3.", nullptr,
                                                  pluralCount(report.files)),
                                  {std::to_string(report.written()), std::to_string(report.files),
                                   destination});
        if (report.replaced > 0)
            text += "\n" + (report.replaced == 1
                                ? translate("Unstuff", "1 of them replaced a file that was there.")
                                : withArgs(translate("Unstuff",
                                                     "%1 of them replaced files that were there.",
                                                     nullptr, pluralCount(report.replaced)),
                                           {std::to_string(report.replaced)}));
        if (report.skipped > 0)
            text += "\n" + (report.skipped == 1
                                ? translate("Unstuff", "1 skipped: it was there already.")
                                : withArgs(translate("Unstuff", "%1 skipped: they were there already.",
                                                     nullptr, pluralCount(report.skipped)),
                                           {std::to_string(report.skipped)}));
        if (report.notStarted > 0)
            text += "\n" + (report.notStarted == 1
                                ? translate("Unstuff", "Cancelled: 1 file not written.")
                                : withArgs(translate("Unstuff", "Cancelled: %1 files not written.",
                                                     nullptr, pluralCount(report.notStarted)),
                                           {std::to_string(report.notStarted)}));
    }
    if (hardFailures(report) > 0) {
        std::size_t files = std::max(report.files, report.failures.size());
        text +=
            "\n\n" + withArgs(translate("Unstuff", "%1 of %2 files could not be written:", nullptr,
                                        pluralCount(files)),
                              {std::to_string(hardFailures(report)), std::to_string(files)});
        std::size_t listed = 0;
        for (const ExtractionFailure& f : report.failures) {
            if (f.zeroFilled)
                continue;
            if (listed++ == kListedFailures) {
                text += "\n...";
                break;
            }
            text += "\n" + f.path + (f.reason.empty() ? "" : " (" + f.reason + ")");
        }
    }
    if (std::string damage = damageNote(report); !damage.empty())
        text += "\n\n" + damage + ".";
    return text;
}

// Every selected item in one run. The closing box says how many files were
// written where whenever more than one item was chosen or the run was
// cancelled; for one item it stays as it always was.
void TreePanel::unstuff() {
    const std::vector<TreeItem> selected = dialog_.treeSelectedItems(res::kTree);
    ExtractionReport report;
    std::string summaryDestination;
    if (auto destination = pickFolder(
            &dialog_, translate("Unstuff", "Select folder. The files will be unstuffed there:"),
            PlaceKind::Extraction)) {
        if (selected.empty())
            reportOutcome_(translate("Unstuff", "Not unstuffed: nothing is selected in the tree"));
        else
            report = unstuffItems(selected, *destination);
        if (selected.size() > 1 || report.notStarted > 0 || report.replaced > 0 ||
            report.skipped > 0)
            summaryDestination = *destination;
        if (report.files > 0)
            reportOutcome_(unstuffOutcome(report, *destination));
    }
    bool complete = report.failures.empty() && report.notStarted == 0;
    messageBox(&dialog_, unstuffMessage(report, summaryDestination),
               translate("Caption", "Information"),
               complete ? MessageIcon::Information : MessageIcon::Warning);
}

// One file is written at once, flat; anything more by the progress dialog's
// worker: files flat, folders with their structure from the folder down.
ExtractionReport TreePanel::unstuffItems(const std::vector<TreeItem>& items,
                                         const std::string& destination) {
    std::vector<ExtractionItem> plan = planExtraction(shownTree(), items);
    OverwriteQuestion question(&dialog_);
    if (items.size() == 1 && !shownTree().isFolder(items[0]))
        return extractPlan(archives(), plan, destination, {}, nullptr, question.here());
    ProgressDialog progress(session_, std::move(plan), destination, question.fromWorker());
    progress.runModal(res::kProgressDialog, &dialog_);
    return progress.report();
}

}  // namespace vestrel
