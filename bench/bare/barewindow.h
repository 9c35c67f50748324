// The floor the mixer window is measured against: the same fourteen widgets with the same
// settings, fonts, colours and background picture, written out by hand, with no procedures, no
// adapter and no bindings. Whatever a Qt 6 Widgets program showing this window pays, this pays;
// whatever the mixer pays beyond it is the mixer's own.
//
// `paintSampleOnSlide()` adds the one slot a hand-written mixer needs at the least: every slider
// move paints the sample's background in the sliders' colour. `showTextsOnSlide()` adds what the
// mixer's window also does on a move: the moved channel's box and the hex box show the new value.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

namespace bare {

// The faces the bare window can draw its texts in: the design's (FreeSans, as the mixer), or
// Qt's default one, which a hand-written window that sets no font gets.
enum class Face { Design, QtDefault };

class BareWindow : public QWidget {
public:
    explicit BareWindow(Face face = Face::Design);

    void paintSampleOnSlide();
    void showTextsOnSlide();
    // Paints the sample's background, through its palette as the mixer's window does.
    void setSampleColour(const QColor& colour);

    QPlainTextEdit* sample = nullptr;
    QScrollBar* red = nullptr;
    QScrollBar* green = nullptr;
    QScrollBar* blue = nullptr;
    QLineEdit* hex = nullptr;
    QPlainTextEdit* channel[3] = {};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace bare
