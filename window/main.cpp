#include <QApplication>

#include "mainwindow.h"

int main(int argc, char** argv) {
    // The program takes no command line: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    // Lets the desktop match the window to its menu entry and icon, also where the window class
    // does not (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.colourmixer.ColourMixer"));
    window::MainWindow window;
    window.show();
    return app.exec();
}
