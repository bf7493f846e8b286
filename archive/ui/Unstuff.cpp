// "&Unstuff..." and "Extract to...": the main window's extraction commands.
#include <algorithm>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "app/StatusLine.h"
#include "archive/ui/OverwriteQuestion.h"
#include "archive/ui/ProgressDialog.h"
#include "archive/ui/TreePanel.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// The hard failures and the damaged files are each cut off at this number, counted separately.
constexpr std::size_t kListedFailures = 5;

}  // namespace

namespace {

// A zero-filled file is listed among the failures although it was written, so it is taken off
// here: 7 failures with 2 zero-filled give 5. The difference is unsigned, so zeroFilled() must not
// exceed the size of the list.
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
    // An empty text means that there is no damage; both callers test for it before they add a
    // separator.
    if (damaged.empty())
        return {};
    // A single file gets its figures: with a size of 900 and 600 held, 300 bytes are missing of
    // its 900. Several files are only named.
    if (damaged.size() == 1) {
        const ExtractionFailure& f = *damaged[0];
        return f.path + " is damaged in its archive: written with zeros in place of " +
               groupDigits(f.size - f.held) + " missing of its " + groupDigits(f.size) + " bytes";
    }
    std::string text = groupDigits(damaged.size()) +
                       " files are damaged in their archives, written with zeros in place of "
                       "the missing bytes: ";
    for (std::size_t i = 0; i < damaged.size() && i < kListedFailures; ++i)
        text += (i ? ", " : "") + damaged[i]->path;
    // Six damaged files give five names and then the dots; exactly five give no dots.
    if (damaged.size() > kListedFailures)
        text += ", ...";
    return text;
}

}  // namespace

std::string unstuffOutcome(const ExtractionReport& report, const std::string& destination) {
    const std::size_t written = report.written();
    // With 3 of 5 files written this reads "Unstuffed 3 of 5 files to ..."; when all were written
    // the "3 of" part falls away. The singular follows the number of files planned, not the number
    // written.
    std::string text =
        "Unstuffed " + (written == report.files ? "" : groupDigits(written) + " of ") +
        groupDigits(report.files) + (report.files == 1 ? " file" : " files") + " to " + destination;
    if (report.replaced > 0)
        text += " (" + groupDigits(report.replaced) + " replaced)";
    if (report.skipped > 0)
        text += "; " + groupDigits(report.skipped) + " skipped, already there";
    if (report.notStarted > 0)
        text += "; cancelled, " + groupDigits(report.notStarted) + " not written";
    if (hardFailures(report) > 0)
        text += "; " + groupDigits(hardFailures(report)) + " could not be written";
    if (std::string damage = damageNote(report); !damage.empty())
        text += "; " + damage;
    return text;
}

std::string unstuffMessage(const ExtractionReport& report, const std::string& destination) {
    std::string text = "Unstuffed done";
    // Without a destination all the counts are left out, but failures and damage are still told
    // below.
    if (!destination.empty()) {
        text += formatC("\n\n%zu of %zu %s written to ", report.written(), report.files,
                        report.files == 1 ? "file" : "files") +
                destination + ".";
        if (report.replaced > 0)
            text += report.replaced == 1
                        ? std::string("\n1 of them replaced a file that was there.")
                        : formatC("\n%zu of them replaced files that were there.", report.replaced);
        if (report.skipped > 0)
            text += report.skipped == 1
                        ? std::string("\n1 skipped: it was there already.")
                        : formatC("\n%zu skipped: they were there already.", report.skipped);
        if (report.notStarted > 0)
            text += formatC("\nCancelled: %zu %s not written.", report.notStarted,
                            report.notStarted == 1 ? "file" : "files");
    }
    if (hardFailures(report) > 0) {
        // The list of failures can be longer than the count of files; the larger number is taken
        // so that the line never says "3 of 2".
        std::size_t files = std::max(report.files, report.failures.size());
        text += formatC("\n\n%zu of %zu files could not be written:", hardFailures(report), files);
        std::size_t listed = 0;
        for (const ExtractionFailure& f : report.failures) {
            if (f.zeroFilled)
                continue;
            // The test comes before the name is added, so the sixth hard failure turns into the
            // dots and five are listed in full. Zero-filled files were passed over above and use
            // up no place.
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
            &dialog_, "Select folder. The files will be unstuffed there:", PlaceKind::Extraction)) {
        if (selected.empty())
            reportOutcome_("Not unstuffed: nothing is selected in the tree");
        else
            report = unstuffItems(selected, *destination);
        // A replaced or skipped file brings the destination, and with it the counts, into the box
        // even for a single item.
        if (selected.size() > 1 || report.notStarted > 0 || report.replaced > 0 ||
            report.skipped > 0)
            summaryDestination = *destination;
        // A report without files leaves the status bar alone, so the line about the empty
        // selection is not overwritten.
        if (report.files > 0)
            reportOutcome_(unstuffOutcome(report, *destination));
    }
    // Zero-filled files count as failures here, so a damaged archive brings the warning icon even
    // when every file was written.
    bool complete = report.failures.empty() && report.notStarted == 0;
    messageBox(&dialog_, unstuffMessage(report, summaryDestination), "Information",
               complete ? MessageIcon::Information : MessageIcon::Warning);
}

// One file is written at once, flat; anything more by the progress dialog's
// worker: files flat, folders with their structure from the folder down.
ExtractionReport TreePanel::unstuffItems(const std::vector<TreeItem>& items,
                                         const std::string& destination) {
    // The item numbers come from the view, so they must be looked up in the tree it shows; while
    // the filter narrows it, the same numbers in the session's tree may mean other files.
    std::vector<ExtractionItem> plan = planExtraction(shownTree(), items);
    // Declared before the progress dialog and therefore destroyed after it, so the question
    // outlives the dialog that was given its callback.
    OverwriteQuestion question(&dialog_);
    // This case runs on the calling thread and asks through here(); the worker's run below needs
    // fromWorker() instead. The size is tested before items[0] is touched.
    if (items.size() == 1 && !shownTree().isFolder(items[0]))
        return extractPlan(archives(), plan, destination, {}, nullptr, question.here());
    ProgressDialog progress(session_, std::move(plan), destination, question.fromWorker());
    progress.runModal(res::kProgressDialog, &dialog_);
    // Read only after runModal has returned.
    return progress.report();
}

}  // namespace vestrel
