// The mixer window: builds its controls from the design table (formbuild.h), implements the
// procedures' toolkit operations over them and binds each control event to the one procedure that
// its row in bindings.h names. It paints the background picture and places the sample's caret.
//
// The window itself decides nothing. A slider's Scroll or Change, a button's Click and a box's
// Change each call one member of mixer::Form1, which reads the sliders and writes the sample and
// the boxes back through QtToolkit. Events that no row names run no procedure. The keyboard's
// rules beyond each control's own keys are its KeyRules' (keyrules.h).
// The window's exchange with window managers, compositors and screens is its Keeping's
// (keeping.h): the form gives the window its one size and paints whatever more it is given.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "form1.h"
#include "formbuild.h"
#include "qttoolkit.h"

namespace window {

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Puts another toolkit between the procedures and the window's own: it is handed the window's
    // toolkit and must pass every call on to it. Tests use one to watch what the procedures call;
    // without it the procedures call the window's toolkit directly.
    using ToolkitWrapper = std::function<std::unique_ptr<mixer::Toolkit>(mixer::Toolkit& inner)>;

    explicit MainWindow(QWidget* parent = nullptr, const ToolkitWrapper& wrap = {});

    // What Exit does after it has closed the window; by default it ends the program. Tests that
    // press Exit and carry on put something else here.
    void setEndProgram(std::function<void()> endProgram);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void bind();
    void placeCaret();

    bool caretPlaced_ = false;  // the sample's caret, placed as the window is first shown

    QtToolkit tk_;
    std::unique_ptr<mixer::Toolkit> wrapper_;  // null unless a test put one in
    mixer::Form1 form_;
    QImage painted_;  // the picture at the screen's pixel ratio, made once per ratio
    std::vector<BuiltControl> built_;  // every control, in the design's order
};

}  // namespace window
