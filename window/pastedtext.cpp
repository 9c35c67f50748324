#include "pastedtext.h"

#include <QMimeData>
#include <QStringConverter>
#include <QStringList>
#include <QTextDocumentFragment>

namespace window {

namespace {

const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kText = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");

// The text that HTML shows, its first `room` characters at least, all of it when room is negative.
// Qt reads HTML in time that grows with its length, 5 s for 10 MB: the HTML is read from its start,
// a part four times as long at each try, until its text runs past the room (by more than an entity
// or a tag cut at the part's end could add) or the HTML is read whole.
QString HtmlText(const QString& html, int room) {
    for (qsizetype n = qsizetype(room) * 4 + 4096;; n *= 4) {
        const QString text = QTextDocumentFragment::fromHtml(html.left(n)).toPlainText();
        if (room < 0 || n >= html.size() || text.size() > room + 64) return text;
    }
}

// A character a user could have typed into a box: anything but the C0 and C1 controls, DEL among
// them, except the tab and the line feed and carriage return that make line breaks.
bool Typeable(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r') return true;
    return u >= 0x20 && !(u >= 0x7f && u <= 0x9f);
}

// `text` as it is pasted: none at all when it holds a NUL (one or more at its very end, as a C
// string's terminator, are passed over), else without its other control characters.
PastedText Typed(QString text) {
    PastedText pasted;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isNull()) --end;
    text.truncate(end);
    if (text.contains(QChar(0))) {
        pasted.leftOut = true;
        return pasted;
    }
    pasted.text.reserve(text.size());
    for (const QChar c : text) {
        if (Typeable(c))
            pasted.text.append(c);
        else
            pasted.leftOut = true;
    }
    return pasted;
}

// The plain-text format to fetch from `formats`: text/plain in UTF-8 (the owner's own bytes, which
// Qt hands over undecoded), else text/plain (what Qt read from UTF8_STRING as UTF-8, or from
// STRING and TEXT as Latin-1, which it gives as UTF-8); null when there is neither.
const QString* PlainTextFormat(const QStringList& formats) {
    if (formats.contains(kUtf8Text)) return &kUtf8Text;
    if (formats.contains(kText)) return &kText;
    return nullptr;
}

}  // namespace

bool OffersText(const QMimeData* source) { return PlainTextFormat(source->formats()); }

PastedText TextToPaste(const QMimeData* source, int room) {
    const QStringList formats = source->formats();
    if (const QString* format = PlainTextFormat(formats)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(source->data(*format));
        if (utf8.hasError()) return {QString(), true};
        return Typed(text);
    }
    if (formats.contains(kHtml)) return Typed(HtmlText(source->html(), room));
    return {};
}

}  // namespace window
