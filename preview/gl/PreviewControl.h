#pragma once

class QWidget;

namespace vestrel {

class PreviewRenderer;

// Creates the preview control (1019) inside parent.
QWidget* createPreviewControl(QWidget* parent);

// Gives the renderer the control's graphics device and routes the control's
// mouse input to it; the renderer is released when the control is destroyed.
// Returns what PreviewRenderer::attach returns.
bool attachPreview(QWidget* control, PreviewRenderer& renderer);

}  // namespace vestrel
