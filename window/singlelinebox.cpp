/*
 * Lets the line edit paint itself, then adds the focus ring on top.
 */
#include "singlelinebox.h"

#include "focusring.h"

namespace window {

SingleLineBox::SingleLineBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

void SingleLineBox::paintEvent(QPaintEvent* event) {
    // Comes first: the box's panel would cover a ring drawn earlier.
    QLineEdit::paintEvent(event);
    if (hasFocus()) DrawFocusRing(this, this, rect());
}

}  // namespace window
