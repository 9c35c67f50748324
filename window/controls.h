// The window's control classes where Qt's own differ from what the window needs.
//
// HScrollBar turns QScrollBar's signals into the two events the procedures are bound to: Scroll at
// every step of a thumb drag, with the value already at the thumb, and Change once for every other
// move (arrow, track, key, wheel) and for a release of the thumb at a new position. It also takes
// the focus and moves with the keyboard, Right and End towards 255.
//
// CommandButton is a push button whose caption wraps over its lines at word boundaries, as a
// caption longer than the button's width does; Qt's own button draws a single line.
//
// Every control that takes the focus draws the same focus ring while it has it, inside its own
// rectangle: Fusion marks a focused scroll bar or multi-line box not at all, and a focused button
// with a one-pixel tint. MultiLineBox and SingleLineBox are Qt's text boxes with that ring.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace window {

// Paints the focus ring along the inside of `area` on `device`, which belongs to `control`: two
// pixels in the control's highlight colour and, inside them, one in its highlighted-text colour,
// so that the ring stands out from any colour the sample's background can take.
void DrawFocusRing(const QWidget* control, QPaintDevice* device, const QRect& area);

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

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The ring runs along the box's outer edge, over its frame and the margin inside it.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget* parent = nullptr);

    // Room between the box's outer edge and its text: the focus ring's width.
    static constexpr int kRingWidth = 3;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class SingleLineBox : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace window
