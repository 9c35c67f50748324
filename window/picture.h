// The window's background picture. The build converts the stored bitmap of assets/, 8 bits a pixel
// through a palette, into the 32-bit pixels the window paints (bakepicture.cpp), and compiles them
// into the program: at start the picture is neither read, decoded nor converted.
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

}  // namespace window
