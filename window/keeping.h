// The window's keeping: everything the mixer window does in its exchange with window managers,
// compositors and screens. It knows no control of the form, and the form knows no window manager:
// the form gives the window its one size (a fixed size: minimum and maximum alike) before it makes
// a Keeping, and paints whatever more than that size the window is given.
//
// What it guarantees, on X with or without a window manager and on Wayland:
//
// - One size. The size hints and the Motif hints (x11frame.h) offer moving and closing only. A
//   size, a maximised or a full-screen state forced on the window all the same is turned down: the
//   window leaves the state, then asks for its size where it stood before. Every request is turned
//   down on its own, however many came before; only a manager that forces the same change again
//   straight after a turn-down (within a second) insists, and keeps what it forced until the
//   window is back at its size. A move by the user, and the size change that Qt makes when the
//   window crosses onto a screen of another scale, are never taken for a manager insisting.
// - Unseen. While it turns a size or state down, the window paints nothing (at most two seconds):
//   what the screen showed stays until it is back at its size, and the forced size never shows.
//   A size it gives in to, it paints whole.
// - Placement. A new window opens with its frame centred in the work area of the screen where a
//   new window belongs: the one that holds the pointer, else the primary one. On a screen smaller
//   than the window its top stays on the screen, so that its title bar can move and close it.
// - The way back onto a screen. Where the user puts the window, it stays, across the boundary of
//   two monitors too. When a monitor goes, a screen shrinks or a panel takes more room, a window
//   that no longer lies wholly in the screens' work areas comes back into the work area of the
//   screen that holds most of it, moved as little as it takes.
// - Wayland. Where Qt draws the title bar itself, its maximise button asks the compositor for the
//   state whatever the window's flags say: the window makes room for the state the compositor
//   requires, unpainted, and asks the state back (makeRoomFor). An exposed window has every
//   control painted again (Qt 6.4 leaves opaque ones transparent in the new buffer).
// - A storm ends when it ends. After another client's flood of move and resize requests, the
//   memory its events took is given back to the system once the window has been still for a
//   second (stormOver).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

class QScreen;
class QWidget;

namespace window {

// Where a rectangle that stands at `place` stands the least moved to lie in the work area; where it
// is larger than the area, its top and left edges at the area's.
QPoint MovedInto(const QRect& area, const QRect& place);

// Where a rectangle of this size stands centred in the work area, its top and left edges never
// outside it.
QPoint CentredIn(const QRect& area, const QSize& size);

class Keeping : public QObject {
public:
    // Keeps `window`, a top-level widget of a fixed size, from now on; places it where a new
    // window opens. Made before the window is first shown.
    explicit Keeping(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shown();
    void keepDesign();
    bool inExchange() const;  // a turn-down's exchange with the manager still goes on
    void makeRoomFor(Qt::WindowState state);
    void centreFrame();
    void screenChanged(QScreen* screen);
    void keepOnScreen();
    void checkNativeSize();
    void holdPainting();
    void resumePainting();
    void leaveState();
    void showStateToLeave();
    void stormOver();

    QWidget* window_;
    // The turn-downs of a size or state forced on the window (keepDesign). An exchange is one
    // request and the manager's answers to the window's turn-downs: it lasts while they follow
    // each other closely.
    QElapsedTimer exchange_;    // since the last turn-down
    QElapsedTimer rescaled_;    // since the window crossed onto a screen of another scale
    Qt::WindowStates refused_;  // the states turned down in this exchange
    QPoint place_;              // the client area's place at its design, before the exchange
    qreal ratio_ = 0;           // the device pixel ratio of the window's screen
    bool atDesign_ = true;      // back at its size and normal state since the last turn-down
    bool givenIn_ = false;      // a manager insisted: the window keeps what it forced
    bool turnDownQueued_ = false;
    bool centring_ = true;  // until the window manager's frame is known
    bool leaving_ = false;  // asked out of a state; the compositor has not reported it gone
    QTimer hold_;           // how long a turn-down holds the window's painting
    QTimer unanswered_;     // how long the compositor takes to let the window out of a state
    QTimer quiet_;          // restarted at each move and resize: fires a second after the last
};

}  // namespace window
