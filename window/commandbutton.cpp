/*
 * Paints a push button in layers: the style's bevel with the label emptied, then the caption as
 * wrapped text, then the focus ring on top.
 */
#include "commandbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "focusring.h"

namespace window {

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);  // bevel and focus frame, no label

    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    p.drawItemText(contents, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
    // Ended by hand because DrawFocusRing opens its own painter on this widget, and a paint device
    // takes only one active painter at a time.
    p.end();
    if (hasFocus()) DrawFocusRing(this, this, rect());
}

}  // namespace window
