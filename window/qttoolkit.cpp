#include "qttoolkit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace window {

namespace {

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// A character of the document as QPlainTextEdit::toPlainText() gives it: block and line
// separators as line feeds, a no-break space as a space.
char16_t Plain(QChar c) {
    switch (c.unicode()) {
    case 0xFDD0:  // the start and end of a frame
    case 0xFDD1:
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator: return u'\n';
    case QChar::Nbsp: return u' ';
    default: return c.unicode();
    }
}

// Whether the box's plain text equals the ASCII `text` with each "\r\n" read as "\n", compared
// in place: neither side is built as a string. Every refresh asks this of four boxes, and most of
// them keep their text.
bool Shows(const QTextDocument* doc, const std::string& text) {
    const auto crlf = [&](std::size_t i) {
        return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    };
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++length) i += crlf(i);
    if (std::size_t(doc->characterCount() - 1) != length) return false;
    int pos = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++pos) {
        char16_t want = char16_t(text[i]);
        if (crlf(i)) {
            want = u'\n';
            ++i;
        }
        if (Plain(doc->characterAt(pos)) != want) return false;
    }
    return true;
}

// Puts `text` in the box in place of what it holds, with what setPlainText leaves: one Change,
// nothing to undo, the caret at the start. Only the characters between the common head and tail
// of the two texts are replaced, so that the box lays out again only the line that changed;
// setPlainText builds and lays out a whole new document, for a two-digit text as for any other.
void Assign(QPlainTextEdit* edit, const QString& text) {
    const QString old = edit->toPlainText();  // one character for each position of the document
    qsizetype head = 0;
    while (head < old.size() && head < text.size() && old[head] == text[head]) ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < text.size() - head &&
           old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    QTextDocument* doc = edit->document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);  // also forgets what the user's edits left to undo
    QTextCursor cursor(doc);
    cursor.setPosition(int(head));
    cursor.setPosition(int(old.size() - tail), QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(head, text.size() - head - tail));  // emits textChanged once
    doc->setUndoRedoEnabled(undo);
    edit->setTextCursor(QTextCursor(doc));
}

}  // namespace

QString MultiLineText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QColor QtColour(mixer::ColourValue colour) {
    return QColor(mixer::RedOf(colour), mixer::GreenOf(colour), mixer::BlueOf(colour));
}

QtToolkit::QtToolkit(QWidget* form) : form_(form), endProgram_([] { QCoreApplication::exit(0); }) {}

void QtToolkit::add(mixer::Control control, QWidget* widget) {
    Widgets& w = controls_[mixer::Index(control)];
    w.slider = qobject_cast<QScrollBar*>(widget);
    w.multiLine = qobject_cast<QPlainTextEdit*>(widget);
    w.singleLine = qobject_cast<QLineEdit*>(widget);
}

QWidget* QtToolkit::widget(mixer::Control control) const {
    const Widgets& w = controls_[mixer::Index(control)];
    if (w.slider) return w.slider;
    if (w.multiLine) return w.multiLine;
    return w.singleLine;
}

void QtToolkit::setEndProgram(std::function<void()> endProgram) {
    endProgram_ = std::move(endProgram);
}

int QtToolkit::value(mixer::Control slider) const {
    return controls_[mixer::Index(slider)].slider->value();
}

void QtToolkit::setText(mixer::Control box, const std::string& text) {
    // The procedures' texts are ASCII hex digits: they are compared without a copy, and only a
    // text that changes the box is made into a QString.
    const bool ascii = IsAscii(text);
    const Widgets& w = controls_[mixer::Index(box)];
    if (QPlainTextEdit* edit = w.multiLine) {
        if (ascii && Shows(edit->document(), text)) return;
        const QString next = MultiLineText(text);
        if (!ascii && edit->toPlainText() == next) return;
        Assign(edit, next);  // emits textChanged, which runs the box's Change
    } else if (QLineEdit* line = w.singleLine) {
        if (ascii && line->text() == QLatin1String(text.data(), qsizetype(text.size()))) return;
        QString next = QString::fromStdString(text);
        if (!ascii && line->text() == next) return;
        line->setText(next);
    }
}

void QtToolkit::setColour(mixer::Control control, int role, mixer::ColourValue colour) {
    QWidget* w = widget(control);
    const QColor c = QtColour(colour);
    const auto r = static_cast<QPalette::ColorRole>(role);
    QPalette palette = w->palette();
    if (palette.color(QPalette::Active, r) == c && palette.color(QPalette::Inactive, r) == c)
        return;
    palette.setColor(r, c);
    w->setPalette(palette);
}

void QtToolkit::setBackColor(mixer::Control box, mixer::ColourValue colour) {
    setColour(box, QPalette::Base, colour);
}

void QtToolkit::setForeColor(mixer::Control box, mixer::ColourValue colour) {
    setColour(box, QPalette::Text, colour);
}

void QtToolkit::unloadForm() { form_->close(); }

void QtToolkit::endProgram() { endProgram_(); }

}  // namespace window
