#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Dialog.h"
#include "archive/Extraction.h"
#include "archive/ui/GameSession.h"

namespace vestrel {

// The modal dialog (template 222) that shows an extraction run: a worker
// thread writes the files and reports each one to the label, the bar and the
// "n of N" line, then closes the dialog. It has no close box and ignores
// Escape; its Cancel button stops the run after the file being written.
// overwrite (called on the worker thread) decides about files that are there.
class ProgressDialog : public Dialog, public ArchiveReader {
public:
    ProgressDialog(GameSession& session, std::vector<ExtractionItem> plan, std::string destination,
                   OverwriteCheck overwrite = {});
    ~ProgressDialog() override;

    // What the worker did; waits for it to finish first.
    const ExtractionReport& report();

    std::intptr_t onInitDialog(const Message& message);
    std::intptr_t onCancelRun(const Message& message);

    bool cancelRequested() const { return cancel_; }

    // The archives close: the run stops after the file being written.
    void letGo() override;

    // Called on the worker thread before each file is written, for every
    // dialog; tests use it to act while a run is under way.
    static inline std::function<void(ProgressDialog& dialog, std::size_t index)> beforeFile;

protected:
    bool processMessage(const Message& message, std::intptr_t& result) override;

private:
    void work();
    void join();

    std::vector<ExtractionItem> plan_;
    std::string destination_;
    OverwriteCheck overwrite_;
    ExtractionReport report_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

}  // namespace vestrel
