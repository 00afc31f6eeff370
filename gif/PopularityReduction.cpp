// The popularity reduction: exact colour counts, the most frequent colours
// take the palette, every other colour its nearest palette entry.
#include "gif/ColorIndex.h"
#include "gif/Palettes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gif::palettes {

namespace {

// The popularity histogram holds at most this many distinct colours; one more
// makes the channel masks coarser.
constexpr std::size_t kHistogramEntries = 2049;

// A pixel's three colour bytes packed as byte 0 | byte 1 << 8 | byte 2 << 16:
// blue | green << 8 | red << 16 for rows in blue, green, red order.
inline std::uint32_t ReadPixel(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}
// Calls visit(x, colour) for the pixels of a stored row from left to right.
// Pixels are read with one four-byte load; the last one of a row of 3-byte
// pixels byte by byte, since the row may end right after it.
template <int Bpp, class TVisit>
inline __attribute__((always_inline)) void VisitRow(const std::uint8_t* p, std::int32_t width,
                                                    TVisit&& visit) {
    std::int32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + (Bpp == 3 ? 1 : 0) < width; ++x, p += Bpp) {
            std::uint32_t word;
            std::memcpy(&word, p, sizeof word);
            visit(x, word & 0xFFFFFF);
        }
    }
    for (; x < width; ++x, p += Bpp) {
        visit(x, ReadPixel(p));
    }
}

// The number of pixels from q on, at most n, that repeat the pixel just before
// q byte for byte. Byte i of the row equals byte i - Bpp all along a run of one
// colour, so the bytes are compared many at a time against the same bytes one
// pixel back, without regard to pixel boundaries. Reads only the n pixels and
// the one before them. (The unused byte of a 4-byte pixel is compared too: a
// difference there only ends the repeat early.)
template <int Bpp> inline std::int32_t RepeatCount(const std::uint8_t* q, std::int32_t n) {
    const std::size_t bytes = static_cast<std::size_t>(n) * Bpp;
    const std::uint8_t* const back = q - Bpp; // the same bytes one pixel back
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 32 <= bytes; i += 32) {
        const auto load = [](const std::uint8_t* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        const __m128i low = _mm_cmpeq_epi8(load(q + i), load(back + i));
        const __m128i high = _mm_cmpeq_epi8(load(q + i + 16), load(back + i + 16));
        if (_mm_movemask_epi8(_mm_and_si128(low, high)) != 0xFFFF) {
            const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                               (static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16);
            i += static_cast<std::size_t>(std::countr_zero(~equal));
            return static_cast<std::int32_t>(i / Bpp);
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, q + i, 8);
            std::memcpy(&b, back + i, 8);
            if (a != b) {
                i += static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
                return static_cast<std::int32_t>(i / Bpp);
            }
        }
    }
    while (i < bytes && q[i] == back[i]) {
        ++i;
    }
    return static_cast<std::int32_t>(i / Bpp);
}

// The channels of a colour packed as ReadPixel packs a pixel of rows in order.
struct TChannels {
    int Red;
    int Green;
    int Blue;
};
inline TChannels ChannelsOf(std::uint32_t c, TChannelOrder order) {
    const int low = static_cast<int>(c & 0xFF);
    const int green = static_cast<int>((c >> 8) & 0xFF);
    const int high = static_cast<int>(c >> 16);
    return order == TChannelOrder::BlueGreenRed ? TChannels{high, green, low}
                                                : TChannels{low, green, high};
}

// A row is counted run by run while its runs average at least this many
// pixels; rows broken into shorter runs are counted pixel by pixel.
constexpr std::int32_t kMinMeanRun = 4;
// A picture with more colours than fit the colour index's first table is
// likely to have one colour per this many pixels.
constexpr std::size_t kPixelsPerLikelyColor = 16;

// The masks applied to the colour channels while counting; coarser masks
// merge neighbouring colours.
struct TChannelMasks {
    std::uint8_t Red = 0xFF;
    std::uint8_t Green = 0xFF;
    std::uint8_t Blue = 0xFF;

    // The masks packed as the pixels of rows in order are read (ReadPixel).
    std::uint32_t PixelWord(TChannelOrder order) const {
        return order == TChannelOrder::BlueGreenRed ? Pack(Blue, Green, Red)
                                                    : Pack(Red, Green, Blue);
    }
    // Drops one more low bit: from three equal masks blue first, then red,
    // then green, and round again.
    void Coarsen() {
        if (Red < Green) {
            Green = static_cast<std::uint8_t>(Green << 1);
        } else if (Red > Blue) {
            Red = static_cast<std::uint8_t>(Red << 1);
        } else {
            Blue = static_cast<std::uint8_t>(Blue << 1);
        }
    }

private:
    static std::uint32_t Pack(std::uint8_t low, std::uint8_t middle, std::uint8_t high) {
        return static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(middle) << 8) |
               (static_cast<std::uint32_t>(high) << 16);
    }
};

// Work memory of the popularity method, kept per thread between calls. All
// colours are packed as the pixels of the rows are read.
struct TPopularityScratch {
    TColorIndex Pixels;   // the pixel colours under the counting masks
    TRecentColors Recent; // in front of Pixels
    // Per stored row: 1 when the counting pass went pixel by pixel, so that
    // the pixel pass does not look for runs there either.
    std::vector<std::uint8_t> ShortRuns;
    TColorIndex Merged; // the histogram: the colour list under the final masks
    std::vector<std::uint32_t> Order;
    std::vector<std::uint8_t> SlotOfMerged; // histogram entry -> palette slot
    std::uint32_t MergedMask = 0xFFFFFF;    // the histogram's channel masks
};

// The pixel at column x of a row of width pixels, packed as ReadPixel does.
// Every pixel but the last of a row of 3-byte pixels is read with one
// four-byte load.
template <int Bpp>
inline std::uint32_t PixelAt(const std::uint8_t* row, std::int32_t x, std::int32_t width) {
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * Bpp;
    if constexpr (std::endian::native == std::endian::little) {
        if (Bpp == 4 || x + 1 < width) {
            std::uint32_t word;
            std::memcpy(&word, p, sizeof word);
            return word & 0xFFFFFF;
        }
    }
    return ReadPixel(p);
}

// The state of the counting pass that carries from pixel to pixel and from
// row to row: the pending run of one colour.
struct TCountState {
    std::uint32_t Last = 0xFFFFFFFF; // colour of the pending run; no pixel has this value
    std::uint32_t Number = 0;        // its number
    std::int32_t RunStart = 0;       // where it began in the current row
};

// Counts a stored row as runs: a pixel that repeats the one before it under
// the mask only lengthens the run, and the pixels that follow and repeat it
// byte for byte are then skipped many at a time. Returns the column where it
// stopped: width when the row is done, less once it has met maxRuns runs; the
// pending run is then left to the caller.
template <int Bpp>
std::int32_t CountRowAsRuns(const std::uint8_t* row, std::int32_t width, std::uint32_t mask,
                            std::size_t maxRuns, TCountState& st, TColorIndex& index,
                            TRecentColors& recent) {
    std::size_t runs = 0;
    std::int32_t x = 0;
    while (x < width) {
        const std::uint32_t color = PixelAt<Bpp>(row, x, width) & mask;
        if (color != st.Last) {
            if (x != st.RunStart) {
                if (++runs == maxRuns) {
                    return x;
                }
                index.Counts()[st.Number] += static_cast<std::uint32_t>(x - st.RunStart);
                st.RunStart = x;
            }
            st.Number = recent.Add(color, index);
            st.Last = color;
            ++x;
            continue;
        }
        ++x;
        x += RepeatCount<Bpp>(row + static_cast<std::ptrdiff_t>(x) * Bpp, width - x);
    }
    index.Counts()[st.Number] += static_cast<std::uint32_t>(width - st.RunStart);
    st.RunStart = 0;
    return x;
}

// Counts the pixels of a stored row from column x on one by one; returns the
// number of runs met.
template <int Bpp>
std::size_t CountRowByPixel(const std::uint8_t* row, std::int32_t x, std::int32_t width,
                            std::uint32_t mask, TCountState& st, TColorIndex& index,
                            TRecentColors& recent) {
    std::size_t runs = 0;
    for (; x < width; ++x) {
        const std::uint32_t color = PixelAt<Bpp>(row, x, width) & mask;
        if (color != st.Last) {
            index.Counts()[st.Number] += static_cast<std::uint32_t>(x - st.RunStart);
            st.RunStart = x;
            ++runs;
            st.Number = recent.Add(color, index);
            st.Last = color;
        }
    }
    index.Counts()[st.Number] += static_cast<std::uint32_t>(width - st.RunStart);
    st.RunStart = 0;
    return runs;
}

// Counts the pixel colours under mask into index, in stored order, and marks
// the rows of short runs in shortRuns. Gives up (false) once more than limit
// distinct colours have been met. A row is first taken as runs; once it has
// too many runs the rest of it goes pixel by pixel, and so do the rows after
// it while they are broken into many runs.
template <int Bpp>
bool CountColors(const TPixelRows& picture, std::uint32_t mask, std::size_t limit,
                 TColorIndex& index, TRecentColors& recent, std::vector<std::uint8_t>& shortRuns) {
    const std::size_t pixels =
        static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
    index.Start(0, std::min(pixels / kPixelsPerLikelyColor, limit / 2));
    recent.Start();
    shortRuns.assign(static_cast<std::size_t>(picture.Height), 0);
    const std::int32_t width = picture.Width;
    const std::size_t maxRuns = static_cast<std::size_t>(width / kMinMeanRun) + 1;
    TCountState st;
    bool byPixel = false; // the row before was broken into many runs
    for (std::int32_t r = 0; r < picture.Height; ++r) {
        const std::uint8_t* row = picture.StoredRow(r);
        std::int32_t x = 0;
        const bool fromRuns = !byPixel;
        if (fromRuns) {
            x = CountRowAsRuns<Bpp>(row, width, mask, maxRuns, st, index, recent);
        }
        if (x < width) {
            const std::size_t runs = CountRowByPixel<Bpp>(row, x, width, mask, st, index, recent);
            shortRuns[static_cast<std::size_t>(r)] = 1;
            byPixel = fromRuns ? runs > 0 : runs > maxRuns;
        }
        if (index.Size() > limit) {
            return false;
        }
    }
    return true;
}

// Sets length bytes at out to value. room (>= length) is how many bytes from
// out on may be written: short runs are written with whole eight-byte stores
// when the room allows, the bytes past the run being written again by the runs
// that follow.
inline void FillRun(std::uint8_t* out, std::uint8_t value, std::size_t length, std::size_t room) {
    if (length <= 16 && room >= 16) {
        const std::uint64_t word = value * 0x0101010101010101u;
        std::memcpy(out, &word, 8);
        std::memcpy(out + 8, &word, 8);
    } else {
        std::memset(out, value, length);
    }
}

// Palette slot with the smallest squared distance to color; ties go to the
// lowest slot. Only called once all slots are filled, so the loops have a
// fixed length and compile to vector code.
int NearestSlot(const TChannels& color, const std::int32_t* reds, const std::int32_t* greens,
                const std::int32_t* blues) {
    std::int32_t distances[kPaletteSize];
    for (int k = 0; k < kPaletteSize; ++k) {
        const std::int32_t dr = reds[k] - color.Red;
        const std::int32_t dg = greens[k] - color.Green;
        const std::int32_t db = blues[k] - color.Blue;
        distances[k] = dr * dr + dg * dg + db * db;
    }
    std::int32_t best = distances[0];
    for (int k = 1; k < kPaletteSize; ++k) {
        best = std::min(best, distances[k]);
    }
    int k = 0;
    while (distances[k] != best) {
        ++k;
    }
    return k;
}

// The number of distinct colours of list under mask, counted only up to
// limit + 1.
std::size_t DistinctUpTo(const std::vector<std::uint32_t>& list, std::uint32_t mask,
                         std::size_t limit, TColorIndex& work) {
    work.Start(limit + 1);
    for (const std::uint32_t color : list) {
        work.Add(color & mask);
        if (work.Size() > limit) {
            break;
        }
    }
    return work.Size();
}

// Merges the counted colour list into the histogram: the list under the first
// masks (coarsening on from masks) that leave at most kHistogramEntries
// colours. Merging the list in its order keeps every colour where its first
// pixel puts it, so the histogram equals a recount of all pixels under those
// masks. Returns the histogram's mask.
std::uint32_t MergeToHistogram(TPopularityScratch& s, TChannelMasks masks, TChannelOrder order) {
    const std::vector<std::uint32_t>& colors = s.Pixels.Colors();
    while (s.Pixels.Size() > kHistogramEntries &&
           DistinctUpTo(colors, masks.PixelWord(order), kHistogramEntries, s.Merged) >
               kHistogramEntries) {
        masks.Coarsen();
    }
    const std::uint32_t mask = masks.PixelWord(order);
    const std::vector<std::uint32_t>& counts = s.Pixels.Counts();
    s.Merged.Start(std::min(colors.size(), kHistogramEntries));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        s.Merged.Counts()[s.Merged.Add(colors[i] & mask)] += counts[i];
    }
    return mask;
}

// Fills the palette from the histogram: the 256 most frequent colours (ties
// to the colour met first) take the slots, unused slots are grey, every other
// colour goes to its nearest slot.
void ChoosePalette(TPopularityScratch& s, TChannelOrder order, ColorTable& palette) {
    const std::vector<std::uint32_t>& colors = s.Merged.Colors();
    const std::uint32_t* counts = s.Merged.Counts().data();
    const std::size_t entries = colors.size();
    s.Order.resize(entries);
    std::iota(s.Order.begin(), s.Order.end(), 0u);
    std::stable_sort(s.Order.begin(), s.Order.end(),
                     [counts](std::uint32_t a, std::uint32_t b) { return counts[a] > counts[b]; });
    const int filled = static_cast<int>(std::min<std::size_t>(entries, kPaletteSize));
    s.SlotOfMerged.resize(entries);
    std::int32_t reds[kPaletteSize];
    std::int32_t greens[kPaletteSize];
    std::int32_t blues[kPaletteSize];
    for (int slot = 0; slot < kPaletteSize; ++slot) {
        reds[slot] = greens[slot] = blues[slot] = 128;
        if (slot < filled) {
            const std::uint32_t entry = s.Order[static_cast<std::size_t>(slot)];
            const TChannels c = ChannelsOf(colors[entry], order);
            s.SlotOfMerged[entry] = static_cast<std::uint8_t>(slot);
            reds[slot] = c.Red;
            greens[slot] = c.Green;
            blues[slot] = c.Blue;
        }
        SetSlot(palette, slot, reds[slot], greens[slot], blues[slot]);
    }
    // Entries beyond the palette exist only when every slot is filled.
    for (std::size_t rank = kPaletteSize; rank < entries; ++rank) {
        const std::uint32_t entry = s.Order[rank];
        s.SlotOfMerged[entry] = static_cast<std::uint8_t>(
            NearestSlot(ChannelsOf(colors[entry], order), reds, greens, blues));
    }
}

// The work memory of one reduction: the thread's kept scratch, or a scratch
// of its own when that one is still in use (rows of an earlier picture not
// yet all made, and a progress handler that reduces another picture).
class TScratchLease {
public:
    TScratchLease() {
        TKept& kept = Kept();
        if (kept.Busy) {
            own_ = std::make_unique<TPopularityScratch>();
            scratch_ = own_.get();
            return;
        }
        kept.Busy = true;
        borrowed_ = &kept;
        scratch_ = &kept.Scratch;
    }
    ~TScratchLease() {
        if (borrowed_ != nullptr) {
            borrowed_->Busy = false;
        }
    }
    TScratchLease(const TScratchLease&) = delete;
    TScratchLease& operator=(const TScratchLease&) = delete;

    TPopularityScratch& Scratch() const { return *scratch_; }

private:
    struct TKept {
        TPopularityScratch Scratch;
        bool Busy = false;
    };
    static TKept& Kept() {
        thread_local TKept kept;
        return kept;
    }

    TPopularityScratch* scratch_ = nullptr;
    std::unique_ptr<TPopularityScratch> own_;
    TKept* borrowed_ = nullptr;
};

// The pixel pass, a picture row at a time as the encoder asks for it: the
// row's colours looked up in the histogram. Rows of long runs are read run by
// run, as the counting pass read them. A row whose pixels repeat one of the
// two rows made just before it byte for byte is that row again, not mapped
// anew: the grid lines and frames of a chart make many rows that repeat the
// row before or the one before that.
template <int Bpp> class TPopularityRows : public TIndexedPicture::TRowSource {
public:
    explicit TPopularityRows(const TPixelRows& picture) : picture_(picture) {
        for (auto& buffer : buffers_) {
            buffer = std::make_unique_for_overwrite<std::uint8_t[]>(
                static_cast<std::size_t>(picture.Width));
        }
    }

    TPopularityScratch& Scratch() const { return lease_.Scratch(); }

    const std::uint8_t* MakeRow(std::int32_t y) override {
        const std::int32_t r = picture_.Height - 1 - y;
        const std::uint8_t* row = picture_.StoredRow(r);
        const std::size_t rowBytes = static_cast<std::size_t>(picture_.Width) * Bpp;
        std::size_t buffer = buffers_.size();
        for (const TMade& earlier : made_) {
            if (earlier.Row >= 0 &&
                std::memcmp(row, picture_.StoredRow(earlier.Row), rowBytes) == 0) {
                buffer = earlier.Buffer;
                break;
            }
        }
        if (buffer == buffers_.size()) {
            // One of the three buffers holds neither of the last two rows.
            buffer = 0;
            while (buffer == made_[0].Buffer || buffer == made_[1].Buffer) {
                ++buffer;
            }
            MapRow(row, buffers_[buffer].get(),
                   lease_.Scratch().ShortRuns[static_cast<std::size_t>(r)] != 0);
        }
        made_[1] = made_[0];
        made_[0] = {r, buffer};
        return buffers_[buffer].get();
    }

private:
    // A stored row made lately and the buffer holding its indices.
    struct TMade {
        std::int32_t Row = -1;
        std::size_t Buffer = 0;
    };

    // Writes the indices of a stored row to out; shortRuns when the counting
    // pass went through it pixel by pixel.
    void MapRow(const std::uint8_t* row, std::uint8_t* out, bool shortRuns) {
        const TPopularityScratch& s = lease_.Scratch();
        const std::int32_t width = picture_.Width;
        const std::uint32_t mask = s.MergedMask;
        if (shortRuns) {
            VisitRow<Bpp>(
                row,
                width, [&](std::int32_t x, std::uint32_t pixel) __attribute__((always_inline)) {
                    out[x] = SlotOf(s, pixel & mask);
                });
            return;
        }
        for (std::int32_t x = 0; x < width;) {
            const std::uint8_t slot = SlotOf(s, PixelAt<Bpp>(row, x, width) & mask);
            const std::int32_t length =
                1 + RepeatCount<Bpp>(row + static_cast<std::ptrdiff_t>(x + 1) * Bpp, width - x - 1);
            FillRun(out + x, slot, static_cast<std::size_t>(length),
                    static_cast<std::size_t>(width - x));
            x += length;
        }
    }

    inline __attribute__((always_inline)) std::uint8_t SlotOf(const TPopularityScratch& s,
                                                              std::uint32_t color) {
        if (color != last_) {
            last_ = color;
            lastSlot_ = s.SlotOfMerged[s.Merged.Find(color)];
        }
        return lastSlot_;
    }

    TPixelRows picture_;
    TScratchLease lease_;
    std::array<std::unique_ptr<std::uint8_t[]>, 3> buffers_;
    // The last two rows made, the last first.
    std::array<TMade, 2> made_{{{-1, 0}, {-1, 1}}};
    std::uint32_t last_ = 0xFFFFFFFF; // no pixel has this colour
    std::uint8_t lastSlot_ = 0;
};

// Popularity reduction. The colours are counted exactly, as first met in
// stored order (bottom row first, left to right); pictures with very many
// colours are counted under coarser channel masks, each recount dropping one
// more bit. The list is then merged into a histogram of at most 2049 colours,
// which gives the palette; the rows are mapped as they are asked for.
template <int Bpp> void Popularity(const TPixelRows& picture, TIndexedPicture& indexed) {
    auto rows = std::make_unique<TPopularityRows<Bpp>>(picture);
    TPopularityScratch& s = rows->Scratch();
    // Beyond this many colours at full precision the merging would work on a
    // large list alone; a recount under coarser masks is cheaper.
    constexpr std::size_t kCountLimit = std::size_t{1} << 17;
    TChannelMasks masks;
    while (!CountColors<Bpp>(picture, masks.PixelWord(picture.Order), kCountLimit, s.Pixels,
                             s.Recent, s.ShortRuns)) {
        masks.Coarsen();
    }
    s.MergedMask = MergeToHistogram(s, masks, picture.Order);
    ChoosePalette(s, picture.Order, indexed.Palette);
    indexed.Produce(std::move(rows), picture.Width, picture.Height);
}

} // namespace

std::uint32_t ReducePopularity(const TPixelRows& rows, TIndexedPicture& out) {
    if (rows.BytesPerPixel == 4) {
        Popularity<4>(rows, out);
    } else {
        Popularity<3>(rows, out);
    }
    return 0;
}

} // namespace gif::palettes
