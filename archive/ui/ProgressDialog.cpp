/*
 * Runs an extraction on a worker thread behind a progress dialog. onInitDialog() starts work(),
 * which passes the plan to extractPlan(), posts progress to the controls and stores the outcome in
 * report_. Cancelling sets a flag that extractPlan() is given, and join() is the one place where
 * the thread is waited for.
 */
#include "archive/ui/ProgressDialog.h"

#include <exception>

#include "app/Translation.h"
#include "resources/ResourceIds.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr MessageMapEntry<ProgressDialog> kMessageMap[] = {
    {MessageKind::InitDialog, res::kProgressDialog, NotifyCode::None,
     &ProgressDialog::onInitDialog},
    {MessageKind::Command, res::kProgressCancel, NotifyCode::None, &ProgressDialog::onCancelRun},
};

}  // namespace

ProgressDialog::ProgressDialog(GameSession& session, std::vector<ExtractionItem> plan,
                               std::string destination, OverwriteCheck overwrite)
    : ArchiveReader(session),
      plan_(std::move(plan)),
      destination_(std::move(destination)),
      overwrite_(std::move(overwrite)) {}

ProgressDialog::~ProgressDialog() {
    // Destroying a std::thread that is still joinable would end the process.
    join();
}

bool ProgressDialog::processMessage(const Message& message, std::intptr_t& result) {
    return routeMessage(*this, kMessageMap, message, result);
}

std::intptr_t ProgressDialog::onInitDialog(const Message&) {
    centerWindow();
    worker_ = std::thread([this] { work(); });
    return 1;
}

std::intptr_t ProgressDialog::onCancelRun(const Message&) {
    cancel_ = true;
    // The dialog stays open after this, until the worker posts its end.
    enable(res::kProgressCancel, false);
    return 0;
}

// Runs on the worker thread. It reaches the window only through queued
// updates, and the last thing it does is to ask the dialog to close, so the
// dialog always closes, whatever happened.
void ProgressDialog::work() {
    // An exception leaving a thread's function would end the process, so it becomes a failure in
    // the report, with an empty path.
    try {
        report_ = extractPlan(
            session_.archives(), plan_, destination_,
            [this](std::size_t index, std::size_t count, const std::string& path) {
                if (index == 0)
                    postRange(res::kProgressBar, 0, int(count));
                postText(res::kProgressLabel, path);
                // The bar shows the files done, the text the one in hand: at index 2 of 10 the bar
                // stands at 2 and the text reads "3 of 10".
                postPos(res::kProgressBar, int(index));
                postText(res::kProgressCount,
                         withArgs(translate("ProgressDialog", "%1 of %2"),
                                  {std::to_string(index + 1), std::to_string(count)}));
                if (beforeFile)
                    beforeFile(*this, index);
            },
            &cancel_, overwrite_);
    } catch (const std::exception& e) {
        report_.failures.push_back({"", e.what()});
    }
    postEndDialog(0);
}

void ProgressDialog::letGo() {
    cancel_ = true;
    join();
}

void ProgressDialog::join() {
    if (worker_.joinable())
        worker_.join();
}

// Joins first, because the worker writes report_; a call during the run waits for its end.
const ExtractionReport& ProgressDialog::report() {
    join();
    return report_;
}

}  // namespace vestrel
