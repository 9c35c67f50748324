// The window's background picture and the icon's built-in copy. The build converts the stored
// bitmap of assets/, 8 bits a pixel through a palette, into the 32-bit pixels the window paints
// (bakepicture.cpp), and compiles them into the program: at start the picture is neither read,
// decoded nor converted.
#pragma once

#include <QImage>
#include <cstdint>

namespace window {

extern const int kPictureWidth, kPictureHeight;
extern const std::uint32_t kPicturePixels[];  // row by row from the top, 0xffRRGGBB

// The picture over the program's own pixels, not a copy of them (a read-only image).
inline QImage StoredPicture() {
    return QImage(reinterpret_cast<const uchar*>(kPicturePixels), kPictureWidth, kPictureHeight,
                  kPictureWidth * int(sizeof(std::uint32_t)), QImage::Format_RGB32);
}

// The background picture as the window paints it at `ratio` device pixels to a logical pixel:
// as stored at 1, smoothly scaled to the device's pixels otherwise.
inline QImage PictureAtRatio(const QImage& stored, qreal ratio) {
    if (ratio == 1.0) return stored;
    const QSize size = (QSizeF(stored.size()) * ratio).toSize();
    return stored.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The window icon's copy built into the program: its square sizes of assets/icon, baked the same
// way (0xAARRGGBB, not premultiplied), so that it is neither read nor decoded at start.
struct StoredIconSize {
    int size;
    const std::uint32_t* pixels;
};
extern const StoredIconSize kIconSizes[];
extern const int kIconSizeCount;

inline QImage StoredIconImage(const StoredIconSize& icon) {
    return QImage(reinterpret_cast<const uchar*>(icon.pixels), icon.size, icon.size,
                  icon.size * int(sizeof(std::uint32_t)), QImage::Format_ARGB32);
}

}  // namespace window
