// Reduction of true-colour pixel rows to an indexed picture of at most 256
// colours, and the same result in the BMP file layout for callers that want a
// DIB stream.
#pragma once

#include "gif/IndexedPicture.h"
#include "gif/PixelRows.h"
#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gif {

enum TReductionMethod : std::uint8_t {
    // Exact colour counts; the up to 256 most frequent colours get a slot each
    // (ties to the colour met first), every other colour its nearest slot.
    rmPopularity = 0,
    // Median cut over a 16 x 16 x 16 cell histogram into at most 256 boxes.
    rmMedianCut,
    // 7 red x 8 green x 4 blue evenly spaced levels.
    rmFixedPalette224,
    // 6 x 6 x 6 evenly spaced levels.
    rmFixedPalette216,
    // Three 64-level channel ramps; each pixel keeps one channel.
    rmChannelRamps,
    // 256 grey levels.
    rmGrayLevels
};

// The method used for every frame that is not forced to grey levels. Nothing
// changes it, so it is a constant.
inline constexpr TReductionMethod DefaultReductionMethod = rmPopularity;

// Reduces rows (Width, Height >= 1) to out: 8 bits per pixel, a palette of 256
// entries (those the method leaves unused are black), one index per pixel in
// rows of out's own. The rows are read where they lie and not modified.
// Returns the number of palette entries the method gave meaning to, 0 when
// any of them may be in use.
// Failures: EInvalidGraphic "Bitmap image is not valid" for an empty size or no
// rows, EOutOfMemory "Out of memory" for work memory.
std::uint32_t ReduceToIndexed(const TPixelRows& rows, TReductionMethod method,
                              TIndexedPicture& out);

// Size of the headers of a reduced DIB: file header, information header and a
// colour table of 256 entries (blue, green, red, 0).
constexpr std::size_t kDib8HeaderSize = 14 + 40 + 256 * 4;

// ReduceToIndexed's result as an 8-bit DIB stream at position 0: 1078-byte
// headers (biClrImportant the returned count), then bottom-up rows of
// stride8 = width rounded up to 4, padding zero. firstStoredRow: the picture's
// bottom row of width * 3 bytes blue, green, red; storedStride is the byte
// distance from one stored row to the next (upward in the picture; may be
// negative for top-down storage). Failures as ReduceToIndexed, and EOutOfMemory
// for a picture the layout's 32-bit sizes cannot describe.
std::unique_ptr<platform::TMemoryStream> ReduceRowsToDIB8(const std::uint8_t* firstStoredRow,
                                                          std::ptrdiff_t storedStride,
                                                          std::int32_t width, std::int32_t height,
                                                          TReductionMethod method);

} // namespace gif
