// The palettes other than the popularity one: evenly spaced levels, channel
// ramps, grey levels and median cut.
#include "gif/Palettes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace gif::palettes {

namespace {

// Level k of n evenly spaced levels: 255 * k / (n - 1), halves rounded up.
constexpr int LevelValue(int k, int n) {
    return (510 * k + (n - 1)) / (2 * (n - 1));
}

// For every channel value the nearest of n levels (ties to the lower level).
struct TLevelTable {
    std::array<std::uint8_t, 256> Nearest{};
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

// Maps every pixel through slotOf(blue, green, red, storedRow, column).
template <class TSlotOf>
void MapPixels(const TPixelRows& picture, TIndexedPicture& indexed, TSlotOf slotOf) {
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

} // namespace

std::uint32_t ReduceFixed224(const TPixelRows& picture, TIndexedPicture& indexed) {
    ColorTable& table = indexed.Palette;
    for (int r = 0; r < 7; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 0; b < 4; ++b) {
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
    for (int level = 0; level < 64; ++level) {
        const int value = LevelValue(level, 64);
        SetSlot(table, level, value, 0, 0);
        SetSlot(table, 64 + level, 0, value, 0);
        SetSlot(table, 128 + level, 0, 0, value);
    }
    MapPixels(picture, indexed,
              [](int b, int g, int r, std::int32_t storedRow, std::int32_t column) {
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
        return (77 * r + 150 * g + 29 * b) >> 8;
    });
    return 0;
}

namespace {

// Median cut over 16 x 16 x 16 cells (the top four bits of each channel).

struct TBox {
    int Low[3]; // red, green, blue cell levels, inclusive
    int High[3];
    std::uint64_t Count;
};

inline int CellOf(int r, int g, int b) {
    return (r << 8) | (g << 4) | b;
}

// Shrinks box to the cells that hold pixels and recounts it.
void ShrinkBox(TBox& box, const std::vector<std::uint32_t>& cells) {
    int low[3] = {16, 16, 16};
    int high[3] = {-1, -1, -1};
    std::uint64_t count = 0;
    for (int r = box.Low[0]; r <= box.High[0]; ++r) {
        for (int g = box.Low[1]; g <= box.High[1]; ++g) {
            for (int b = box.Low[2]; b <= box.High[2]; ++b) {
                const std::uint32_t n = cells[static_cast<std::size_t>(CellOf(r, g, b))];
                if (n != 0) {
                    const int level[3] = {r, g, b};
                    for (int a = 0; a < 3; ++a) {
                        low[a] = std::min(low[a], level[a]);
                        high[a] = std::max(high[a], level[a]);
                    }
                    count += n;
                }
            }
        }
    }
    for (int a = 0; a < 3; ++a) {
        box.Low[a] = low[a];
        box.High[a] = high[a];
    }
    box.Count = count;
}

} // namespace

std::uint32_t ReduceMedianCut(const TPixelRows& picture, TIndexedPicture& indexed) {
    ColorTable& table = indexed.Palette;
    std::vector<std::uint32_t> cells(16 * 16 * 16, 0);
    const int blue = BlueOffset(picture.Order);
    const int red = RedOffset(picture.Order);
    for (std::int32_t r = 0; r < picture.Height; ++r) {
        const std::uint8_t* p = picture.StoredRow(r);
        for (std::int32_t x = 0; x < picture.Width; ++x, p += picture.BytesPerPixel) {
            ++cells[static_cast<std::size_t>(CellOf(p[red] >> 4, p[1] >> 4, p[blue] >> 4))];
        }
    }

    std::vector<TBox> boxes;
    boxes.push_back(TBox{{0, 0, 0}, {15, 15, 15}, 0});
    ShrinkBox(boxes[0], cells);
    while (boxes.size() < kPaletteSize) {
        // Split the most populated box that spans more than one cell.
        int chosen = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const TBox& b = boxes[i];
            const bool splittable =
                b.Low[0] < b.High[0] || b.Low[1] < b.High[1] || b.Low[2] < b.High[2];
            if (splittable &&
                (chosen < 0 || b.Count > boxes[static_cast<std::size_t>(chosen)].Count)) {
                chosen = static_cast<int>(i);
            }
        }
        if (chosen < 0) {
            break;
        }
        TBox box = boxes[static_cast<std::size_t>(chosen)];
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (box.High[a] - box.Low[a] > box.High[axis] - box.Low[axis]) {
                axis = a;
            }
        }
        // Pixels per level along the axis, then the level that holds the median.
        std::uint64_t perLevel[16] = {};
        for (int r = box.Low[0]; r <= box.High[0]; ++r) {
            for (int g = box.Low[1]; g <= box.High[1]; ++g) {
                for (int b = box.Low[2]; b <= box.High[2]; ++b) {
                    const int level[3] = {r, g, b};
                    perLevel[level[axis]] += cells[static_cast<std::size_t>(CellOf(r, g, b))];
                }
            }
        }
        int split = box.Low[axis];
        std::uint64_t below = perLevel[split];
        while (split + 1 < box.High[axis] && below * 2 < box.Count) {
            ++split;
            below += perLevel[split];
        }
        TBox lower = box;
        TBox upper = box;
        lower.High[axis] = split;
        upper.Low[axis] = split + 1;
        ShrinkBox(lower, cells);
        ShrinkBox(upper, cells);
        boxes[static_cast<std::size_t>(chosen)] = lower;
        boxes.push_back(upper);
    }

    std::vector<std::uint8_t> boxOfCell(cells.size(), 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TBox& box = boxes[i];
        std::uint64_t sums[3] = {0, 0, 0};
        for (int r = box.Low[0]; r <= box.High[0]; ++r) {
            for (int g = box.Low[1]; g <= box.High[1]; ++g) {
                for (int b = box.Low[2]; b <= box.High[2]; ++b) {
                    const auto cell = static_cast<std::size_t>(CellOf(r, g, b));
                    boxOfCell[cell] = static_cast<std::uint8_t>(i);
                    // A cell's level is its four bits spread over 0..255.
                    sums[0] += std::uint64_t{cells[cell]} * static_cast<std::uint64_t>(r * 17);
                    sums[1] += std::uint64_t{cells[cell]} * static_cast<std::uint64_t>(g * 17);
                    sums[2] += std::uint64_t{cells[cell]} * static_cast<std::uint64_t>(b * 17);
                }
            }
        }
        const std::uint64_t n = std::max<std::uint64_t>(box.Count, 1);
        SetSlot(table, static_cast<int>(i), static_cast<int>((sums[0] + n / 2) / n),
                static_cast<int>((sums[1] + n / 2) / n), static_cast<int>((sums[2] + n / 2) / n));
    }
    MapPixels(picture, indexed, [&boxOfCell](int b, int g, int r, std::int32_t, std::int32_t) {
        return boxOfCell[static_cast<std::size_t>(CellOf(r >> 4, g >> 4, b >> 4))];
    });
    return static_cast<std::uint32_t>(boxes.size());
}

} // namespace gif::palettes
