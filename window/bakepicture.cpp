// Run by the build: converts the stored background picture (the 8-bit palette bitmap of assets/)
// into the 32-bit pixels the window paints, and writes them out as the C++ source of picture.cpp.
// The program then neither decodes nor converts the picture when it starts: its pixels are in
// the program, ready to be drawn.
//
//   bakepicture PICTURE.bmp OUTPUT.cpp
#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bakepicture PICTURE.bmp OUTPUT.cpp\n");
        return 2;
    }
    const QImage picture =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "bakepicture: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray source = "// Made by bakepicture from " + QByteArray(argv[1]).split('/').last() +
                        "; do not edit.\n#include \"picture.h\"\n\nnamespace window {\n\n" +
                        "const int kPictureWidth = " + QByteArray::number(picture.width()) +
                        ";\nconst int kPictureHeight = " + QByteArray::number(picture.height()) +
                        ";\nconst std::uint32_t kPicturePixels[] = {\n";
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            source += "0x" + QByteArray::number(row[x], 16) + "u,";
            if (x % 8 == 7) source += '\n';
        }
    }
    source += "};\n\n}  // namespace window\n";
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size()) return 1;
    return 0;
}
