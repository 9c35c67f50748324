#include "controls.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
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

namespace {

// The first `room` characters of a text, one fewer when the cut would split a surrogate pair.
QString Cut(const QString& text, int room) {
    if (text.size() <= room) return text;
    qsizetype n = room > 0 ? room : 0;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

}  // namespace

int TextBox::room() const {
    const QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;  // the last block has no separator
    return maxLength_ - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (maxLength_ > 0 && !isReadOnly()) {
        // What the key would type: a line break for Return and Enter, else its printable text.
        const QString text = event->text();
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const bool types = !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t');
        const int adds = lineBreak ? 1 : types ? int(text.size()) : 0;
        if (adds > room()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    if (maxLength_ > 0 && event->commitString().size() > room()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(Cut(event->commitString(), room()), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (maxLength_ <= 0 || !source->hasText() || source->text().size() <= room()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData cut;
    cut.setText(Cut(source->text(), room()));
    QPlainTextEdit::insertFromMimeData(&cut);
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
