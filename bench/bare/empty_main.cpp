// An empty Qt window of the mixer's size: what any Qt 6 Widgets program pays to open a window.
#include <QApplication>
#include <QWidget>

int main(int, char** argv) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window;
    window.setFixedSize(611, 334);
    window.show();
    return app.exec();
}
