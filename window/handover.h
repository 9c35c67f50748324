// What the program does with a fresh copy as it ends, on X.
//
// On X a copy lives in its program: the clipboard holds a promise, and whoever pastes asks the
// program that copied. Clipboard managers keep a copy beyond its program by reading it: CopyQ a
// moment after it is made, xfce4-clipman at once, format by format; xfsettingsd when the program
// asks it to as it ends (Qt does, and waits up to 5 s for its answer). A program that ends while a
// manager is still reading, or before one has begun, takes its copy along.
//
// So, as the program ends owning the clipboard, its Handover lets those readers finish: it goes
// on answering them until a second has passed since the copy with nobody asking for it, or the
// requests have stopped for a fifth of a second, and never longer than two seconds. The window is
// gone by then; only the process stays. Nothing is waited for where the program owns no
// clipboard, nor elsewhere than on X.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>

namespace window {

class Handover : public QObject, public QAbstractNativeEventFilter {
public:
    Handover();  // watches the clipboard from now on
    ~Handover() override;

    // Once the event loop has ended: answers the clipboard's readers until they are done.
    void finish();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    QElapsedTimer copied_;  // since the program last took the clipboard
    QElapsedTimer asked_;   // since a program last asked it for the clipboard
    quint32 clipboardAtom_ = 0;
};

}  // namespace window
