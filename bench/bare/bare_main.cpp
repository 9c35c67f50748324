// The bare window as a program of its own. With the argument "paint" every slider move paints
// the sample; without it the window has no logic at all.
#include <QApplication>
#include <cstring>

#include "barewindow.h"

int main(int argc, char** argv) {
    const bool paint = argc > 1 && std::strcmp(argv[1], "paint") == 0;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    bare::BareWindow window;
    if (paint) window.paintSampleOnSlide();
    window.show();
    return app.exec();
}
