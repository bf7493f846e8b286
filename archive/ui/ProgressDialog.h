#pragma once

#include <string>
#include <thread>

#include "app/Dialog.h"
#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"

namespace vestrel {

// The modal dialog (template 222) that shows a folder's extraction: a worker
// thread writes the files and reports each one to the label and the bar,
// then closes the dialog. It has no close box and ignores Escape.
class ProgressDialog : public Dialog {
public:
    ProgressDialog(const ArchiveSet& archives, const ArchiveTree& tree, TreeItem folder,
                   std::string destination);
    ~ProgressDialog() override;

    // What the worker did; waits for it to finish first.
    const ExtractionReport& report();

    std::intptr_t onInitDialog(const Message& message);

protected:
    bool processMessage(const Message& message, std::intptr_t& result) override;

private:
    void work();
    void join();

    const ArchiveSet& archives_;
    const ArchiveTree& tree_;
    TreeItem folder_;
    std::string destination_;
    ExtractionReport report_;
    std::thread worker_;
};

}  // namespace vestrel
