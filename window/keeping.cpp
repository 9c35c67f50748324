#include "keeping.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "x11frame.h"

namespace window {

namespace {

// The states that the window, having one size, does not take.
constexpr Qt::WindowStates kForced = Qt::WindowMaximized | Qt::WindowFullScreen;

// Longer than a manager takes to answer a turn-down, shorter than a user takes to ask again.
constexpr qint64 kExchangeMs = 1000;

// Time for a manager to carry a request out: fluxbox maximises in two steps.
constexpr int kSettleMs = 100;

// How long after a turn-down the window checks that Qt holds the size the X server does.
constexpr int kCheckMs = 500;

// How long the window waits for the compositor to let it out of a state before it takes the
// request for ignored (showStateToLeave): longer than a compositor that answers takes on a busy
// machine (weston 10, in the sanitizer build on two busy cores, took more than 0.3 s).
constexpr int kUnansweredMs = 1000;

// The longest a turn-down holds the window's painting: past it, a manager that has not given the
// window its size back has it painted whole at the size it holds.
constexpr int kHoldMs = 2000;

// How long the window stays still before the memory that its moves took is given back.
constexpr int kQuietMs = 1000;

bool OnWayland() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

// The screen where a new window belongs, as GNOME Shell and KWin place one: the one that holds
// the pointer, else the primary one.
QScreen* ScreenForNewWindow() {
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos())) return s;
    return QGuiApplication::primaryScreen();
}

// The work areas of all the screens together.
QRegion WorkAreas() {
    QRegion areas;
    for (const QScreen* s : QGuiApplication::screens()) areas += s->availableGeometry();
    return areas;
}

// The screen whose work area holds most of `frame`, else the window's own.
QScreen* ScreenHoldingMost(const QRect& frame, QScreen* own) {
    QScreen* best = own;
    qint64 most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry() & frame;
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best;
}

}  // namespace

QPoint MovedInto(const QRect& area, const QRect& place) {
    const int x = std::min(place.left(), area.left() + area.width() - place.width());
    const int y = std::min(place.top(), area.top() + area.height() - place.height());
    return {std::max(x, area.left()), std::max(y, area.top())};
}

QPoint CentredIn(const QRect& area, const QSize& size) {
    QRect centred(QPoint(), size);
    centred.moveCenter(area.center());
    return MovedInto(area, centred);
}

Keeping::Keeping(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    // The window has no owner: it opens centred on the screen where a new window belongs. Before
    // its native window is made, a widget's screen is the one that holds its middle. Its frame is
    // not known before the window manager puts it around the window; centreFrame then centres the
    // frame.
    if (QScreen* s = ScreenForNewWindow()) {
        window->setScreen(s);
        window->move(CentredIn(s->availableGeometry(), window->size()));
    }
    // A monitor that goes takes its screen with it; Qt moves the windows on it to another screen,
    // where they may stand beyond every work area. Once Qt has placed the window on its new
    // screen (of another scale, maybe), it comes back into a work area.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(kSettleMs, this, &Keeping::keepOnScreen); });
    hold_.setSingleShot(true);
    hold_.setInterval(kHoldMs);
    connect(&hold_, &QTimer::timeout, this, &Keeping::resumePainting);
    unanswered_.setSingleShot(true);
    unanswered_.setInterval(kUnansweredMs);
    connect(&unanswered_, &QTimer::timeout, this, &Keeping::showStateToLeave);
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &Keeping::stormOver);
}

bool Keeping::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            // Before the native window is mapped: the window manager reads the hints as it maps
            // it.
            if (!static_cast<QShowEvent*>(event)->spontaneous() && window_->windowHandle()) shown();
            break;
        case QEvent::WindowStateChange:
            // Out of a state that made room (makeRoomFor): the one size again.
            if (!(window_->windowState() & kForced) &&
                window_->maximumSize() != window_->minimumSize())
                window_->setMaximumSize(window_->minimumSize());
            keepDesign();
            break;
        case QEvent::Resize:
            quiet_.start();
            keepDesign();
            break;
        case QEvent::Move:
            quiet_.start();
            if (centring_) centreFrame();
            keepDesign();
            break;
        default: break;
        }
        return false;
    }
    // Under Wayland, Qt paints an exposed window into a new buffer, all transparent, when it
    // draws the title bar itself (the buffer holds the bar too), and of the window's widgets it
    // paints only those it takes to be uncovered: an opaque control (a label that fills its
    // background, a text box's inside) would stay transparent and show the desktop through it
    // (Qt 6.4; 6.8 and 6.11 paint them). Every control is painted again.
    if (watched == window_->windowHandle() && event->type() == QEvent::Expose)
        for (QWidget* control : window_->findChildren<QWidget*>()) control->update();
    // The compositor's news that it has let the window out of a state, which the window waits for
    // before it paints again (a frame committed before would show the state).
    if (watched == window_->windowHandle() && event->type() == QEvent::WindowStateChange &&
        !(window_->windowHandle()->windowStates() & kForced) && leaving_) {
        leaving_ = false;
        QTimer::singleShot(0, this, &Keeping::keepDesign);
    }
    return false;
}

void Keeping::shown() {
    DeclareFixedFrame(window_);
    QWindow* native = window_->windowHandle();
    if (OnWayland()) {
        native->installEventFilter(this);  // once: Qt keeps no filter twice
        connect(native, &QWindow::windowStateChanged, this, &Keeping::makeRoomFor,
                Qt::UniqueConnection);
    }
    connect(native, &QWindow::screenChanged, this, &Keeping::screenChanged, Qt::UniqueConnection);
    screenChanged(window_->screen());
    keepOnScreen();
}

bool Keeping::inExchange() const {
    return exchange_.isValid() && exchange_.elapsed() < kExchangeMs;
}

// The window turns each size or state forced on it down: it asks for its normal state back, then
// for its size where it stood before (a manager leaving a state puts the window where Qt's last
// request said, the state's place). A manager that forces the same change again straight after
// a turn-down insists, and keeps what it forced until the window is back at its design.
void Keeping::keepDesign() {
    const QSize design = window_->minimumSize();
    const Qt::WindowStates forced = window_->windowState() & kForced;
    const bool exchange = inExchange();
    if (turnDownQueued_) return;
    if (!forced && window_->size() == design) {
        if (!exchange) place_ = window_->geometry().topLeft();  // where the user or manager put it
        atDesign_ = true;
        givenIn_ = false;
        if (!leaving_) resumePainting();
        return;
    }
    if (givenIn_) return;
    // What this exchange has not turned down yet is a new request.
    const bool turnedDown = exchange && !(forced & ~refused_);
    // Forced again straight after the window was back: the manager insists. A size that Qt gives
    // the window as it crosses onto a screen of another scale is no manager's.
    const bool rescaled = rescaled_.isValid() && rescaled_.elapsed() < kExchangeMs;
    if (turnedDown && atDesign_ && !rescaled) {
        givenIn_ = true;
        resumePainting();
        return;
    }
    if (turnedDown && forced) return;  // the manager is still leaving the state
    // A size that Qt gives the window for a new scale is painted: the window stays where it is
    // and shows at once at its size for that scale. Any other is turned down unseen.
    if (!rescaled) holdPainting();
    atDesign_ = false;
    turnDownQueued_ = true;
    QTimer::singleShot(kSettleMs, this, [this, rescaled] {
        turnDownQueued_ = false;
        refused_ =
            (inExchange() ? refused_ : Qt::WindowStates()) | (window_->windowState() & kForced);
        exchange_.start();
        // A state that Qt's title bar asked for is asked back of the compositor alone: the
        // window keeps the state's size until the compositor has granted the way back.
        if (window_->maximumSize() != window_->minimumSize()) {
            QWindow* native = window_->windowHandle();
            leaveState();
            native->setWindowStates(native->windowStates() & ~kForced);
            return;
        }
        // A state is left first; the size and place are asked for once the manager has left it.
        // After a change of scale the window stands where the user dropped it, in the new
        // screen's coordinates: only its size is asked back.
        if (window_->windowState() & kForced) {
            leaveState();
            window_->setWindowState(window_->windowState() & ~kForced);
        } else if (rescaled)
            window_->resize(window_->minimumSize());
        else
            window_->setGeometry(QRect(place_, window_->minimumSize()));
        QTimer::singleShot(kCheckMs, this, &Keeping::checkNativeSize);
    });
}

// Qt can miss a size given to the window straight after a turn-down (Qt 6.8, on a busy machine):
// the X server then holds the window at the size forced on it while the widget keeps its own,
// and paints none of the rest, with no event to come. A while after each turn-down the window
// compares the two; where they differ it asks for its own size again, which brings the exchange
// back under way.
void Keeping::checkNativeSize() {
    // The X server counts device pixels: the widget's size at its screen's scale.
    const QSize own = (QSizeF(window_->size()) * window_->devicePixelRatioF()).toSize();
    const QSize native = NativeSize(window_);
    if (!native.isValid() || native == own || turnDownQueued_) return;
    RequestNativeSize(window_, own);
    QTimer::singleShot(kCheckMs, this, &Keeping::checkNativeSize);
}

// Where the compositor draws no title bar (Wayland: weston, or sway with "border csd"), Qt draws
// its own, with maximise and minimise buttons whatever the window's flags say, and its maximise
// button asks the compositor for the state itself. A compositor that grants it (weston's desktop
// shell) requires the window to take the screen's size, which Qt holds the window from at its
// maximum size: the compositor would end the connection, and the program with it. So, as Qt's
// title bar asks for a state, the window lifts its maximum before the compositor answers; as the
// state comes, it takes the state's size unseen, committing no frame of it, asks the state back
// (keepDesign), and once the compositor reports it gone, it has its one size again and paints.
//
// A state that the compositor sets by its own action (KWin's full screen) comes granted, and the
// window keeps its maximum: a change of the size hints commits the surface, and with it the state,
// which the compositor would then show with the window's last frame in it. The window, at its
// size, commits nothing until the state is gone. The widget tells the two apart: Qt gives it the
// state with the compositor's report, at once, and a request of Qt's title bar only once the
// compositor has answered.
//
// Should the compositor keep the state past the hold, the window paints what it holds, and stays
// connected. Under X the window manager alone sets the state, and the size hints stay: the window
// watches for it on Wayland only.
void Keeping::makeRoomFor(Qt::WindowState state) {
    if (!(state & kForced) || (window_->windowState() & kForced)) return;
    holdPainting();
    // The user asked, however soon after the last turn-down: a new request, no insistence.
    exchange_.invalidate();
    givenIn_ = false;
    QTimer::singleShot(0, this, [this] {
        if (!(window_->windowState() & kForced))
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    });
}

// While a turn-down goes on, the window paints nothing: the size or state forced on it is never
// seen, and what the screen showed stays until the window is back at its size. Under X the window
// has no background of its own (Qt's windows have none) and the server fills nothing in; under
// Wayland the window commits no new frame, and the compositor shows the last one.
void Keeping::holdPainting() {
    if (!window_->updatesEnabled()) return;
    window_->setUpdatesEnabled(false);
    hold_.start();
}

// The window asks out of a state. On Wayland Qt takes the window out of it as it asks, before
// the compositor has done so: the window paints again only once the compositor reports the state
// gone.
void Keeping::leaveState() {
    leaving_ = OnWayland();
    if (leaving_) unanswered_.start();
}

// weston answers a request to leave a state only once the window has shown it (weston 14 always,
// weston 10 when the lifted maximum reached it after its answer): the state it granted is not the
// window's until a frame of it is committed. When the compositor leaves the
// request unanswered, the window paints the state and asks again; that compositor alone shows it
// for a moment.
void Keeping::showStateToLeave() {
    if (!leaving_) return;
    resumePainting();
    QTimer::singleShot(kSettleMs, this, [this] {
        // Qt took the window out of the state as it asked the first time: it is asked again,
        // whatever Qt holds.
        if (QWindow* native = window_->windowHandle())
            native->setWindowStates(native->windowStates() & ~kForced);
    });
}

// Back at its size, or given in to, or past the hold's time: the window paints whole again.
void Keeping::resumePainting() {
    hold_.stop();
    unanswered_.stop();
    leaving_ = false;
    if (!window_->updatesEnabled()) window_->setUpdatesEnabled(true);
}

// Another client on the display may move and resize the window in a tight loop, as a buggy or
// hostile program calling XMoveResizeWindow does; the window manager carries out every request.
// Qt 6.4 reads the events that come of them into its queue as fast as the X server sends them,
// faster than it handles them (at each configure it asks the server for the window's place, and
// at each enter of the pointer for the pointer devices), and the queue grows by hundreds of
// megabytes, which glibc keeps once they are freed: after a storm of 3 s under openbox the program,
// like a plain Qt window, held 362 MB where it had held 32, for good. Qt hands the widget only a
// few of those moves, the last once the queue is drained: a second after the window's last move
// the memory freed goes back to the system (a few milliseconds' work, also after a user's move).
void Keeping::stormOver() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Once the window manager has framed the window, it moves the window so that the frame, as the
// user sees it, is centred in the work area: once only, before the user can have moved it.
void Keeping::centreFrame() {
    QScreen* s = window_->screen();
    const QRect frame = window_->frameGeometry();
    if (!s || frame == window_->geometry()) return;  // no frame yet, or no manager to draw one
    centring_ = false;
    const QPoint centred = CentredIn(s->availableGeometry(), frame.size());
    if (centred != frame.topLeft()) window_->move(centred);
}

// The window has crossed onto another screen, by the user's move or as a monitor went. It watches
// the new screen's work area; a move by the user stays where the user put it, also where it
// leaves part of the window beyond the screens. Onto a screen of another scale, Qt places and
// sizes the window anew for that scale, in steps: the first size it reports is the old one's
// pixels at the new scale, which is turned down as soon as Qt is done, in place.
void Keeping::screenChanged(QScreen* s) {
    if (!s) return;
    connect(s, &QScreen::availableGeometryChanged, this, &Keeping::keepOnScreen,
            Qt::UniqueConnection);
    const qreal ratio = s->devicePixelRatio();
    if (ratio_ != 0 && ratio != ratio_) {
        rescaled_.start();
        exchange_.invalidate();
        givenIn_ = false;
        place_ = window_->geometry().topLeft();
    }
    ratio_ = ratio;
}

// A window that lies wholly in the screens' work areas stays where it is, across the boundary of
// two monitors too; one that does not comes back into the work area of the screen that holds
// most of it, moved as little as it takes.
void Keeping::keepOnScreen() {
    QScreen* own = window_->screen();
    if (!own) return;
    const QRect frame = window_->frameGeometry();
    if ((QRegion(frame) - WorkAreas()).isEmpty()) return;
    const QPoint into = MovedInto(ScreenHoldingMost(frame, own)->availableGeometry(), frame);
    if (into != frame.topLeft()) window_->move(into);
}

}  // namespace window
