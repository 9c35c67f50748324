// The window's control classes where Qt's own differ from what the window needs.
//
// HScrollBar turns QScrollBar's signals into the two events the procedures are bound to: Scroll at
// every step of a thumb drag, with the value already at the thumb, and Change once for every other
// move (arrow, track, key, wheel) and for a release of the thumb at a new position. It also takes
// the focus and moves with the keyboard, Right and End towards 255.
//
// TextBox is a multi-line box that takes at most maxLength characters from the user: typing stops
// at the limit, and a paste, a drop or an input method's text is cut to the room left, never in
// the middle of a surrogate pair. Text that the program assigns is not cut. The limit keeps the
// text layout quick: Qt 6.4 wraps a line that has no break opportunity in time that grows with the
// square of its length (each line of a long word first measures the whole rest of the word, then
// is laid out again breaking anywhere), so a pasted megabyte without a space would freeze the
// window for minutes.
//
// CommandButton is a push button whose caption wraps over its lines at word boundaries, as a
// caption longer than the button's width does; Qt's own button draws a single line.
#pragma once

#include <QPlainTextEdit>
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

class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    void setMaxLength(int length) { maxLength_ = length; }  // 0: no limit
    int maxLength() const { return maxLength_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int room() const;  // how many characters may still come in, in place of the selection
    int maxLength_ = 0;
};

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace window
