// The window's own calls on X, where Qt has none: what it tells an X window manager about its
// frame, and the size the X server holds its native window at.
//
// Qt lists resizing among the functions of every framed window in its Motif hints, which window
// managers read for the buttons and actions they offer; a fixed window's size hints (minimum and
// maximum alike) say otherwise, but not every manager heeds them. DeclareFixedFrame replaces the
// hints of `window`'s native window with those of a window that can be moved and closed and
// nothing else: a border, a title and a system menu. It must run after the native window is made
// and before it is mapped; elsewhere than on X it does nothing.
#pragma once

#include <QSize>

class QWidget;
struct xcb_connection_t;

namespace window {

// The program's X connection, where it runs on X; else null (Qt's offscreen platform, Qt 6.8,
// presents the X interface too, with no connection of its own).
xcb_connection_t* XConnection();

void DeclareFixedFrame(QWidget* window);

// The size of `window`'s native window as the X server holds it now; an invalid size elsewhere
// than on X.
QSize NativeSize(QWidget* window);

// Asks the X server for `window`'s native window at this size, whatever size Qt takes it to have.
void RequestNativeSize(QWidget* window, QSize size);

}  // namespace window
