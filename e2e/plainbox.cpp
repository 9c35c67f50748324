// A plain Qt window for the outside tests to measure the program against: a QPlainTextEdit with
// Qt's own settings filling a window of the mixer's fixed size, and nothing else. What another
// client on the display does to it is what Qt itself pays. With the argument "centred" the box
// lays its text out as the mixer's sample does: centred, and wrapped at word boundaries or
// anywhere.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain box"));
    window.setFixedSize(611, 334);
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QPlainTextEdit(&window);
    layout->addWidget(box);
    if (argc > 1 && std::strcmp(argv[1], "centred") == 0) {
        QTextOption option = box->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->document()->setDefaultTextOption(option);
    }
    box->setFocus();
    window.show();
    return app.exec();
}
