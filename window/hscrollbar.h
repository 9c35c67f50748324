#pragma once

#include <QScrollBar>

namespace window {

// A horizontal scroll bar that turns QScrollBar's signals into the two events the procedures are
// bound to: Scroll at every step of a thumb drag, with the value already at the thumb, and Change
// once for every other move (arrow, track, key, wheel) and for a release of the thumb at a new
// position. It also takes the focus and moves with the keyboard, Right and End towards 255: every
// Left and Right, with any modifier and on the keypad, moves the way its arrow points. It draws
// the focus ring while it has the focus.
class HScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit HScrollBar(QWidget* parent = nullptr);

signals:
    void Scroll();
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int valueAtPress_ = 0;
};

}  // namespace window
