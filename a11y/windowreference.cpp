// What the screenshot tests hold the real window against, from the same sources the window is
// built from: the design table and the background picture.
//
//     windowreference RATIO PICTURE.rgb
//
// prints the client area and then every control as "name class left top width height" in logical
// pixels, one a line, and writes the background picture as the window paints it at RATIO device
// pixels to a logical pixel: its width and height as two 32-bit little-endian numbers, then its
// pixels as red, green and blue bytes, row by row.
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: windowreference RATIO PICTURE.rgb\n");
        return 2;
    }
    const double ratio = std::atof(argv[1]);
    const window::FormDesign& form = window::Form1Design();
    std::printf("Form1 Form 0 0 %d %d\n", window::Pixels(form.clientWidth),
                window::Pixels(form.clientHeight));
    for (const auto& c : form.controls)
        std::printf("%s %s %d %d %d %d\n", c.name, ClassName(c.cls), window::Pixels(c.left),
                    window::Pixels(c.top), window::Pixels(c.width), window::Pixels(c.height));

    const QImage picture = window::PictureAtRatio(window::StoredPicture(), ratio)
                               .convertToFormat(QImage::Format_RGB888);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    const quint32 size[] = {qToLittleEndian(quint32(picture.width())),
                            qToLittleEndian(quint32(picture.height()))};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < picture.height(); ++y)
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 3);
    return out.error() == QFileDevice::NoError ? 0 : 1;
}
