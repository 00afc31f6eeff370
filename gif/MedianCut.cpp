// The median cut reduction over 16 x 16 x 16 cells (the top four bits of each
// channel): the most populated box is split at its median along its longest
// side until there are 256 boxes or none can be split; each box's mean colour
// takes a slot.
#include "gif/Palettes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gif::palettes {

namespace {

constexpr int kLevels = 16;

struct TBox {
    int Low[3]; // red, green, blue cell levels, inclusive
    int High[3];
    std::uint64_t Count;
};

inline int CellOf(int r, int g, int b) {
    return (r << 8) | (g << 4) | b;
}

// Calls visit(cell, red, green, blue levels) for every cell of box.
template <class TVisit> void ForEachCell(const TBox& box, TVisit&& visit) {
    for (int r = box.Low[0]; r <= box.High[0]; ++r) {
        for (int g = box.Low[1]; g <= box.High[1]; ++g) {
            for (int b = box.Low[2]; b <= box.High[2]; ++b) {
                visit(static_cast<std::size_t>(CellOf(r, g, b)), r, g, b);
            }
        }
    }
}

// Shrinks box to the cells that hold pixels and recounts it.
void ShrinkBox(TBox& box, const std::vector<std::uint32_t>& cells) {
    int low[3] = {kLevels, kLevels, kLevels};
    int high[3] = {-1, -1, -1};
    std::uint64_t count = 0;
    ForEachCell(box, [&](std::size_t cell, int r, int g, int b) {
        if (cells[cell] != 0) {
            const int level[3] = {r, g, b};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], level[a]);
                high[a] = std::max(high[a], level[a]);
            }
            count += cells[cell];
        }
    });
    std::copy(low, low + 3, box.Low);
    std::copy(high, high + 3, box.High);
    box.Count = count;
}

std::vector<std::uint32_t> CountCells(const TPixelRows& picture) {
    std::vector<std::uint32_t> cells(kLevels * kLevels * kLevels, 0);
    const int blue = BlueOffset(picture.Order);
    const int red = RedOffset(picture.Order);
    for (std::int32_t r = 0; r < picture.Height; ++r) {
        const std::uint8_t* p = picture.StoredRow(r);
        for (std::int32_t x = 0; x < picture.Width; ++x, p += picture.BytesPerPixel) {
            ++cells[static_cast<std::size_t>(CellOf(p[red] >> 4, p[1] >> 4, p[blue] >> 4))];
        }
    }
    return cells;
}

// The most populated box that spans more than one cell; -1 for none.
int BoxToSplit(const std::vector<TBox>& boxes) {
    int chosen = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TBox& b = boxes[i];
        const bool splittable =
            b.Low[0] < b.High[0] || b.Low[1] < b.High[1] || b.Low[2] < b.High[2];
        if (splittable && (chosen < 0 || b.Count > boxes[static_cast<std::size_t>(chosen)].Count)) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

// Splits box along its longest side at the level that holds the median:
// box keeps the lower part, the upper part is returned.
TBox SplitBox(TBox& box, const std::vector<std::uint32_t>& cells) {
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (box.High[a] - box.Low[a] > box.High[axis] - box.Low[axis]) {
            axis = a;
        }
    }
    std::uint64_t perLevel[kLevels] = {};
    ForEachCell(box, [&](std::size_t cell, int r, int g, int b) {
        const int level[3] = {r, g, b};
        perLevel[level[axis]] += cells[cell];
    });
    int split = box.Low[axis];
    std::uint64_t below = perLevel[split];
    while (split + 1 < box.High[axis] && below * 2 < box.Count) {
        ++split;
        below += perLevel[split];
    }
    TBox upper = box;
    box.High[axis] = split;
    upper.Low[axis] = split + 1;
    ShrinkBox(box, cells);
    ShrinkBox(upper, cells);
    return upper;
}

// Box i's mean colour into slot i, and i into boxOfCell for its cells.
void FillSlots(const std::vector<TBox>& boxes, const std::vector<std::uint32_t>& cells,
               ColorTable& table, std::vector<std::uint8_t>& boxOfCell) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::uint64_t sums[3] = {0, 0, 0};
        ForEachCell(boxes[i], [&](std::size_t cell, int r, int g, int b) {
            boxOfCell[cell] = static_cast<std::uint8_t>(i);
            // A cell's level is its four bits spread over 0..255.
            sums[0] += std::uint64_t{cells[cell]} * static_cast<std::uint64_t>(r * 17);
            sums[1] += std::uint64_t{cells[cell]} * static_cast<std::uint64_t>(g * 17);
            sums[2] += std::uint64_t{cells[cell]} * static_cast<std::uint64_t>(b * 17);
        });
        const std::uint64_t n = std::max<std::uint64_t>(boxes[i].Count, 1);
        SetSlot(table, static_cast<int>(i), static_cast<int>((sums[0] + n / 2) / n),
                static_cast<int>((sums[1] + n / 2) / n), static_cast<int>((sums[2] + n / 2) / n));
    }
}

} // namespace

std::uint32_t ReduceMedianCut(const TPixelRows& picture, TIndexedPicture& indexed) {
    const std::vector<std::uint32_t> cells = CountCells(picture);
    std::vector<TBox> boxes;
    boxes.push_back(TBox{{0, 0, 0}, {kLevels - 1, kLevels - 1, kLevels - 1}, 0});
    ShrinkBox(boxes[0], cells);
    while (boxes.size() < kPaletteSize) {
        const int chosen = BoxToSplit(boxes);
        if (chosen < 0) {
            break;
        }
        const TBox upper = SplitBox(boxes[static_cast<std::size_t>(chosen)], cells);
        boxes.push_back(upper);
    }
    std::vector<std::uint8_t> boxOfCell(cells.size(), 0);
    FillSlots(boxes, cells, indexed.Palette, boxOfCell);
    MapPixels(picture, indexed, [&boxOfCell](int b, int g, int r, std::int32_t, std::int32_t) {
        return boxOfCell[static_cast<std::size_t>(CellOf(r >> 4, g >> 4, b >> 4))];
    });
    return static_cast<std::uint32_t>(boxes.size());
}

} // namespace gif::palettes
