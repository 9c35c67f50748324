// Loads icon files as Qt's icon engines load them for a desktop built on Qt (a menu, a task bar,
// a title bar), and says what each gives at a size:
//
//     iconload SIZE FILE...
//
// For each file it prints "FILE WIDTHxHEIGHT ALPHA", the pixmap's size and the alpha of its
// centre pixel, and exits with status 1 if any file gives no pixmap or a blank one.
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: iconload SIZE FILE...\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const QImage image =
            QIcon(QString::fromLocal8Bit(argv[i])).pixmap(QSize(size, size)).toImage();
        if (image.isNull()) {
            std::printf("%s gives no picture\n", argv[i]);
            status = 1;
            continue;
        }
        const int alpha = qAlpha(image.pixel(image.width() / 2, image.height() / 2));
        std::printf("%s %dx%d %d\n", argv[i], image.width(), image.height(), alpha);
        if (alpha == 0) status = 1;
    }
    return status;
}
