// LzwEncodeBits: the LZW encoder for indexed rows in the BMP layout, as an
// indexed bitmap or a DIB stream holds them.
#include "gif/Lzw.h"

#include "platform/Exceptions.h"

#include <new>

namespace gif {

namespace {

// Spreads rows of 1- or 4-bit pixels into one byte per pixel, the first
// pixel in the high bits of a byte.
void UnpackRows(const std::uint8_t* rows, std::int64_t stride, int bits, TIndexedPicture& picture) {
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* row = rows + (std::int64_t{picture.Height} - 1 - y) * stride;
        std::uint8_t* pixels = picture.MutableRow(y);
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            pixels[x] = bits == 4 ? static_cast<std::uint8_t>((x & 1) != 0 ? (row[x >> 1] & 0x0F)
                                                                           : (row[x >> 1] >> 4))
                                  : static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
        }
    }
}

} // namespace

void LzwEncodeBits(platform::TStream& destination, const platform::TBitmapInfoHeader& header,
                   bool interlaced, const std::uint8_t* rows, const TLzwProgress& progress) {
    const int bits = header.biBitCount;
    const std::int64_t stride = platform::BmpStride(header.biWidth, bits);
    TIndexedPicture picture;
    if (bits == 8) {
        const std::int64_t top = header.biHeight > 0 ? header.biHeight - 1 : 0;
        picture.View(rows + top * stride, -stride, header.biWidth, header.biHeight);
    } else {
        try {
            picture.Allocate(header.biWidth, header.biHeight);
        } catch (const std::bad_alloc&) {
            throw platform::EOutOfMemory();
        }
        UnpackRows(rows, stride, bits, picture);
    }
    picture.BitsPerPixel = bits;
    LzwEncode(destination, picture, interlaced, progress);
}

} // namespace gif
