// The colour reduction methods, one function each. Every one fills the
// picture's 256-entry palette and one index per pixel of out, which holds
// rows.Width x rows.Height own rows; stored row r of rows becomes picture row
// Height - 1 - r. Each returns the number of palette entries it gave meaning
// to, or 0 when all of them may be in use.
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

std::uint32_t ReducePopularity(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceMedianCut(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceFixed224(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceFixed216(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceChannelRamps(const TPixelRows& rows, TIndexedPicture& out);
std::uint32_t ReduceGrayLevels(const TPixelRows& rows, TIndexedPicture& out);

} // namespace gif::palettes
