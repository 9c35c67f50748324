// A plain Qt window for the outside tests to measure the program against: a QPlainTextEdit with
// Qt's own settings filling a window of the mixer's fixed size, and nothing else. What another
// client on the display does to it is what Qt itself pays.
#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int, char** argv) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain box"));
    window.setFixedSize(611, 334);
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QPlainTextEdit(&window);
    layout->addWidget(box);
    box->setFocus();
    window.show();
    return app.exec();
}
