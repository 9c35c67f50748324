// The focus ring that every control which takes the focus draws while it has it, inside its own
// rectangle: Fusion marks a focused scroll bar or multi-line box not at all, and a focused button
// with a one-pixel tint.
#pragma once

class QPaintDevice;
class QRect;
class QWidget;

namespace window {

// Paints the focus ring along the inside of `area` on `device`, which belongs to `control`: two
// pixels in the control's highlight colour and, inside them, one in its highlighted-text colour,
// so that the ring stands out from any colour the sample's background can take.
void DrawFocusRing(const QWidget* control, QPaintDevice* device, const QRect& area);

}  // namespace window
