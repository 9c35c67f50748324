#include "controls.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace window {

HScrollBar::HScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A press on the thumb or a drag step emits valueChanged with the slider down; every other move
    // emits it with the slider up. The release emits no valueChanged of its own.
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (isSliderDown())
            emit Scroll();
        else
            emit Change();
    });
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { valueAtPress_ = value(); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (value() != valueAtPress_) emit Change();
    });
}

void HScrollBar::keyPressEvent(QKeyEvent* event) {
    // QScrollBar runs its controls inverted, so that the wheel and Up/Down scroll as on a vertical
    // bar; that also makes Right decrease a horizontal bar. Right adds, Left subtracts, mirrored in
    // right-to-left layouts; every other key and the wheel keep Qt's handling.
    const bool right = event->key() == Qt::Key_Right, left = event->key() == Qt::Key_Left;
    if ((right || left) && event->modifiers() == Qt::NoModifier) {
        const bool add = right != isRightToLeft();
        triggerAction(add ? SliderSingleStepAdd : SliderSingleStepSub);
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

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
}

}  // namespace window
