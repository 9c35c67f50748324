// What a screen reader reads of the window's one-line box, the "Hex Value" box.
//
// Qt presents a QLineEdit with text-attribute runs of no length (every run starts and ends at the
// offset asked about), and a screen reader that reads a line as the joined text of its runs then
// drops its last character. The box also has the three channel labels as its labels, since their
// access keys lead to it; a screen reader names a box after its labels before its own accessible
// name, and would call it "Red". AccessibleSingleLineBox presents the box's whole text as one
// run, and its own name alone: the labels' access keys still lead to it, and the labels still
// say which box they lead to. The rest of its text interface is what Qt's own line edit offers
// a screen reader: the text, the caret, the selection and where each character stands. The box
// shows a computed value, which an edit through the accessibility bus would not change: it
// offers no editable text.
#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace window {

class AccessibleSingleLineBox : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleSingleLineBox(QLineEdit* box);

    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}  // the box shows its whole value
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QLineEdit* box() const;
};

}  // namespace window
