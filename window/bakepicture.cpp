// Run by the build: converts the stored pictures into the 32-bit pixels the program draws, and
// writes them out as C++ source. The program then neither decodes nor converts them when it
// starts: their pixels are in the program, ready to be drawn.
//
//   bakepicture PICTURE.bmp OUTPUT.cpp         the background picture (8-bit palette bitmap)
//   bakepicture --icon OUTPUT.cpp ICON.png...  the window icon's square sizes
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstring>

namespace {

// The pixels of an image as the items of a C++ array, eight a line.
QByteArray Items(const QImage& image) {
    QByteArray items;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            items += "0x" + QByteArray::number(row[x], 16) + "u,";
            if (x % 8 == 7) items += '\n';
        }
    }
    return items;
}

bool Write(const char* path, const QByteArray& source) {
    QFile out(QString::fromLocal8Bit(path));
    return out.open(QIODevice::WriteOnly) && out.write(source) == source.size();
}

QImage Read(const char* path, QImage::Format format) {
    const QImage image = QImage(QString::fromLocal8Bit(path)).convertToFormat(format);
    if (image.isNull()) std::fprintf(stderr, "bakepicture: cannot read %s\n", path);
    return image;
}

QByteArray Name(const char* path) { return QByteArray(path).split('/').last(); }

int Icon(int count, char** paths, const char* output) {
    QByteArray source =
        "// Made by bakepicture from the icon's sizes; do not edit.\n"
        "#include \"picture.h\"\n\nnamespace window {\n\n";
    QByteArray table = "const StoredIconSize kIconSizes[] = {\n";
    for (int i = 0; i < count; ++i) {
        const QImage icon = Read(paths[i], QImage::Format_ARGB32);
        if (icon.isNull() || icon.width() != icon.height()) return 1;
        const QByteArray name = "kIcon" + QByteArray::number(icon.width());
        source += "// " + Name(paths[i]) + "\nconst std::uint32_t " + name + "[] = {\n" +
                  Items(icon) + "};\n\n";
        table += "    {" + QByteArray::number(icon.width()) + ", " + name + "},\n";
    }
    source += table + "};\nconst int kIconSizeCount = " + QByteArray::number(count) +
              ";\n\n}  // namespace window\n";
    return Write(output, source) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--icon") == 0) return Icon(argc - 3, argv + 3, argv[2]);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: bakepicture PICTURE.bmp OUTPUT.cpp\n"
                     "       bakepicture --icon OUTPUT.cpp ICON.png...\n");
        return 2;
    }
    const QImage picture = Read(argv[1], QImage::Format_RGB32);
    if (picture.isNull()) return 1;
    const QByteArray source =
        "// Made by bakepicture from " + Name(argv[1]) +
        "; do not edit.\n#include \"picture.h\"\n\nnamespace window {\n\n" +
        "const int kPictureWidth = " + QByteArray::number(picture.width()) +
        ";\nconst int kPictureHeight = " + QByteArray::number(picture.height()) +
        ";\nconst std::uint32_t kPicturePixels[] = {\n" + Items(picture) +
        "};\n\n}  // namespace window\n";
    return Write(argv[2], source) ? 0 : 1;
}
