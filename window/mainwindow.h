// The mixer window: builds its controls from the design table, implements the procedures' toolkit
// operations over them and binds each control event to the one procedure that handles it.
//
// The window itself decides nothing. A slider's Scroll or Change, a button's Click and a box's
// Change each call one member of mixer::Form1, which reads the sliders and writes the sample and
// the boxes back through QtToolkit. Events that the binding list does not name run no procedure.
// The window's exchange with window managers, compositors and screens is its Keeping's
// (keeping.h): the form gives the window its one size and paints whatever more it is given.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "form1.h"
#include "qttoolkit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace window {

// A tool tip as the window shows it: broken at spaces into lines of at most kToolTipLine
// characters, as desktop programs wrap a long tip, instead of one line wider than the window.
constexpr int kToolTipLine = 50;
QString WrappedToolTip(const QString& tip);

// The background picture as the window paints it at `ratio` device pixels to a logical pixel:
// as stored at 1, smoothly scaled to the device's pixels otherwise.
QImage PictureAtRatio(const QImage& stored, qreal ratio);

class CommandButton;
class HScrollBar;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void bind();
    void accessKey(Qt::Key letter);
    void placeCaret();

    bool caretPlaced_ = false;  // the sample's caret, placed as the window is first shown

    QtToolkit tk_;
    std::unique_ptr<mixer::Toolkit> wrapper_;  // null unless a test put one in
    mixer::Form1 form_;
    QImage painted_;  // the picture at the screen's pixel ratio, made once per ratio

    QPlainTextEdit* txtColor_ = nullptr;
    HScrollBar* hsbRed_ = nullptr;
    HScrollBar* hsbGreen_ = nullptr;
    HScrollBar* hsbBlue_ = nullptr;
    CommandButton* cmdClose_ = nullptr;
    QLineEdit* txtHex_ = nullptr;
    QPlainTextEdit* Text1_ = nullptr;
    QPlainTextEdit* Text2_ = nullptr;
    QPlainTextEdit* Text3_ = nullptr;
    CommandButton* tColor_ = nullptr;
};

}  // namespace window
