#pragma once

#include <optional>
#include <string>

#include "archive/Extraction.h"

namespace vestrel {

class Dialog;

// The question an extraction run asks about each file that is there
// already, naming it: Replace, Skip, Replace all, Skip all or Cancel. An
// "all" answer holds for the rest of the run without asking again.
class OverwriteQuestion {
public:
    explicit OverwriteQuestion(Dialog* owner) : owner_(owner) {}

    // On the user-interface thread.
    OverwriteAnswer ask(const std::string& target);
    // For extractPlan on this thread, or on a worker thread: the worker
    // waits while the user-interface thread asks.
    OverwriteCheck here();
    OverwriteCheck fromWorker();

    static constexpr const char* kCaption = "Unstuff";

private:
    Dialog* owner_;
    std::optional<OverwriteAnswer> all_;
};

}  // namespace vestrel
