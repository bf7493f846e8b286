#pragma once

#include "app/Dialog.h"

namespace vestrel {

// The About box (template 100): ends with OK, Enter, Escape or its close box.
class AboutDialog : public Dialog {
public:
    std::intptr_t onInitDialog(const Message& message);
    std::intptr_t onEnd(const Message& message);

protected:
    bool processMessage(const Message& message, std::intptr_t& result) override;
};

}  // namespace vestrel
