#include "hscrollbar.h"

#include <QKeyEvent>

#include "focusring.h"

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
    // right-to-left layouts, whatever modifier is held and also from the keypad (where Qt moves
    // the bar all the same, inverted); every other key and the wheel keep Qt's handling.
    const bool right = event->key() == Qt::Key_Right, left = event->key() == Qt::Key_Left;
    if (right || left) {
        const bool add = right != isRightToLeft();
        triggerAction(add ? SliderSingleStepAdd : SliderSingleStepSub);
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

void HScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (hasFocus()) DrawFocusRing(this, this, rect());
}

}  // namespace window
