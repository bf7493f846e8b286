#include "preview/gl/PreviewControl.h"

#include <QFrame>

#include "preview/PreviewRenderer.h"

namespace vestrel {

// Placeholder until the OpenGL preview is built: a sunken, empty panel.
QWidget* createPreviewControl(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

bool attachPreview(QWidget* control, PreviewRenderer& renderer) {
    return renderer.attach(nullptr, control->width(), control->height());
}

}  // namespace vestrel
