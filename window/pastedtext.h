#pragma once

#include <QString>

class QMimeData;

namespace window {

// What a paste or a drop from another program puts into a box: text a user could have typed.
//
// The source is asked for its formats once and for the data of one of them: plain text in UTF-8
// (text/plain;charset=utf-8), else plain text as Qt converts the X text targets (text/plain),
// else the text that HTML shows. Qt 6.4 asks an X clipboard owner for its targets again at each
// hasText(), hasUrls() and hasHtml() whose last asking found none, and text() asks for two
// formats in turn, each waiting up to Qt's 5 s clipboard timeout: an owner that never answered
// froze the window for 15 s at each paste, and a drag source that never answered for 10 s at each
// drop. Here one that never answers costs one timeout.
//
// Data that is not text in its format (not UTF-8, or holding a NUL, as text in 16- or 32-bit
// units read as bytes does) is left out whole. Control characters other than line breaks and
// tabs are left out of a text that is pasted.
struct PastedText {
    QString text;
    bool leftOut = false;  // some or all of what the source gave was not taken
};

// The text to insert from `source`; for HTML, at least its first `room` characters (all of them
// when room is negative), read only as far as that needs.
PastedText TextToPaste(const QMimeData* source, int room);

// Whether `source` offers text that a paste or drop would take, judged from its formats alone:
// no data is fetched.
bool OffersText(const QMimeData* source);

}  // namespace window
