// The bare window as a program of its own. With the argument "paint" every slider move paints
// the sample; with "texts" it also shows the value in the moved channel's box and the hex box;
// without either the window has no logic at all. With "qtfont" it draws its texts in Qt's default
// face instead of the design's, and has no logic.
#include <QApplication>
#include <cstring>

#include "barewindow.h"

int main(int argc, char** argv) {
    const bool texts = argc > 1 && std::strcmp(argv[1], "texts") == 0;
    const bool paint = texts || (argc > 1 && std::strcmp(argv[1], "paint") == 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const bool qtFont = argc > 1 && std::strcmp(argv[1], "qtfont") == 0;
    bare::BareWindow window(qtFont ? bare::Face::QtDefault : bare::Face::Design);
    if (paint) window.paintSampleOnSlide();
    if (texts) window.showTextsOnSlide();
    window.show();
    return app.exec();
}
