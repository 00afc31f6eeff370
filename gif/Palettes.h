// The colour reduction methods, one function each. Every one fills the
// picture's 256-entry palette and gives out rows.Width x rows.Height indices,
// its own rows or (popularity) rows made on demand from rows; stored row r of
// rows becomes picture row Height - 1 - r. Each returns the number of palette entries it gave
// meaning to, or 0 when all of them may be in use.
#pragma once

#include "gif/IndexedPicture.h"
#include "gif/PixelRows.h"

#include <cstdint>

namespace gif::palettes {

constexpr int kPaletteSize = 256;

inline void SetSlot(ColorTable& table, int slot, int red, int green, int blue) {
    table.Entries[slot] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                           static_cast<std::uint8_t>(blue)};
}

// Offsets of the blue and red bytes within a pixel; green is always byte 1.
inline int BlueOffset(TChannelOrder order) {
    return order == TChannelOrder::BlueGreenRed ? 0 : 2;
}
inline int RedOffset(TChannelOrder order) {
    return 2 - BlueOffset(order);
}

// Maps every pixel through slotOf(blue, green, red, storedRow, column).
template <class TSlotOf>
inline void MapPixels(const TPixelRows& picture, TIndexedPicture& indexed, TSlotOf slotOf) {
    indexed.Allocate(picture.Width, picture.Height);
    const int blue = BlueOffset(picture.Order);
    const int red = RedOffset(picture.Order);
    for (std::int32_t r = 0; r < picture.Height; ++r) {
        const std::uint8_t* p = picture.StoredRow(r);
        std::uint8_t* out = indexed.MutableRow(picture.Height - 1 - r);
        for (std::int32_t x = 0; x < picture.Width; ++x, p += picture.BytesPerPixel) {
            out[x] = static_cast<std::uint8_t>(slotOf(p[blue], p[1], p[red], r, x));
        }
    }
}

std::uint32_t ReducePopularity(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceMedianCut(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceFixed224(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceFixed216(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceChannelRamps(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceGrayLevels(const TPixelRows& rows, TIndexedPicture& out);

} // namespace gif::palettes
