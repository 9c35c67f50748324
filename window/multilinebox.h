#pragma once

#include <QPlainTextEdit>

namespace window {

// A multi-line box that takes at most maxLength characters from the user: typing stops at the
// limit, and a paste, a drop or an input method's text is cut to the room left, never in the
// middle of a surrogate pair. Text that the program assigns is not cut. The limit keeps the text
// layout quick: Qt 6.4 wraps a line that has no break opportunity in time that grows with the
// square of its length (each line of a long word first measures the whole rest of the word, then
// is laid out again breaking anywhere), so a pasted megabyte without a space would freeze the
// window for minutes.
//
// A drag of the selection that starts with a move outside the box ends with the button's release:
// Qt's box would otherwise go on auto-scrolling with the button it believes held, and start a new
// drag with its next step, one that no release ends. With hideSelection (the default, as the
// design's) the selection is marked only while the box has the focus. The focus ring runs along
// the box's outer edge, over its frame and the margin inside it.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    // With hideSelection (as the design's boxes have it) the selection is marked only while the
    // box has the focus; it is given as the box is made, so that the box marks its selection once.
    explicit MultiLineBox(QWidget* parent = nullptr, bool hideSelection = true);

    // Room between the box's outer edge and its text: the focus ring's width.
    static constexpr int kRingWidth = 3;

    void setMaxLength(int length) { maxLength_ = length; }  // 0: no limit
    int maxLength() const { return maxLength_; }
    // `palette` with the selection's colours as this box marks or hides it: a palette given to
    // the box in this form is set once, without being marked again.
    QPalette withSelectionMarked(QPalette palette) const;
    // Keeps the first line in view whatever the user does: the box shows one line and never
    // scrolls, by the wheel, the keys or the mouse, to a line after it.
    void keepFirstLineInView();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    int room() const;  // how many characters may still come in, in place of the selection
    void markSelection();
    int maxLength_ = 0;
    bool hideSelection_ = true;
};

}  // namespace window
