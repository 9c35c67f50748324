// The colour mixer window with one leak of its own: a thread object made at start and never
// deleted. The valgrind session must fail on it (valgrind_session_finds_leaks), although
// valgrind.supp silences the toolkit's own D-Bus thread at exit.
#include <QApplication>
#include <QThread>

#include "mainwindow.h"

int main(int argc, char** argv) {
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    window::MainWindow window;
    window.show();
    (void)new QThread;  // the leak: no pointer to it is kept
    return app.exec();
}
