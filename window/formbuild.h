// The window's controls built from its design table (design.h): each control of its class, at
// its place and size in pixels, in its font and colours, with its text, tool tip and accessible
// name; the tab order in the table's order; each label with an access key the label of the next
// control. The window itself gets the design's caption, size, font and palette. The controls
// behave as the design says and know no procedure: the window binds them (mainwindow.h).
#pragma once

#include <QString>
#include <vector>

#include "design.h"

class QWidget;

namespace window {

struct BuiltControl {
    const ControlDesign* design;
    QWidget* widget;
};

// Builds the design's controls on `window`, in the table's order.
std::vector<BuiltControl> BuildForm(QWidget* window);

// A tool tip as the window shows it: broken at spaces into lines of at most kToolTipLine
// characters, as desktop programs wrap a long tip, instead of one line wider than the window.
constexpr int kToolTipLine = 50;
QString WrappedToolTip(const QString& tip);

}  // namespace window
