#pragma once
// Pictures a report shows besides PNG and BMP: JPEG (libjpeg), GIF (giflib,
// the first frame) and Windows icons (the largest entry, itself a PNG or a
// bitmap). The decoders refuse damaged data with EPrintError and never read
// past the bytes given.
#include <cstdint>
#include <vector>

#include "platform/print/Render.h"

namespace print {

enum class TPictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Icon };

// The format by the content's signature.
TPictureFormat PictureFormat(const std::vector<uint8_t>& bytes);

TRaster DecodeJpeg(const std::vector<uint8_t>& bytes);
TRaster DecodeGif(const std::vector<uint8_t>& bytes);
// The largest picture of an icon file as a file of its own: a PNG, or a
// bitmap with the file header the icon leaves out (its mask dropped).
std::vector<uint8_t> IconPicture(const std::vector<uint8_t>& bytes);

// A raster as a JPEG file (baseline, the quality given), for generated
// pictures such as demo photos.
std::vector<uint8_t> EncodeJpeg(const TRaster& raster, int quality = 90);

// Largest side accepted for a decoded picture, in pixels.
inline constexpr int kMaxPictureSide = 20000;

}  // namespace print
