// Reduction of true-colour pixel rows to an indexed picture of at most 256
// colours.
#pragma once

#include "gif/IndexedPicture.h"
#include "gif/PixelRows.h"

#include <cstdint>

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
// entries (those the method leaves unused are black), one index per pixel.
// The rows are read where they lie and not modified. The popularity method
// makes out's rows from them as they are asked for, so rows must stay as they
// are while out is used; the other methods give out rows of its own.
// Returns the number of palette entries the method gave meaning to, 0 when
// any of them may be in use.
// Failures: EInvalidGraphic "Bitmap image is not valid" for an empty size or no
// rows, EOutOfMemory "Out of memory" for work memory.
std::uint32_t ReduceToIndexed(const TPixelRows& rows, TReductionMethod method,
                              TIndexedPicture& out);

} // namespace gif
