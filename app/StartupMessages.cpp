/*
 * Swaps Qt's message handler for one that stores messages, until release puts the earlier handler
 * back and replays them to it in order. A fatal message ends the process at once instead, with one
 * line made from it and the first stored window system warning. The destructor releases too, so
 * stored messages are still passed on when the caller returns early.
 */
#include "app/StartupMessages.h"

#include <cstdio>
#include <cstdlib>

namespace vestrel {

namespace {

// Qt takes a plain function as its handler, so hold finds its object through this pointer.
StartupMessages* active = nullptr;

}  // namespace

StartupMessages::StartupMessages() {
    active = this;
    holding_ = true;
    previous_ = qInstallMessageHandler(&StartupMessages::hold);
}

StartupMessages::~StartupMessages() {
    release();
}

void StartupMessages::release() {
    if (!holding_)
        return;
    holding_ = false;
    // Restored before the replay, so messages raised meanwhile are not appended to held_ while the
    // loop walks it.
    qInstallMessageHandler(previous_);
    active = nullptr;
    for (const Held& h : held_) {
        QMessageLogContext context(nullptr, 0, nullptr, h.category.constData());
        if (previous_)
            previous_(h.type, context, h.text);
    }
    held_.clear();
}

QString StartupMessages::failureLine(const QString& firstReason, const QString& fatal) {
    const QString fatalLine = fatal.section('\n', 0, 0).simplified();
    if (!fatal.contains("platform plugin"))
        return "vestrel: " + fatalLine;
    QString reason = firstReason.simplified();
    if (reason.isEmpty() || reason == "could not connect to display") {
        reason =
            qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                : "no window system answered";
    }
    return "vestrel: no display to open the window on: " + reason;
}

void StartupMessages::hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartupMessages* self = active;
    if (!self)
        return;
    if (type == QtFatalMsg) {
        // Qt cannot go on; without a window system its first warning says why.
        QString first;
        for (const Held& h : self->held_) {
            if (h.category.startsWith("qt.qpa")) {
                first = h.text;
                break;
            }
        }
        std::fprintf(stderr, "%s\n", qPrintable(failureLine(first, text)));
        // _Exit need not flush streams, and it skips destructors and exit handlers.
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The context's strings may not outlive this call, so the category is copied.
    self->held_.push_back(
        {type, QByteArray(context.category ? context.category : "default"), text});
}

}  // namespace vestrel
