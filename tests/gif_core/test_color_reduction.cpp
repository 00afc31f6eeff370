// Colour reduction of pixel rows to an indexed picture. The popularity method
// is compared entry for entry with a plain version that recounts every pixel through the
// 2049-entry histogram with its 5191-slot hash, and checked on small pictures
// whose palettes are worked out by hand.
#include "gif/ColorReduction.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs three channels, each expected in 0..255, into 0xRRGGBB with no masking, so Rgb(200, 3,
// 201) is 0xC803C9; a channel above 255 would spill into the next one.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}
int RedOf(std::uint32_t c) {
    // No mask is taken, so this relies on values having no bits above bit 23, which Rgb and the
    // 0xFFFFFF masks in the generators ensure.
    return static_cast<int>(c >> 16);
}
int GreenOf(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int BlueOf(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// A 24-bit picture as 0xRRGGBB values in stored order: stored row 0 is the
// picture's bottom row.
struct Picture {
    int Width = 0;
    int Height = 0;
    // Width * Height values, row after row in stored order.
    std::vector<std::uint32_t> Px;

    std::uint32_t At(int storedRow, int x) const {
        // Both factors are widened before the multiply, so the offset is computed in size_t.
        return Px[static_cast<std::size_t>(storedRow) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
    }
    // Rows of blue, green, red bytes, each row followed by extra bytes of junk.
    Bytes Rows(std::size_t extra = 0) const {
        // Three bytes per pixel, then the padding; the padding and any unwritten byte keep the
        // 0xA5 fill, so a reader that strays into them sees non-zero junk.
        const std::size_t stride = static_cast<std::size_t>(Width) * 3 + extra;
        Bytes rows(stride * static_cast<std::size_t>(Height), 0xA5);
        for (int r = 0; r < Height; ++r) {
            for (int x = 0; x < Width; ++x) {
                // Blue comes first, the layout Reduce passes without naming a channel order; the
                // red, green, blue layout in ReadsAnyRowLayoutAndLeavesTheInputAlone has to name
                // its order.
                std::uint8_t* p = rows.data() + static_cast<std::size_t>(r) * stride +
                                  static_cast<std::size_t>(x) * 3;
                const std::uint32_t c = At(r, x);
                p[0] = static_cast<std::uint8_t>(BlueOf(c));
                p[1] = static_cast<std::uint8_t>(GreenOf(c));
                p[2] = static_cast<std::uint8_t>(RedOf(c));
            }
        }
        return rows;
    }
};

// The result of a reduction as plain values: the 256 palette entries as
// 0xRRGGBB, the indices in stored order (stored row 0 is the picture's bottom
// row), and the count of palette entries the method gave meaning to.
struct Reduced {
    std::array<std::uint32_t, 256> Palette{};
    int Width = 0;
    std::vector<std::uint8_t> Indices;
    std::uint32_t Important = 0;

    std::uint32_t Slot(int i) const { return Palette[static_cast<std::size_t>(i)]; }
    std::uint8_t Index(int storedRow, int x) const {
        return Indices[static_cast<std::size_t>(storedRow) * static_cast<std::size_t>(Width) +
                       static_cast<std::size_t>(x)];
    }
    bool operator==(const Reduced&) const = default;
};

// The checks on bits per pixel and entry count are EXPECTs, so a mismatch is reported but the
// conversion still runs over 256 entries.
Reduced FromIndexed(const gif::TIndexedPicture& indexed, std::uint32_t important) {
    Reduced out;
    out.Width = indexed.Width;
    out.Important = important;
    EXPECT_EQ(indexed.BitsPerPixel, 8);
    EXPECT_EQ(indexed.Palette.EntryCount, 256);
    for (int i = 0; i < 256; ++i) {
        const gif::TGIFColor& c = indexed.Palette.Entries[i];
        out.Palette[static_cast<std::size_t>(i)] = Rgb(c.Red, c.Green, c.Blue);
    }
    for (int r = 0; r < indexed.Height; ++r) {
        // The indexed picture's Row numbering runs the other way from stored order, so stored row
        // r reads Row(Height - 1 - r); for Height 3, stored row 0 is Row(2). That keeps Indices
        // comparable with Picture::At.
        const std::uint8_t* row = indexed.Row(indexed.Height - 1 - r);
        out.Indices.insert(out.Indices.end(), row, row + indexed.Width);
    }
    return out;
}

// The result is fully copied into Reduced, so the pixel buffer behind rows is needed only for the
// length of this call.
Reduced ReduceRows(const gif::TPixelRows& rows, gif::TReductionMethod method) {
    gif::TIndexedPicture indexed;
    const std::uint32_t important = gif::ReduceToIndexed(rows, method, indexed);
    return FromIndexed(indexed, important);
}

Reduced Reduce(const Picture& picture, gif::TReductionMethod method = gif::rmPopularity) {
    const Bytes rows = picture.Rows();
    // The stride is exactly Width * 3, with no padding, and the first row in the buffer is stored
    // row 0.
    return ReduceRows({rows.data(), picture.Width * 3, picture.Width, picture.Height}, method);
}

// The popularity method written out plainly: recount all pixels through the
// fixed histogram until it holds them, choose the palette by repeated maximum
// search, map leftovers by a full nearest search.
// Kept in one piece on purpose: the plain version is what the reduction is checked against.
// NOLINTNEXTLINE(readability-function-size)
Reduced ReferencePopularity(const Picture& picture) {
    // Count holds the pixels for a colour until the colour is placed in the palette, and then
    // drops to 0. Palette holds the slot the colour maps to.
    struct Entry {
        int Blue, Green, Red;
        int Count;
        int Palette;
    };
    // The histogram, holding at most 2049 distinct masked colours.
    std::vector<Entry> entries;
    // Open-addressing table of entry numbers, with 0xFFFF marking a free slot. Since 2049 is far
    // below 5191, a free slot always remains and probing ends.
    std::vector<int> slots(5191);
    int masks[3] = {0xFF, 0xFF, 0xFF}; // red, green, blue
    // The hash is the product of the pairwise channel sums modulo 5191. For (1, 2, 3) it is 3 * 5
    // * 4 = 60. The largest product, 510 cubed, still fits in int. A collision probes the next
    // slot and wraps at the end.
    auto find = [&](std::uint32_t c, bool& added) -> int {
        const int r = RedOf(c) & masks[0], g = GreenOf(c) & masks[1], b = BlueOf(c) & masks[2];
        int slot = ((r + g) * (g + b) * (b + r)) % 5191;
        while (slots[slot] != 0xFFFF) {
            const Entry& e = entries[static_cast<std::size_t>(slots[slot])];
            if (e.Red == r && e.Green == g && e.Blue == b) {
                added = false;
                return slots[slot];
            }
            slot = (slot + 1) % 5191;
        }
        added = true;
        // A new colour with the histogram already full returns -1, and the caller then coarsens a
        // mask and starts over.
        if (entries.size() == 2049) {
            return -1;
        }
        entries.push_back({b, g, r, 0, 0});
        slots[slot] = static_cast<int>(entries.size() - 1);
        return slots[slot];
    };
    // Every pass recounts from scratch, because counts made under the old masks cannot be merged
    // into the new ones.
    for (bool counted = false; !counted;) {
        entries.clear();
        std::fill(slots.begin(), slots.end(), 0xFFFF);
        counted = true;
        // The check on counted ends the row loop as soon as the inner break has abandoned a pass.
        for (int y = 0; y < picture.Height && counted; ++y) {
            for (int x = 0; x < picture.Width; ++x) {
                bool added = false;
                const int e = find(picture.At(y, x), added);
                if (e < 0) {
                    counted = false;
                    break;
                }
                ++entries[static_cast<std::size_t>(e)].Count;
            }
        }
        // The order of the comparisons cycles blue, red, green. All at 0xFF, neither test holds,
        // so blue becomes 0xFE. Then red 0xFF is above blue, so red becomes 0xFE. Then red is
        // below green, so green becomes 0xFE, and the cycle repeats.
        if (!counted) {
            if (masks[0] < masks[1]) {
                // Shifting left and cutting to 8 bits clears one more low bit: 0xFF becomes 0xFE,
                // then 0xFC.
                masks[1] = (masks[1] << 1) & 0xFF;
            } else if (masks[0] > masks[2]) {
                masks[0] = (masks[0] << 1) & 0xFF;
            } else {
                masks[2] = (masks[2] << 1) & 0xFF;
            }
        }
    }
    std::array<std::uint32_t, 256> table;
    // Slots beyond the number of distinct colours stay mid grey, which
    // FewColoursKeptExactlyByPopularity expects.
    table.fill(Rgb(128, 128, 128));
    int filled = 0;
    // Each round takes the largest remaining count. The strict comparison keeps the lowest entry
    // on ties, that is, the colour met first scanning from stored row 0. Zeroing the count keeps a
    // colour from being picked twice, and it marks the colour as placed for the next loop.
    for (; filled < 256 && filled < static_cast<int>(entries.size()); ++filled) {
        std::size_t best = 0;
        for (std::size_t j = 1; j < entries.size(); ++j) {
            if (entries[j].Count > entries[best].Count) {
                best = j;
            }
        }
        entries[best].Palette = filled;
        entries[best].Count = 0;
        table[static_cast<std::size_t>(filled)] =
            Rgb(entries[best].Red, entries[best].Green, entries[best].Blue);
    }
    // Only colours left out of the palette still have a positive count. This happens only with
    // more than 256 entries, so the grey fill is never a candidate.
    for (Entry& e : entries) {
        if (e.Count > 0) {
            // 0x30000 is 196608, above the largest squared distance of 3 * 255 * 255 = 195075, so
            // slot 0 always sets a first candidate. Strict comparison gives ties to the lowest
            // slot.
            int best = 0x30000;
            for (int k = 0; k < 256; ++k) {
                const std::uint32_t c = table[static_cast<std::size_t>(k)];
                const int d = (RedOf(c) - e.Red) * (RedOf(c) - e.Red) +
                              (GreenOf(c) - e.Green) * (GreenOf(c) - e.Green) +
                              (BlueOf(c) - e.Blue) * (BlueOf(c) - e.Blue);
                if (d < best) {
                    best = d;
                    e.Palette = k;
                }
            }
        }
    }

    Reduced out;
    out.Palette = table;
    out.Width = picture.Width;
    // The final pass counted every colour under the final masks, so each lookup here finds an
    // entry and e is never -1. Important stays 0.
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            bool added = false;
            const int e = find(picture.At(y, x), added);
            out.Indices.push_back(
                static_cast<std::uint8_t>(entries[static_cast<std::size_t>(e)].Palette));
        }
    }
    return out;
}

// A picture drawn from a list of colours with given pixel counts, the pixels
// shuffled (or kept in list order).
Picture FromCounts(int width, const std::vector<std::pair<std::uint32_t, int>>& counts,
                   unsigned seed, bool shuffle = true) {
    // Colours are laid out in list order, count by count, then shuffled with a fixed seed, so each
    // case is reproducible.
    Picture p;
    for (const auto& [color, n] : counts) {
        p.Px.insert(p.Px.end(), static_cast<std::size_t>(n), color);
    }
    if (shuffle) {
        std::mt19937 rng(seed);
        std::shuffle(p.Px.begin(), p.Px.end(), rng);
    }
    p.Width = width;
    // Pixels past the last full row are cut off by the resize. The 515 pixels at width 5 make 103
    // rows, and none are lost.
    p.Height = static_cast<int>(p.Px.size()) / width;
    p.Px.resize(static_cast<std::size_t>(p.Width) * static_cast<std::size_t>(p.Height));
    return p;
}

Picture RandomColors(int width, int height, int colours, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> palette;
    palette.reserve(colours);
    for (int i = 0; i < colours; ++i) {
        // Colours are random 24-bit values and may repeat; with colours at 1 << 24 this table
        // alone holds 16M entries.
        palette.push_back(rng() & 0xFFFFFF);
    }
    Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        // Skewed counts, so that popularity decides the palette.
        const std::uint32_t a = rng() % static_cast<unsigned>(colours);
        const std::uint32_t b = rng() % static_cast<unsigned>(colours);
        // Taking the smaller of two uniform draws makes index k come up with chance (2(n - k) - 1)
        // / n^2. For n = 12, index 0 has 23/144 and index 11 has 1/144.
        p.Px.push_back(palette[std::min(a, b)]);
    }
    return p;
}

Picture PhotoLike(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Noise runs from -4 to 4, and the clamp keeps each channel in 0..255. Red rises
            // across columns, green across stored rows, and blue along the diagonal from 64.
            const auto noise = [&] { return static_cast<int>(rng() % 9) - 4; };
            const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
            p.Px.push_back(Rgb(clamp(x * 255 / width + noise()), clamp(y * 255 / height + noise()),
                               clamp((x + y) * 127 / (width + height) + 64 + noise())));
        }
    }
    return p;
}

// Runs of random lengths up to maxRun, each of a colour drawn from colours
// random ones, running on across row ends: flat areas as in charts.
Picture RandomRuns(int width, int height, int colours, int maxRun, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> palette;
    palette.reserve(colours);
    for (int i = 0; i < colours; ++i) {
        palette.push_back(rng() & 0xFFFFFF);
    }
    Picture p{width, height, {}};
    const auto total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    while (p.Px.size() < total) {
        const std::uint32_t color = palette[rng() % static_cast<unsigned>(colours)];
        // A run is 1..maxRun long, cut short so the picture ends at exactly width * height pixels.
        const std::size_t run =
            std::min<std::size_t>(1 + rng() % static_cast<unsigned>(maxRun), total - p.Px.size());
        p.Px.insert(p.Px.end(), run, color);
    }
    return p;
}

// The pictures one above the other in stored order; all of one width.
Picture Stacked(const std::vector<Picture>& parts) {
    // parts must not be empty, since front() supplies the width, and the first part ends up at the
    // bottom.
    Picture p{parts.front().Width, 0, {}};
    for (const Picture& part : parts) {
        p.Px.insert(p.Px.end(), part.Px.begin(), part.Px.end());
        p.Height += part.Height;
    }
    return p;
}

// 1025 red/green pairs, each with blue 10 and blue 11 (2050 colours), minus
// the last drop colours; listed alternately so the first 256 met mix both blues.
Picture BluePairs(int drop) {
    std::vector<std::pair<std::uint32_t, int>> counts;
    for (int i = 0; i < 1025; ++i) {
        // Over i = 0..1024, red is i & 0xFF and green is one of 1, 51, 101, 151, 201, so no two
        // pairs share red and green.
        const int r = i & 0xFF;
        const int g = (i >> 8) * 50 + 1;
        counts.emplace_back(Rgb(r, g, 10), 1);
        counts.emplace_back(Rgb(r, g, 11), 1);
    }
    // With drop 1 there are 2049 colours, which exactly fill the histogram. With drop 0 there are
    // 2050, forcing one coarsening, which per the reference clears the low blue bit and merges
    // blues 10 and 11.
    counts.resize(counts.size() - static_cast<std::size_t>(drop));
    // The picture is a single row as wide as the list and is not shuffled. Every count ties, so
    // the palette takes colours in list order.
    return FromCounts(static_cast<int>(counts.size()), counts, 0, false);
}

TEST(ReduceToIndexed, PopularityMatchesPlainRecount) {
    struct Case {
        const char* Name;
        Picture Pic;
    };
    // The cases drive the reference down different paths: under 256 colours, leftovers needing a
    // nearest search, exactly the histogram limit and one beyond, and pictures that need many
    // rounds of coarsening.
    const Case cases[] = {
        {"12 colours", RandomColors(64, 40, 12, 1)},
        {"257 colours", RandomColors(61, 47, 257, 2)},
        {"1000 colours", RandomColors(97, 83, 1000, 3)},
        {"2049 colours", BluePairs(1)},
        {"2050 colours", BluePairs(0)},
        {"noise", RandomColors(100, 80, 100000, 4)},
        {"photo-like", PhotoLike(211, 150, 5)},
        {"more colours than counted at full precision", RandomColors(450, 400, 1 << 24, 6)},
        {"one pixel", RandomColors(1, 1, 1, 7)},
        {"one column", RandomColors(1, 300, 300, 8)},
        {"long runs of 12 colours", RandomRuns(301, 70, 12, 500, 9)},
        {"short and long runs of 600 colours", RandomRuns(257, 90, 600, 12, 10)},
        {"runs of more colours than the histogram holds", RandomRuns(300, 200, 1 << 24, 16, 11)},
        {"bands of flat runs and noise",
         Stacked({RandomRuns(203, 9, 12, 400, 13), RandomColors(203, 4, 40, 14),
                  RandomRuns(203, 9, 12, 400, 15), RandomColors(203, 1, 40, 16),
                  RandomRuns(203, 5, 12, 400, 17)})},
        {"more pixels than colour numbers are kept for", RandomColors(2100, 2000, 200, 18)},
        {"runs of more colours than counted at full precision",
         RandomRuns(600, 600, 1 << 24, 4, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Reduced expected = ReferencePopularity(c.Pic);
        const Reduced actual = Reduce(c.Pic);
        // Only Palette and Indices are compared, because the reference leaves Important at 0.
        EXPECT_EQ(actual.Palette, expected.Palette);
        EXPECT_EQ(actual.Indices, expected.Indices);
    }
}

TEST(ReduceToIndexed, FewColoursKeptExactlyByPopularity) {
    const std::uint32_t a = Rgb(10, 20, 30), b = Rgb(200, 0, 0), c = Rgb(0, 0, 255),
                        d = Rgb(1, 2, 3);
    // Stored row 0 (the bottom row) comes first: c ties with b and is met first.
    const Picture picture{4,
                          3,
                          {c, a, b, d, //
                           a, a, c, b, //
                           a, c, b, a}};
    const Reduced reduced = Reduce(picture);
    EXPECT_EQ(reduced.Slot(0), a);
    EXPECT_EQ(reduced.Slot(1), c);
    EXPECT_EQ(reduced.Slot(2), b);
    EXPECT_EQ(reduced.Slot(3), d);
    for (int i = 4; i < 256; ++i) {
        EXPECT_EQ(reduced.Slot(i), Rgb(128, 128, 128)) << i;
    }
    for (int r = 0; r < picture.Height; ++r) {
        for (int x = 0; x < picture.Width; ++x) {
            EXPECT_EQ(reduced.Slot(reduced.Index(r, x)), picture.At(r, x));
        }
    }
    // With four colours, all placed exactly, the reduction reports no important count.
    EXPECT_EQ(reduced.Important, 0u);
}

TEST(ReduceToIndexed, LeftoverColourTakesNearestSlotWithTiesToTheLowest) {
    const std::uint32_t high = Rgb(0, 0, 2), low = Rgb(0, 0, 0), between = Rgb(0, 0, 1);
    // There are 258 colours in 515 pixels. high, with 3 pixels, takes slot 0, and the 255 colours
    // with count 2 fill slots 1..255. That leaves between and Rgb(200, 3, 201) as the only
    // leftovers.
    std::vector<std::pair<std::uint32_t, int>> counts = {{high, 3}};
    for (int i = 0; i < 254; ++i) {
        counts.emplace_back(Rgb(200, i, 200), 2);
    }
    counts.emplace_back(low, 2);
    counts.emplace_back(between, 1); // colour 257: equally far from high and low
    counts.emplace_back(Rgb(200, 3, 201), 1);
    const Picture picture = FromCounts(5, counts, 9); // 515 pixels
    const Reduced reduced = Reduce(picture);
    EXPECT_EQ(reduced.Slot(0), high);
    int lowSlot = -1;
    for (int i = 0; i < 256; ++i) {
        if (reduced.Slot(i) == low) {
            lowSlot = i;
        }
    }
    EXPECT_GT(lowSlot, 0);
    for (int r = 0; r < picture.Height; ++r) {
        for (int x = 0; x < picture.Width; ++x) {
            if (picture.At(r, x) == between) {
                // between is at squared distance 1 from both high and low, and the tie goes to the
                // lowest slot, 0.
                EXPECT_EQ(reduced.Index(r, x), 0);
            } else if (picture.At(r, x) == Rgb(200, 3, 201)) {
                // Rgb(200, 3, 200) is at squared distance 1, nearer than any other entry.
                EXPECT_EQ(reduced.Slot(reduced.Index(r, x)), Rgb(200, 3, 200));
            } else {
                EXPECT_EQ(reduced.Slot(reduced.Index(r, x)), picture.At(r, x));
            }
        }
    }
}

TEST(ReduceToIndexed, MasksCoarsenOnlyBeyond2049Colours) {
    // The exact palette mixes blues 10 and 11 in list order. In the coarse one every blue has
    // become 10, and the first 256 merged pairs run red 0..255.
    const Reduced exact = Reduce(BluePairs(1));
    const Reduced coarse = Reduce(BluePairs(0));
    std::set<int> exactBlues, coarseBlues, coarseReds;
    for (int i = 0; i < 256; ++i) {
        exactBlues.insert(BlueOf(exact.Slot(i)));
        coarseBlues.insert(BlueOf(coarse.Slot(i)));
        coarseReds.insert(RedOf(coarse.Slot(i)));
    }
    EXPECT_EQ(exactBlues, (std::set<int>{10, 11}));
    EXPECT_EQ(coarseBlues, (std::set<int>{10})); // blue mask 0xFE, the others untouched
    EXPECT_TRUE(coarseReds.count(1) == 1 && coarseReds.count(255) == 1);
}

TEST(ReduceToIndexed, EveryPixelTakesItsOwnOrTheNearestPaletteColour) {
    // 1500 colours stay under the histogram limit, so each colour is held exactly and the
    // leftovers are searched at full precision.
    const Picture picture = RandomColors(120, 90, 1500, 10);
    const Reduced reduced = Reduce(picture);
    std::vector<std::uint32_t> table;
    table.reserve(256);
    for (int i = 0; i < 256; ++i) {
        table.push_back(reduced.Slot(i));
    }
    // The palette must hold 256 distinct colours, or the search for a pixel's own colour could hit
    // a different slot with the same value.
    ASSERT_EQ(std::set<std::uint32_t>(table.begin(), table.end()).size(), 256u);
    for (int r = 0; r < picture.Height; ++r) {
        for (int x = 0; x < picture.Width; ++x) {
            const std::uint32_t c = picture.At(r, x);
            const auto own = std::find(table.begin(), table.end(), c);
            int expected = 0;
            if (own != table.end()) {
                expected = static_cast<int>(own - table.begin());
            } else {
                long best = -1;
                for (int k = 0; k < 256; ++k) {
                    const long dr = RedOf(table[static_cast<std::size_t>(k)]) - RedOf(c);
                    const long dg = GreenOf(table[static_cast<std::size_t>(k)]) - GreenOf(c);
                    const long db = BlueOf(table[static_cast<std::size_t>(k)]) - BlueOf(c);
                    const long d = dr * dr + dg * dg + db * db;
                    // Strict comparison keeps the lowest slot on ties, matching the reference.
                    if (best < 0 || d < best) {
                        best = d;
                        expected = k;
                    }
                }
            }
            ASSERT_EQ(reduced.Index(r, x), expected) << "stored row " << r << ", column " << x;
        }
    }
}

TEST(ReduceToIndexed, ReadsAnyRowLayoutAndLeavesTheInputAlone) {
    const Picture picture = PhotoLike(37, 23, 11);
    const int w = picture.Width;
    const int h = picture.Height;
    // The same picture in other layouts: padded rows, rows stored top-down
    // (negative stride), 4-byte pixels, red-green-blue order.
    const Bytes padded = picture.Rows(5);
    const Bytes bottomUp = picture.Rows();
    Bytes topDown(bottomUp.size());
    for (int r = 0; r < h; ++r) {
        // Row r of the bottom-up copy becomes row h - 1 - r, so the last row in this buffer is
        // stored row 0.
        std::copy_n(bottomUp.begin() + r * w * 3, w * 3, topDown.begin() + (h - 1 - r) * w * 3);
    }
    Bytes quads;
    Bytes rgb;
    for (std::size_t i = 0; i < bottomUp.size(); i += 3) {
        quads.insert(quads.end(), {bottomUp[i], bottomUp[i + 1], bottomUp[i + 2], 0x5A});
        rgb.insert(rgb.end(), {bottomUp[i + 2], bottomUp[i + 1], bottomUp[i]});
    }
    struct Layout {
        const char* Name;
        const Bytes& Data;
        gif::TPixelRows Rows;
    };
    // The fields are given as data, stride, width, height, then bytes per pixel and channel order.
    // The top-down layout starts at the last row in its buffer and steps back by a row each time.
    const Layout layouts[] = {
        {"padded", padded, {padded.data(), w * 3 + 5, w, h}},
        {"top-down", topDown, {topDown.data() + (h - 1) * w * 3, -w * 3, w, h}},
        {"4-byte pixels", quads, {quads.data(), w * 4, w, h, 4}},
        {"red, green, blue", rgb, {rgb.data(), w * 3, w, h, 3, gif::TChannelOrder::RedGreenBlue}},
    };
    // Each layout must give exactly what the plain bottom-up layout gives, including Important,
    // for all three methods.
    for (gif::TReductionMethod method : {gif::rmPopularity, gif::rmGrayLevels, gif::rmMedianCut}) {
        SCOPED_TRACE(static_cast<int>(method));
        const Reduced plain = Reduce(picture, method);
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(layout.Name);
            const Bytes copy = layout.Data;
            EXPECT_EQ(ReduceRows(layout.Rows, method), plain);
            // The copy taken before the call shows that the call wrote nothing into the caller's
            // bytes.
            EXPECT_EQ(layout.Data, copy);
        }
    }
}

TEST(ReduceToIndexed, RepeatedCallsGiveTheSameBytes) {
    // Work memory is kept between calls; many calls must never see old entries.
    const Picture many = RandomColors(64, 64, 5000, 12);
    const Picture few = RandomColors(30, 20, 40, 13);
    const Reduced manyFirst = Reduce(many);
    const Reduced fewFirst = Reduce(few);
    for (int i = 0; i < 300; ++i) {
        // Every seventh call uses the 5000-colour picture and the rest use the small one. Each
        // result, Important included, must match that picture's first result.
        ASSERT_EQ(Reduce(i % 7 == 0 ? many : few), i % 7 == 0 ? manyFirst : fewFirst) << i;
    }
}

TEST(ReduceToIndexed, PicturesWhoseRowsAreMadeLaterStayApart) {
    // Popularity pictures make their rows when asked, from work memory of
    // their own: two alive at once, read in turns, give what each gives alone.
    const Picture first = PhotoLike(40, 30, 21);
    const Picture second = RandomRuns(50, 20, 300, 6, 22);
    const Reduced firstAlone = Reduce(first);
    const Reduced secondAlone = Reduce(second);
    const Bytes firstRows = first.Rows();
    const Bytes secondRows = second.Rows();
    gif::TIndexedPicture a;
    gif::TIndexedPicture b;
    gif::ReduceToIndexed({firstRows.data(), 40 * 3, 40, 30}, gif::rmPopularity, a);
    gif::ReduceToIndexed({secondRows.data(), 50 * 3, 50, 20}, gif::rmPopularity, b);
    // This reduction runs after a and b are made but before their rows are read below.
    const Reduced third = Reduce(first); // a third while both are alive
    EXPECT_EQ(third, firstAlone);
    for (int y = 0; y < 30; ++y) {
        SCOPED_TRACE(y);
        // Row(29 - y) is stored row y, the same flip as in FromIndexed.
        const std::uint8_t* rowA = a.Row(29 - y);
        EXPECT_TRUE(std::equal(rowA, rowA + 40, firstAlone.Indices.begin() + y * 40));
        if (y < 20) {
            const std::uint8_t* rowB = b.Row(19 - y);
            EXPECT_TRUE(std::equal(rowB, rowB + 50, secondAlone.Indices.begin() + y * 50));
        }
    }
}

TEST(ReduceToIndexed, GrayLevels) {
    // Grey level = (77 red + 150 green + 29 blue) / 256, rounded down; worked
    // out by hand for each colour.
    const std::pair<std::uint32_t, int> levels[] = {
        {Rgb(255, 0, 0), 76},      {Rgb(0, 255, 0), 149},   {Rgb(0, 0, 255), 28},
        {Rgb(255, 255, 255), 255}, {Rgb(0, 0, 0), 0},       {Rgb(1, 1, 1), 1},
        {Rgb(10, 20, 30), 18},     {Rgb(100, 50, 200), 82}, {Rgb(3, 2, 0), 2},
    };
    Picture picture{static_cast<int>(std::size(levels)), 1, {}};
    for (const auto& [color, level] : levels) {
        picture.Px.push_back(color);
    }
    const Reduced reduced = Reduce(picture, gif::rmGrayLevels);
    for (int i = 0; i < 256; ++i) {
        // The palette is a plain grey ramp, so a pixel's index is its grey level.
        EXPECT_EQ(reduced.Slot(i), Rgb(i, i, i));
    }
    EXPECT_EQ(reduced.Important, 0u);
    for (int x = 0; x < picture.Width; ++x) {
        EXPECT_EQ(reduced.Index(0, x), levels[x].second) << std::hex << levels[x].first;
    }
}

TEST(ReduceToIndexed, OtherMethods) {
    const Picture picture = PhotoLike(40, 30, 15);
    struct Case {
        gif::TReductionMethod Method;
        std::uint32_t Important;
        int MaxError; // largest channel difference between a pixel and its palette colour
    };
    const Case cases[] = {
        {gif::rmFixedPalette216, 216, 26},
        {gif::rmFixedPalette224, 224, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Method));
        const Reduced reduced = Reduce(picture, c.Method);
        EXPECT_EQ(reduced.Important, c.Important);
        for (int r = 0; r < picture.Height; ++r) {
            for (int x = 0; x < picture.Width; ++x) {
                const std::uint32_t want = picture.At(r, x);
                // Every index must fall inside the fixed palette's meaningful entries.
                ASSERT_LT(reduced.Index(r, x), c.Important);
                const std::uint32_t got = reduced.Slot(reduced.Index(r, x));
                EXPECT_LE(std::abs(RedOf(got) - RedOf(want)), c.MaxError);
                EXPECT_LE(std::abs(GreenOf(got) - GreenOf(want)), c.MaxError);
                EXPECT_LE(std::abs(BlueOf(got) - BlueOf(want)), c.MaxError);
            }
        }
    }
    // Known corners of the fixed palettes.
    const Picture corners{3, 1, {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(51, 102, 153)}};
    const Reduced p216 = Reduce(corners, gif::rmFixedPalette216);
    // White sits at 215 = 5 * 36 + 5 * 6 + 5. Here, with six levels per channel in steps of 51,
    // index = red / 51 * 36 + green / 51 * 6 + blue / 51.
    EXPECT_EQ(p216.Index(0, 0), 215);
    EXPECT_EQ(p216.Index(0, 1), 0);
    EXPECT_EQ(p216.Index(0, 2), 1 * 36 + 2 * 6 + 3);
    EXPECT_EQ(p216.Slot(1 * 36 + 2 * 6 + 3), Rgb(51, 102, 153));
    const Reduced p224 = Reduce(corners, gif::rmFixedPalette224);
    // White sits at 223 = 6 * 32 + 7 * 4 + 3, so the red, green and blue digits run up to 6, 7 and
    // 3.
    EXPECT_EQ(p224.Index(0, 0), 6 * 32 + 7 * 4 + 3);
    EXPECT_EQ(p224.Slot(1 * 32 + 1 * 4 + 1), Rgb(43, 36, 85));

    // Channel ramps: each pixel keeps one channel, red, green, blue in turn by
    // stored row + column, as one of 64 levels. For red 200, green 100, blue 40
    // that is red level 50 (slot 50), green level 25 (slot 89), blue level 10
    // (slot 138); level 50 of 64 is 255 * 50 / 63 = 202.
    const std::uint32_t c = Rgb(200, 100, 40);
    const Picture two{3, 2, {c, c, c, c, c, c}};
    const Reduced ramps = Reduce(two, gif::rmChannelRamps);
    // The channel kept is (stored row + column) mod 3. Each level is the channel value divided by
    // 4: 200 gives 50, 100 gives 25, 40 gives 10.
    const int expected[2][3] = {{50, 89, 138}, {89, 138, 50}};
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(ramps.Index(r, x), expected[r][x]) << r << ", " << x;
        }
    }
    EXPECT_EQ(ramps.Slot(50), Rgb(202, 0, 0));
    // Green level 25 gives 255 * 25 / 63 = 101, and blue level 10 gives 40.
    EXPECT_EQ(ramps.Slot(64 + 25), Rgb(0, 101, 0));
    EXPECT_EQ(ramps.Slot(128 + 10), Rgb(0, 0, 40));

    // Median cut with fewer occupied cells than boxes: one box per cell.
    const Picture cells = RandomColors(30, 30, 60, 16);
    std::set<int> occupied;
    for (std::uint32_t c : cells.Px) {
        // Cells are keyed by the top four bits of each channel, 16 levels per channel.
        occupied.insert((RedOf(c) >> 4) << 8 | (GreenOf(c) >> 4) << 4 | (BlueOf(c) >> 4));
    }
    const Reduced median = Reduce(cells, gif::rmMedianCut);
    EXPECT_EQ(median.Important, occupied.size());
    for (int r = 0; r < cells.Height; ++r) {
        for (int x = 0; x < cells.Width; ++x) {
            const std::uint32_t want = cells.At(r, x);
            const std::uint32_t got = median.Slot(median.Index(r, x));
            // A pixel within 15 of its colour on every channel fits the expectation of one box per
            // cell, whose colour lies in that cell.
            EXPECT_LE(std::abs(RedOf(got) - RedOf(want)), 15);
            EXPECT_LE(std::abs(GreenOf(got) - GreenOf(want)), 15);
            EXPECT_LE(std::abs(BlueOf(got) - BlueOf(want)), 15);
        }
    }
    // A smooth photo-like picture has enough occupied cells to need more than 100 boxes, but never
    // more than 256.
    const Reduced manyBoxes = Reduce(PhotoLike(200, 100, 17), gif::rmMedianCut);
    EXPECT_LE(manyBoxes.Important, 256u);
    EXPECT_GT(manyBoxes.Important, 100u);
}

TEST(ReduceToIndexed, RejectsAnEmptyPicture) {
    const std::uint8_t pixel[3] = {1, 2, 3};
    // A zero width, a zero height and missing pixel data must each be refused before any work
    // starts.
    const gif::TPixelRows empty[] = {
        {pixel, 3, 0, 1},
        {pixel, 3, 1, 0},
        {nullptr, 3, 1, 1},
    };
    for (const gif::TPixelRows& rows : empty) {
        gif::TIndexedPicture indexed;
        EXPECT_THROW(gif::ReduceToIndexed(rows, gif::rmPopularity, indexed),
                     platform::EInvalidGraphic);
    }
}

} // namespace
