#include <QApplication>

#include "mainwindow.h"

int main(int argc, char** argv) {
    // The program takes no command line: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    window::MainWindow window;
    window.show();
    return app.exec();
}
