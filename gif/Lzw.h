// LZW compression of indexed pixel rows into GIF image data: the minimum code
// size byte, the variable-width code stream in data sub-blocks, the terminator.
#pragma once

#include "gif/IndexedPicture.h"
#include "platform/BmpLayout.h"
#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
enum class TProgressStage : std::uint8_t; // platform/Graphic.h
}

namespace gif {

// The stages of the graphics framework's progress notification.
using platform::TProgressStage;

// Receives (starting, 0), then (running, percent) after every row, then
// (ending, 100) — or (ending, 0, message) when an exception ends the encoding.
// May raise platform::EAbort to cancel the encoding.
using TLzwProgress =
    std::function<void(TProgressStage stage, std::uint8_t percentDone, const std::string& message)>;

// Appends one complete GIF image data block (minimum code size byte, sub-blocks,
// terminator) for picture at destination's position; the code size follows
// picture.BitsPerPixel (1, 4 or 8). progress may be empty. Exceptions from the
// destination or from progress leave after the ending report.
void LzwEncode(platform::TStream& destination, const TIndexedPicture& picture, bool interlaced,
               const TLzwProgress& progress);

// LzwEncode for rows in the BMP layout. header: biWidth, biHeight (> 0, rows
// bottom-up), biBitCount 1, 4 or 8. rows: the first stored row (the picture's
// bottom row); stride = BmpStride(width, bits). 8-bit rows are read in place.
void LzwEncodeBits(platform::TStream& destination, const platform::TBitmapInfoHeader& header,
                   bool interlaced, const std::uint8_t* rows, const TLzwProgress& progress);

// The most bytes LzwEncode can write for a picture of width x height pixels:
// one code of at most 12 bits per pixel, the clear codes of the table resets,
// the end code, and the framing of the sub-blocks.
std::size_t LzwDataBound(std::int64_t width, std::int64_t height);

// The picture row that follows row in GIF interlaced order (rows 0, 8, 16, ...;
// then 4, 12, ...; then 2, 6, ...; then 1, 3, ...). pass (0 to 3) is updated in
// place; a result of height or more ends the picture.
int NextInterlacedRow(int row, int height, int& pass);

} // namespace gif
