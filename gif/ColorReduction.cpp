/*
 * Checks the rows, gives out an 8-bit palette of kPaletteSize entries, then hands the work to the
 * reduction that method selects. Allocation and length failures from any method come out as
 * platform::EOutOfMemory.
 */
#include "gif/ColorReduction.h"

#include "gif/Palettes.h"
#include "platform/Exceptions.h"

#include <new>
#include <stdexcept>

namespace gif {

std::uint32_t ReduceToIndexed(const TPixelRows& rows, TReductionMethod method,
                              TIndexedPicture& out) {
    // An empty size or a missing first row is rejected before out is touched.
    if (rows.Width < 1 || rows.Height < 1 || rows.FirstStoredRow == nullptr) {
        throw platform::EInvalidGraphic("Bitmap image is not valid");
    }
    try {
        out.BitsPerPixel = 8;
        out.Palette = ColorTable{};
        out.Palette.EntryCount = palettes::kPaletteSize;
        switch (method) {
        case rmMedianCut:
            return palettes::ReduceMedianCut(rows, out);
        case rmFixedPalette224:
            return palettes::ReduceFixed224(rows, out);
        case rmFixedPalette216:
            return palettes::ReduceFixed216(rows, out);
        case rmChannelRamps:
            return palettes::ReduceChannelRamps(rows, out);
        case rmGrayLevels:
            return palettes::ReduceGrayLevels(rows, out);
        // Any value outside the named methods falls through to popularity.
        case rmPopularity:
        default:
            return palettes::ReducePopularity(rows, out);
        }
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory();
    } catch (const std::length_error&) {
        throw platform::EOutOfMemory();
    }
}

} // namespace gif
