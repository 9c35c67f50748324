#include "multilinebox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWheelEvent>

#include "focusring.h"
#include "pastedtext.h"

namespace window {

namespace {

// The first `room` characters of a text, one fewer when the cut would split a surrogate pair.
QString Cut(const QString& text, int room) {
    if (text.size() <= room) return text;
    qsizetype n = room > 0 ? room : 0;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

}  // namespace

MultiLineBox::MultiLineBox(QWidget* parent, bool hideSelection)
    : QPlainTextEdit(parent), hideSelection_(hideSelection) {
    // At a fractional scale, such as 1.5 at 144 DPI, the frame and the viewport inside it round to
    // device pixels that leave a row and a column between them: filled in the box's base colour,
    // they show no background picture through.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// The ring runs along the box's outer edge, over its frame and the margin inside it, so that it
// never covers the text. The frame is painted on the box and the inside on its viewport: each gets
// the part of the same ring that falls on it.
bool MultiLineBox::event(QEvent* event) {
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) DrawFocusRing(this, this, rect());
    return handled;
}

void MultiLineBox::paintEvent(QPaintEvent* event) {
    // A block's layout drops its shaped glyphs after every paint unless told to keep them, and
    // the sample is repainted at every step of a slider. The blocks in view keep them: the
    // document throws a block's glyphs away itself when the block's text or font changes.
    const int bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock();
         block.isValid() && blockBoundingGeometry(block).translated(contentOffset()).top() < bottom;
         block = block.next())
        block.layout()->setCacheEnabled(true);
    QPlainTextEdit::paintEvent(event);
    if (hasFocus()) DrawFocusRing(this, viewport(), rect().translated(-viewport()->pos()));
}

// The box itself repaints only the caret on a change of focus; the ring needs the whole viewport.
void MultiLineBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    update();
    viewport()->update();
}

void MultiLineBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    update();
    viewport()->update();
}

int MultiLineBox::room() const {
    const QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;  // the last block has no separator
    return maxLength_ - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

void MultiLineBox::keyPressEvent(QKeyEvent* event) {
    if (maxLength_ > 0 && !isReadOnly()) {
        // What the key would type: a line break for Return and Enter, else its printable text.
        const QString text = event->text();
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const bool types = !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t');
        const int adds = lineBreak ? 1 : types ? int(text.size()) : 0;
        if (adds > room()) {
            QApplication::beep();  // the box is full: say so, as a text box at its limit does
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineBox::inputMethodEvent(QInputMethodEvent* event) {
    if (maxLength_ > 0 && event->commitString().size() > room()) {
        QApplication::beep();
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(Cut(event->commitString(), room()), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// A copy, a cut or a drag of the selection offers its plain text alone, as a plain text box does.
// Qt's box also offers it as HTML, Markdown and an OpenDocument text, all made from the selection
// the first time any format is asked for. A clipboard manager may ask only once the program is
// ending, while Qt hands the clipboard over to it, and by then the font database those formats
// need is gone: Qt aborts, and the copied text is lost.
QMimeData* MultiLineBox::createMimeDataFromSelection() const {
    auto* copied = new QMimeData;
    copied->setText(textCursor().selection().toPlainText());
    return copied;
}

// A paste or a drop takes text a user could have typed (pastedtext.h): plain text, or else the
// text that HTML shows, since what a web page or a word processor copies may be HTML alone. What
// it leaves out, it beeps for, as for a cut to the room left.
void MultiLineBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly()) return;
    PastedText pasted = TextToPaste(source, maxLength_ > 0 ? qMax(room(), 0) : -1);
    QString& text = pasted.text;
    if (maxLength_ > 0 && text.size() > room()) {
        pasted.leftOut = true;
        text = Cut(text, room());
    }
    if (pasted.leftOut) QApplication::beep();
    if (text.isEmpty()) return;
    // Inserted as Qt's box inserts it, at its cursor, but the view follows the caret only once the
    // event is done: a drop inserts inside an edit block, where the text is not laid out again
    // until the block ends, and Qt's own insertion scrolls to the caret at once and reads a line
    // of the old layout that is no longer there (a drop into a scrolled sample with a long wrapped
    // word ended the program).
    QTextCursor cursor = textCursor();
    cursor.insertFragment(QTextDocumentFragment::fromPlainText(text));
    QMetaObject::invokeMethod(this, &QPlainTextEdit::ensureCursorVisible, Qt::QueuedConnection);
}

// A drag over the box is taken or refused by the formats it offers alone. Qt's box fetched the
// dragged text at every move to see whether it was empty (Qt 6.4): a drag source that never
// answered froze the window for 10 s at each step of the drag, and its drop for as long again.
bool MultiLineBox::canInsertFromMimeData(const QMimeData* source) const {
    return OffersText(source);
}

void MultiLineBox::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    // A move with the button held can start a drag of the selection, which runs until the button
    // is released and takes that release for its drop. The box then never sees the release: when
    // the move was outside it, its auto-scroll goes on with the button it believes held, and its
    // next step starts a drag again, one that waits for a release that has already come. The box
    // is given the release it missed, and keeps the selection and caret the drag left.
    if ((event->buttons() & Qt::LeftButton) &&
        !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        const QTextCursor kept = textCursor();
        QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(),
                            event->globalPosition(), Qt::LeftButton, Qt::NoButton,
                            event->modifiers());
        QPlainTextEdit::mouseReleaseEvent(&release);
        setTextCursor(kept);
    }
}

void MultiLineBox::keepFirstLineInView() {
    // The box sets the bar's range from its lines, and scrolls only within that range.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int maximum) {
        if (maximum != 0) bar->setRange(0, 0);
    });
    bar->setRange(0, 0);
}

void MultiLineBox::wheelEvent(QWheelEvent* event) {
    // Qt zooms the text of a read-only box on Ctrl and the wheel, beyond what the box can show; it
    // scrolls the view instead, as in every other box.
    if (isReadOnly() && (event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

// Qt moves the pixels already drawn and paints only the strip that comes into view; the focus
// ring drawn along the edges would move with them, and stay in the middle of the box. The whole
// inside is painted again instead.
void MultiLineBox::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    viewport()->update();
}

void MultiLineBox::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) markSelection();
}

// Qt draws the selection of a box without the focus in the palette's inactive highlight colours.
// A box that keeps it marked draws it as it does with the focus; one that hides it draws it with
// no background in the text's own colour, which follows the box's text colour as it changes.
QPalette MultiLineBox::withSelectionMarked(QPalette p) const {
    const QBrush highlight =
        hideSelection_ ? QBrush(Qt::transparent) : p.brush(QPalette::Active, QPalette::Highlight);
    const QBrush highlightedText = hideSelection_
                                       ? p.brush(QPalette::Inactive, QPalette::Text)
                                       : p.brush(QPalette::Active, QPalette::HighlightedText);
    p.setBrush(QPalette::Inactive, QPalette::Highlight, highlight);
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, highlightedText);
    return p;
}

void MultiLineBox::markSelection() {
    const QPalette marked = withSelectionMarked(palette());
    // Raises PaletteChange again, which finds the palette as it should be.
    if (marked != palette()) setPalette(marked);
}

}  // namespace window
