// Prints the window's design, from the same sources the window is built from, for the tests that
// click, read and photograph the real window:
//
//     designtable                      the design table
//     designtable RATIO PICTURE.rgb    the table, and the background picture at RATIO
//
// The table is the client area and then every control in tab order, one a line, as
// "name class left top width height" in pixels at 96 dots per inch, relative to the client area:
//
//     Form1 Form 0 0 611 334
//     txtColor TextBox 48 184 521 81
//
// The picture is written as the window paints it at RATIO device pixels to a logical pixel: its
// width and height as two 32-bit little-endian numbers, then its pixels as red, green and blue
// bytes, row by row.
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>

#include "design.h"
#include "mainwindow.h"
#include "picture.h"

namespace {

const char* ClassName(window::ControlClass cls) {
    switch (cls) {
    case window::ControlClass::TextBox: return "TextBox";
    case window::ControlClass::HScrollBar: return "HScrollBar";
    case window::ControlClass::CommandButton: return "CommandButton";
    case window::ControlClass::Label: return "Label";
    }
    return "?";
}

bool WritePicture(double ratio, const char* path) {
    const QImage picture = window::PictureAtRatio(window::StoredPicture(), ratio)
                               .convertToFormat(QImage::Format_RGB888);
    QFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly)) return false;
    const quint32 size[] = {qToLittleEndian(quint32(picture.width())),
                            qToLittleEndian(quint32(picture.height()))};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < picture.height(); ++y)
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 3);
    return out.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: designtable [RATIO PICTURE.rgb]\n");
        return 2;
    }
    const window::FormDesign& form = window::Form1Design();
    std::printf("Form1 Form 0 0 %d %d\n", window::Pixels(form.clientWidth),
                window::Pixels(form.clientHeight));
    for (const auto& c : form.controls)
        std::printf("%s %s %d %d %d %d\n", c.name, ClassName(c.cls), window::Pixels(c.left),
                    window::Pixels(c.top), window::Pixels(c.width), window::Pixels(c.height));
    if (argc == 3 && !WritePicture(std::atof(argv[1]), argv[2])) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
