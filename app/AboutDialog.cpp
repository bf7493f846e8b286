/*
 * Runs the About box by a message map: the box centres itself on start, and OK and Cancel both end
 * it.
 */
#include "app/AboutDialog.h"

#include "resources/ResourceIds.h"

namespace vestrel {

namespace {

// The InitDialog row carries the template's own id, because the message sent at start has that id
// and no control's.
constexpr MessageMapEntry<AboutDialog> kMessageMap[] = {
    {MessageKind::InitDialog, res::kAboutDialog, NotifyCode::None, &AboutDialog::onInitDialog},
    {MessageKind::Command, res::kOk, NotifyCode::None, &AboutDialog::onEnd},
    {MessageKind::Command, res::kCancel, NotifyCode::None, &AboutDialog::onEnd},
};

}  // namespace

bool AboutDialog::processMessage(const Message& message, std::intptr_t& result) {
    return routeMessage(*this, kMessageMap, message, result);
}

std::intptr_t AboutDialog::onInitDialog(const Message&) {
    centerWindow();
    return 1;
}

std::intptr_t AboutDialog::onEnd(const Message& message) {
    // The result is the id of the command that closed the box.
    endDialog(message.id);
    return 0;
}

}  // namespace vestrel
