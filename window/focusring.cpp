/*
 * Draws the ring as two nested frames, each made of four filled strips that stay inside their
 * rectangle.
 */
#include "focusring.h"

#include <QPainter>
#include <QWidget>

namespace window {

void DrawFocusRing(const QWidget* control, QPaintDevice* device, const QRect& area) {
    QPainter p(device);
    const auto band = [&p](const QRect& r, int width, const QColor& colour) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
        // QRect's bottom() is top + height - 1, hence the + 1: with top 0, height 33 and width 2,
        // the strip fills rows 31 and 32.
        p.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
        p.fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
        p.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
    };
    const QPalette& palette = control->palette();
    band(area, 2, palette.color(QPalette::Active, QPalette::Highlight));
    band(area.adjusted(2, 2, -2, -2), 1,
         palette.color(QPalette::Active, QPalette::HighlightedText));
}

}  // namespace window
