/*
 * Answers accessibility queries about a line edit by asking the widget at each call, so no copy of
 * the text, caret or selection can go stale. Clients reach the text methods through the pointer
 * that interface_cast returns. A range of offsets stops before its end offset. Rectangles and
 * points are exchanged in screen coordinates and converted to the box's own here.
 */
#include "accessibletext.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace window {

AccessibleSingleLineBox::AccessibleSingleLineBox(QLineEdit* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

QLineEdit* AccessibleSingleLineBox::box() const { return static_cast<QLineEdit*>(widget()); }

QAccessible::State AccessibleSingleLineBox::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (box()->isReadOnly())
        s.readOnly = true;
    else
        s.editable = true;
    s.selectableText = true;
    return s;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> AccessibleSingleLineBox::relations(
    QAccessible::Relation match) const {
    auto all = QAccessibleWidget::relations(match);
    // Filtering the base class's result leaves its other relations as they are.
    all.removeIf([](const auto& relation) { return relation.second & QAccessible::Label; });
    return all;
}

void* AccessibleSingleLineBox::interface_cast(QAccessible::InterfaceType t) {
    // The cast moves the pointer to the text base; a plain this would lose the wanted type on
    // becoming void*.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void AccessibleSingleLineBox::selection(int selectionIndex, int* startOffset,
                                        int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !box()->hasSelectedText()) return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
}

int AccessibleSingleLineBox::selectionCount() const { return box()->hasSelectedText() ? 1 : 0; }

void AccessibleSingleLineBox::addSelection(int startOffset, int endOffset) {
    // The box holds one selection at most, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void AccessibleSingleLineBox::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) box()->deselect();
}

void AccessibleSingleLineBox::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // The widget takes a start and a length: offsets 2 and 5 become start 2, length 3.
    if (selectionIndex == 0) box()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleSingleLineBox::cursorPosition() const { return box()->cursorPosition(); }

void AccessibleSingleLineBox::setCursorPosition(int position) {
    box()->setCursorPosition(position);
}

QString AccessibleSingleLineBox::text(int startOffset, int endOffset) const {
    // Offsets 3 and 2 would give mid() a length of -1, which means the rest of the text.
    if (startOffset > endOffset) return QString();
    return box()->text().mid(startOffset, endOffset - startOffset);
}

int AccessibleSingleLineBox::characterCount() const {
    return static_cast<int>(box()->text().size());
}

QRect AccessibleSingleLineBox::characterRect(int offset) const {
    // The caret's rectangle is the one place the box tells where its text stands; other
    // characters lie at their advance from it.
    const QString text = box()->text();
    if (offset < 0 || offset >= text.size()) return QRect();
    const QFontMetrics metrics(box()->font());
    const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = box()->cursorPosition();
    // With the caret centred at 24 and advances of 35 up to the character and 14 up to the caret,
    // left is 45. A character before the caret gets a negative difference and lands to its left.
    const int left = caret.center().x() + metrics.horizontalAdvance(text.left(offset)) -
                     metrics.horizontalAdvance(text.left(caretAt));
    const QRect local(left, caret.top(), metrics.horizontalAdvance(text.mid(offset, 1)),
                      caret.height());
    return QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

int AccessibleSingleLineBox::offsetAtPoint(const QPoint& point) const {
    const QPoint local = box()->mapFromGlobal(point);
    if (!box()->rect().contains(local)) return -1;
    // This is a caret position, so a point beyond the last character can give the text's length.
    return box()->cursorPositionAt(local);
}

QString AccessibleSingleLineBox::attributes(int offset, int* startOffset, int* endOffset) const {
    // The box draws its whole text in one font and colour: one run, with the default attributes.
    const int length = characterCount();
    // An offset equal to the length is accepted, so a caret after the last character still gets
    // the run.
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = length;
    return QString();
}

}  // namespace window
