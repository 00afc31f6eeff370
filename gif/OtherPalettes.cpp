// The fixed palettes: evenly spaced levels, channel ramps and grey levels.
#include "gif/Palettes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace gif::palettes {

namespace {

// Level k of n evenly spaced levels: 255 * k / (n - 1), halves rounded up.
constexpr int LevelValue(int k, int n) {
    // Adding n - 1 before dividing by 2(n - 1) rounds halves up: for n = 7 and k = 1 this gives
    // (510 + 6) / 12 = 43 where 255 / 6 is 42.5, and k = n - 1 always gives 255.
    return (510 * k + (n - 1)) / (2 * (n - 1));
}

// For every channel value the nearest of n levels (ties to the lower level).
struct TLevelTable {
    std::array<std::uint8_t, 256> Nearest{};
    // Built at compile time; the strict comparison keeps the lower level on a tie. For n = 4 the
    // levels are 0, 85, 170 and 255, so v = 42 maps to level 0 and v = 43 to level 1.
    constexpr explicit TLevelTable(int n) {
        for (int v = 0; v < 256; ++v) {
            int best = 0;
            for (int k = 1; k < n; ++k) {
                const int d = LevelValue(k, n) - v;
                const int bestD = LevelValue(best, n) - v;
                if (d * d < bestD * bestD) {
                    best = k;
                }
            }
            Nearest[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
        }
    }
};

constexpr TLevelTable kLevels4(4);
constexpr TLevelTable kLevels6(6);
constexpr TLevelTable kLevels7(7);
constexpr TLevelTable kLevels8(8);

} // namespace

std::uint32_t ReduceFixed224(const TPixelRows& picture, TIndexedPicture& indexed) {
    ColorTable& table = indexed.Palette;
    for (int r = 0; r < 7; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 0; b < 4; ++b) {
                // Slot r * 32 + g * 4 + b packs 7 red, 8 green and 4 blue levels into slots 0 to
                // 223 (6 * 32 + 7 * 4 + 3 = 223), which is why 224 is returned; higher slots are
                // not written here.
                SetSlot(table, r * 32 + g * 4 + b, LevelValue(r, 7), LevelValue(g, 8),
                        LevelValue(b, 4));
            }
        }
    }
    MapPixels(picture, indexed, [](int b, int g, int r, std::int32_t, std::int32_t) {
        return kLevels7.Nearest[static_cast<std::size_t>(r)] * 32 +
               kLevels8.Nearest[static_cast<std::size_t>(g)] * 4 +
               kLevels4.Nearest[static_cast<std::size_t>(b)];
    });
    return 224;
}

std::uint32_t ReduceFixed216(const TPixelRows& picture, TIndexedPicture& indexed) {
    ColorTable& table = indexed.Palette;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                // Six levels per channel fill slots 0 to 215 (5 * 36 + 5 * 6 + 5 = 215).
                SetSlot(table, r * 36 + g * 6 + b, LevelValue(r, 6), LevelValue(g, 6),
                        LevelValue(b, 6));
            }
        }
    }
    MapPixels(picture, indexed, [](int b, int g, int r, std::int32_t, std::int32_t) {
        return kLevels6.Nearest[static_cast<std::size_t>(r)] * 36 +
               kLevels6.Nearest[static_cast<std::size_t>(g)] * 6 +
               kLevels6.Nearest[static_cast<std::size_t>(b)];
    });
    return 216;
}

std::uint32_t ReduceChannelRamps(const TPixelRows& picture, TIndexedPicture& indexed) {
    ColorTable& table = indexed.Palette;
    // Slots 0-63 ramp red, 64-127 green and 128-191 blue, level k being 255 * k / 63 rounded.
    for (int level = 0; level < 64; ++level) {
        const int value = LevelValue(level, 64);
        SetSlot(table, level, value, 0, 0);
        SetSlot(table, 64 + level, 0, value, 0);
        SetSlot(table, 128 + level, 0, 0, value);
    }
    MapPixels(picture, indexed,
              [](int b, int g, int r, std::int32_t storedRow, std::int32_t column) {
                  // Each pixel keeps one channel, chosen by (storedRow + column) mod 3, so the
                  // choice steps diagonally; the 64-bit sum cannot overflow, and shifting right by
                  // 2 takes 0-255 to ramp level 0-63.
                  switch ((static_cast<std::int64_t>(storedRow) + column) % 3) {
                  case 0:
                      return r >> 2;
                  case 1:
                      return 64 + (g >> 2);
                  default:
                      return 128 + (b >> 2);
                  }
              });
    return 0;
}

std::uint32_t ReduceGrayLevels(const TPixelRows& picture, TIndexedPicture& indexed) {
    ColorTable& table = indexed.Palette;
    for (int i = 0; i < kPaletteSize; ++i) {
        SetSlot(table, i, i, i, i);
    }
    MapPixels(picture, indexed, [](int b, int g, int r, std::int32_t, std::int32_t) {
        // The weights sum to 256, so white gives (256 * 255) >> 8 = 255 and every result is a grey
        // slot in 0-255.
        return (77 * r + 150 * g + 29 * b) >> 8;
    });
    return 0;
}

} // namespace gif::palettes
