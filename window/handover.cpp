#include "handover.h"

#include <xcb/xcb.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>

#include "x11frame.h"

namespace window {

namespace {

// How long after a copy a manager is waited for to begin reading it: CopyQ reads about 80 ms
// after the copy on an idle machine, later on a busy one.
constexpr qint64 kFirstAskMs = 1000;
// How long the requests must have stopped for a reader to be done.
constexpr qint64 kQuietMs = 200;
// The longest the program waits, whatever the readers do.
constexpr qint64 kLongestMs = 2000;

}  // namespace

Handover::Handover() {
    xcb_connection_t* c = XConnection();
    if (!c) return;
    const char name[] = "CLIPBOARD";
    if (xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr)) {
        clipboardAtom_ = reply->atom;
        std::free(reply);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(
        QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && QGuiApplication::clipboard()->ownsClipboard()) {
                copied_.start();
                asked_.invalidate();
            }
        });
}

Handover::~Handover() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool Handover::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST &&
        reinterpret_cast<const xcb_selection_request_event_t*>(event)->selection == clipboardAtom_)
        asked_.start();
    return false;  // Qt answers it
}

void Handover::finish() {
    if (!clipboardAtom_ || !copied_.isValid() || !QGuiApplication::clipboard()->ownsClipboard())
        return;
    QElapsedTimer waited;
    waited.start();
    const auto done = [&] {
        const bool reading = asked_.isValid() && asked_.elapsed() < kQuietMs;
        const bool mayBegin = !asked_.isValid() && copied_.elapsed() < kFirstAskMs;
        return waited.elapsed() >= kLongestMs || (!reading && !mayBegin);
    };
    if (done()) return;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    look.start();
    loop.exec();
}

}  // namespace window
