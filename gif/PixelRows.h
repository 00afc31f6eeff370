// A view of true-colour pixel rows where they already lie: a bitmap's stored
// rows, a mapped input file, a rendered image. Colour reduction reads them in
// place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gif {

// The byte order of a pixel's three colour channels.
enum class TChannelOrder : std::uint8_t {
    BlueGreenRed, // BMP rows, 32-bit images in memory on little-endian machines
    RedGreenBlue  // PPM rows
};

// Height rows of Width pixels. The reduction visits the rows in stored order,
// FirstStoredRow first: that is the picture's bottom row, and each next stored
// row lies Stride bytes further (negative for rows kept top-down). A pixel is
// BytesPerPixel bytes (3, or 4 with an unused fourth byte), its channels in
// Order. The rows are only read.
struct TPixelRows {
    const std::uint8_t* FirstStoredRow = nullptr;
    std::ptrdiff_t Stride = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    int BytesPerPixel = 3;
    TChannelOrder Order = TChannelOrder::BlueGreenRed;

    const std::uint8_t* StoredRow(std::int32_t storedRow) const {
        return FirstStoredRow + static_cast<std::ptrdiff_t>(storedRow) * Stride;
    }
};

} // namespace gif
