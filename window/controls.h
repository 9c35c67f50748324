// The window's control classes where Qt's own differ from what the window needs.
//
// HScrollBar turns QScrollBar's signals into the two events the procedures are bound to: Scroll at
// every step of a thumb drag, with the value already at the thumb, and Change once for every other
// move (arrow, track, key, wheel) and for a release of the thumb at a new position. It also takes
// the focus and moves with the keyboard, Right and End towards 255.
//
// CommandButton is a push button whose caption wraps over its lines at word boundaries, as a
// caption longer than the button's width does; Qt's own button draws a single line.
#pragma once

#include <QPushButton>
#include <QScrollBar>

namespace window {

class HScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit HScrollBar(QWidget* parent = nullptr);

signals:
    void Scroll();
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int valueAtPress_ = 0;
};

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace window
