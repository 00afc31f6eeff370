#include "gif/Lzw.h"

#include "platform/Exceptions.h"
#include "platform/Graphic.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace gif {
namespace {

// Once this code has been created the string table is full: the encoder emits
// a clear code and starts over, so codes never need more than 12 bits and 4095
// is never used.
constexpr std::uint32_t kLastCode = 4094;

// The string table maps (prefix code, pixel) to the code of that string. It is
// an open-addressing table of 8192 slots (at most 4089 live entries, so at most
// half full), small enough to stay in the first-level cache. A slot holds
// key << 12 | code with key = prefix << 8 | pixel; all ones marks an empty
// slot (no prefix is ever 4095). Any exact (prefix, pixel) lookup finds the
// same strings, so the choice of structure does not change the output.
//
// In front of it sits a one-entry cache per code: the pixel and code of the
// child that was found or created last. Flat areas and repeated patterns
// extend a string the same way again and again, and then the next code is one
// load away instead of a hash and a probe. A cache entry is emptied when its
// code is created (a new string has no children yet), and the entries of the
// single-pixel codes when the table is reset, so it never names a stale code.
//
// Runs of one pixel value v have a table of their own. The strings v, vv, vvv,
// ... get their codes one after the other (a string is only ever created from
// its prefix), so for each v the strings of v repeated 1 to RunTop[v] times
// have codes and no longer one does. RunCode lists those codes by length:
// inside a run the encoder finds how many pixels repeat v and jumps straight
// to the longest string that they and the table allow, instead of walking the
// strings one pixel at a time. TopCode[v] is the code of the longest one, so
// that any new string can tell cheaply whether it lengthens that list. The
// string of v alone is v itself and is not listed: a value that never repeats
// leaves its part of RunCode untouched, so a picture of a dozen colours touches
// a dozen of its pages, not one per possible value.
constexpr int kSlotBits = 13;
constexpr std::uint32_t kSlotCount = 1u << kSlotBits;
constexpr std::uint32_t kSlotMask = kSlotCount - 1;
constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
constexpr std::uint32_t kCodeCount = 4096;
constexpr std::uint32_t kPixelValues = 256;

inline std::uint32_t SlotOf(std::uint32_t key) {
    return (key * 0x9E3779B1u) >> (32 - kSlotBits);
}

struct TStringTable {
    std::uint32_t Slots[kSlotCount];
    std::uint32_t LastChild[kCodeCount];
    std::uint32_t RunTop[kPixelValues];
    std::uint32_t TopCode[kPixelValues];
    // Code of v repeated k times at [v * kCodeCount + k], 2 <= k <= RunTop[v].
    // Only the entries up to RunTop[v] are ever read, so the array is left
    // uninitialised and its pages are touched only as runs grow.
    std::uint16_t RunCode[kPixelValues * kCodeCount];

    void Clear(std::uint32_t rootCodes) {
        std::memset(Slots, 0xFF, sizeof Slots);
        std::memset(LastChild, 0xFF, rootCodes * sizeof(std::uint32_t));
        for (std::uint32_t v = 0; v < rootCodes && v < kPixelValues; ++v) {
            RunTop[v] = 1;
            TopCode[v] = v;
        }
    }
    // The code of v repeated length (1 <= length <= RunTop[v]) times.
    std::uint32_t RunString(std::uint32_t v, std::uint32_t length) const {
        return length == 1 ? v : RunCode[v * kCodeCount + length];
    }

    // The code of the string prefix + pixel, or kEmpty when it has none; slot
    // is then where Insert puts it.
    inline __attribute__((always_inline)) std::uint32_t
    Find(std::uint32_t prefix, std::uint32_t pixel, std::uint32_t& slot) const {
        const std::uint32_t key = (prefix << 8) | pixel;
        slot = SlotOf(key);
        std::uint32_t found;
        while ((found = Slots[slot]) != kEmpty) {
            if ((found >> 12) == key) {
                return found & 0xFFF;
            }
            slot = (slot + 1) & kSlotMask;
        }
        return kEmpty;
    }
    // Gives the string prefix + pixel the code, at the slot Find named; the
    // string becomes prefix's cached child, and the longest run string of
    // pixel when prefix was that.
    inline __attribute__((always_inline)) void Insert(std::uint32_t slot, std::uint32_t prefix,
                                                      std::uint32_t pixel, std::uint32_t code) {
        Slots[slot] = (((prefix << 8) | pixel) << 12) | code;
        LastChild[prefix] = (pixel << 12) | code;
        LastChild[code] = kEmpty;
        if (prefix == TopCode[pixel]) {
            const std::uint32_t length = ++RunTop[pixel];
            RunCode[pixel * kCodeCount + length] = static_cast<std::uint16_t>(code);
            TopCode[pixel] = code;
        }
    }
};

// The table of a thread is kept between calls so that its pages are touched
// only once; a call made while that table is busy (a progress handler that
// encodes another picture) gets a table of its own. The tables are left
// uninitialised: Clear sets what is read.
class TTableLease {
public:
    TTableLease() {
        TThreadTable& kept = Kept();
        if (kept.Busy) {
            own_ = std::make_unique_for_overwrite<TStringTable>();
            table_ = own_.get();
            return;
        }
        if (!kept.Table) {
            kept.Table = std::make_unique_for_overwrite<TStringTable>();
        }
        kept.Busy = true;
        borrowed_ = &kept;
        table_ = kept.Table.get();
    }
    ~TTableLease() {
        if (borrowed_ != nullptr) {
            borrowed_->Busy = false;
        }
    }
    TTableLease(const TTableLease&) = delete;
    TTableLease& operator=(const TTableLease&) = delete;

    TStringTable& Table() const { return *table_; }

private:
    struct TThreadTable {
        std::unique_ptr<TStringTable> Table;
        bool Busy = false;
    };
    static TThreadTable& Kept() {
        thread_local TThreadTable kept;
        return kept;
    }

    TStringTable* table_ = nullptr;
    std::unique_ptr<TStringTable> own_;
    TThreadTable* borrowed_ = nullptr;
};

// Packs codes least significant bit first into a continuous bit stream and
// hands it to the destination as data sub-blocks of 255 bytes, each preceded
// by its length byte. Whole sub-blocks are written in batches; the last,
// shorter one and the terminator are written by Finish.
class TCodePacker {
public:
    TCodePacker(platform::TStream& destination, int codeWidth)
        : destination_(destination), codeWidth_(codeWidth) {}

    void SetCodeWidth(int codeWidth) { codeWidth_ = codeWidth; }
    int CodeWidth() const { return codeWidth_; }

    void Pack(std::uint32_t code) {
        bits_ |= static_cast<std::uint64_t>(code) << bitCount_;
        bitCount_ += codeWidth_;
        // The complete bytes go out at once, without a branch: eight bytes
        // are stored and the position advances by the complete ones.
        const int bytes = bitCount_ >> 3;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(raw_ + used_, &bits_, sizeof bits_);
        } else {
            for (int i = 0; i < 8; ++i) {
                raw_[used_ + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(bits_ >> (8 * i));
            }
        }
        used_ += static_cast<std::size_t>(bytes);
        bits_ >>= 8 * bytes;
        bitCount_ &= 7;
        if (used_ >= kRawCapacity) {
            WriteFullBlocks();
        }
    }

    // Writes every complete 255-byte sub-block collected so far.
    void WriteFullBlocks() {
        const std::size_t blocks = used_ / kBlockSize;
        if (blocks == 0) {
            return;
        }
        std::size_t framed = 0;
        for (std::size_t i = 0; i < blocks; ++i) {
            framed_[framed++] = static_cast<std::uint8_t>(kBlockSize);
            std::memcpy(framed_ + framed, raw_ + i * kBlockSize, kBlockSize);
            framed += kBlockSize;
        }
        const std::size_t rest = used_ - blocks * kBlockSize;
        std::memmove(raw_, raw_ + blocks * kBlockSize, rest);
        used_ = rest;
        destination_.WriteBuffer(framed_, framed);
    }

    // Flushes the bits still held (the last byte padded with zero bits), the
    // last sub-block if any byte is left, and the block terminator.
    void Finish() {
        while (bitCount_ > 0) {
            raw_[used_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            bitCount_ -= 8;
        }
        bitCount_ = 0;
        WriteFullBlocks();
        std::uint8_t tail[kBlockSize + 2];
        std::size_t n = 0;
        if (used_ > 0) {
            tail[n++] = static_cast<std::uint8_t>(used_);
            std::memcpy(tail + n, raw_, used_);
            n += used_;
            used_ = 0;
        }
        tail[n++] = 0;
        destination_.WriteBuffer(tail, n);
    }

private:
    static constexpr std::size_t kBlockSize = 255;
    static constexpr std::size_t kBlocksPerWrite = 32;
    static constexpr std::size_t kRawCapacity = kBlockSize * kBlocksPerWrite;

    platform::TStream& destination_;
    int codeWidth_;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
    std::size_t used_ = 0;
    std::uint8_t raw_[kRawCapacity + 8];
    std::uint8_t framed_[(kBlockSize + 1) * kBlocksPerWrite];
};

// The number of leading bytes of p[0, available) that equal value, counted
// up to cap at most. Whole words are compared as long as the row has them,
// even past cap, so that only the bytes at the very end of a row are taken one
// at a time.
inline std::int64_t LeadingRepeats(const std::uint8_t* p, std::int64_t available, std::int64_t cap,
                                   std::uint8_t value) {
    std::int64_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = value * 0x0101010101010101u;
        for (; i < cap && i + 8 <= available; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if (word != pattern) {
                return std::min(i + std::countr_zero(word ^ pattern) / 8, cap);
            }
        }
    }
    while (i < cap && i < available && p[i] == value) {
        ++i;
    }
    return std::min(i, cap);
}

// The LZW coder: a pending string (current_) grows pixel by pixel while the
// table knows the longer string; otherwise the string is emitted and the
// longer one is inserted. Feed keeps its working state in a local cursor that
// the members below take by reference; once they are inlined the state stays
// in registers, and the packer's byte stores cannot force it to be reloaded.
class TLzwCoder {
public:
    TLzwCoder(TStringTable& table, TCodePacker& packer, int initialWidth)
        : table_(table), packer_(packer), initialWidth_(initialWidth),
          clearCode_(1u << (initialWidth - 1)), endCode_(clearCode_ + 1), lastCode_(endCode_),
          codeLimit_(1u << initialWidth) {
        table_.Clear(clearCode_);
    }

    std::uint32_t ClearCode() const { return clearCode_; }
    std::uint32_t EndCode() const { return endCode_; }

    // Continues the code stream with count pixel values.
    void Feed(const std::uint8_t* pixels, std::int64_t count) {
        if (count <= 0) {
            return;
        }
        TCursor c{pixels, pixels + count, current_, lastCode_, codeLimit_, runLength_, runPixel_};
        if (!pending_) {
            c.Current = *c.P;
            pending_ = true;
            c.RunLength = 1;
            c.RunPixel = *c.P;
            ++c.P;
        }
        runLength_ = 0;
        if (c.RunLength != 0 && c.P != c.End && *c.P == c.RunPixel && !TakeRun(c)) {
            KeepRun(c);
            c.P = c.End;
        }
        while (c.P != c.End) {
            const std::uint32_t pixel = *c.P;
            if (FollowCachedChildren(c, pixel)) {
                continue;
            }
            std::uint32_t slot;
            const std::uint32_t found = table_.Find(c.Current, pixel, slot);
            if (found != kEmpty) {
                table_.LastChild[c.Current] = (pixel << 12) | found;
                c.Current = found;
                ++c.P;
                continue;
            }
            // The pending string cannot grow by this pixel: emit it, remember
            // it extended by the pixel, and start a new string at the pixel.
            const std::uint32_t code = AddString(c, pixel, slot);
            c.Current = pixel;
            ++c.P;
            if (AfterAdd(c, code)) {
                continue;
            }
            // A run of the pixel that starts the new string is taken whole.
            if (c.End - c.P >= 4) {
                std::uint32_t word;
                std::memcpy(&word, c.P, sizeof word);
                if (word == pixel * 0x01010101u) {
                    c.RunPixel = pixel;
                    c.RunLength = 1;
                    if (!TakeRun(c)) {
                        KeepRun(c);
                        break;
                    }
                }
            }
        }
        current_ = c.Current;
        lastCode_ = c.LastCode;
        codeLimit_ = c.CodeLimit;
    }

    void Finish() {
        if (pending_) {
            packer_.Pack(current_);
        }
        packer_.Pack(endCode_);
        packer_.Finish();
    }

private:
    // Feed's working state.
    struct TCursor {
        const std::uint8_t* P; // the next pixel to take
        const std::uint8_t* End;
        std::uint32_t Current; // the pending string's code
        std::uint32_t LastCode;
        std::uint32_t CodeLimit;
        // Inside a run: Current is RunPixel repeated RunLength times.
        std::uint32_t RunLength;
        std::uint32_t RunPixel;
    };

    // A row that ends inside a run keeps the run for the next row.
    void KeepRun(const TCursor& c) {
        runLength_ = c.RunLength;
        runPixel_ = c.RunPixel;
    }

    // Follows the cached children of the pending string as far as the pixels
    // match them; false when the first pixel does not.
    inline __attribute__((always_inline)) bool FollowCachedChildren(TCursor& c,
                                                                    std::uint32_t pixel) {
        std::uint32_t cached = table_.LastChild[c.Current];
        if ((cached >> 12) != pixel) {
            return false;
        }
        do {
            c.Current = cached & 0xFFF;
            ++c.P;
        } while (c.P != c.End && ((cached = table_.LastChild[c.Current]) >> 12) == *c.P);
        return true;
    }

    // Emits the pending string and inserts it extended by pixel (at the slot
    // Find named) under the next code, which it returns.
    inline __attribute__((always_inline)) std::uint32_t AddString(TCursor& c, std::uint32_t pixel,
                                                                  std::uint32_t slot) {
        packer_.Pack(c.Current);
        const std::uint32_t code = ++c.LastCode;
        table_.Insert(slot, c.Current, pixel, code);
        return code;
    }

    // After AddString, with the pending string the pixel just taken: widens
    // the codes, or once the table is full emits that string and a clear code
    // and starts afresh at the pixel after (if any). True after a reset.
    inline __attribute__((always_inline)) bool AfterAdd(TCursor& c, std::uint32_t code) {
        if (code >= c.CodeLimit) {
            c.CodeLimit <<= 1;
            packer_.SetCodeWidth(packer_.CodeWidth() + 1);
            return false;
        }
        if (code < kLastCode) {
            return false;
        }
        packer_.Pack(c.Current);
        packer_.Pack(clearCode_);
        c.LastCode = endCode_;
        c.CodeLimit = 1u << initialWidth_;
        packer_.SetCodeWidth(initialWidth_);
        table_.Clear(clearCode_);
        // Nothing is pending: the next pixel starts a fresh string.
        if (c.P != c.End) {
            c.Current = *c.P;
            ++c.P;
        } else {
            pending_ = false;
        }
        return true;
    }

    // Inside a run of c.RunPixel, with *c.P == c.RunPixel: jumps to the longest
    // run string the pixels and the table allow, growing the table's longest
    // run string by one pixel at a time. False once the pixels are used up
    // inside the run, true when another pixel or a reset ends it.
    inline __attribute__((always_inline)) bool TakeRun(TCursor& c) {
        const std::uint32_t v = c.RunPixel;
        for (;;) {
            const std::int64_t repeats = LeadingRepeats(
                c.P, c.End - c.P, table_.RunTop[v] - c.RunLength, static_cast<std::uint8_t>(v));
            c.RunLength += static_cast<std::uint32_t>(repeats);
            c.P += repeats;
            c.Current = table_.RunString(v, c.RunLength);
            if (c.P == c.End) {
                return false;
            }
            if (*c.P != v) {
                return true;
            }
            // The longest run string grows by one more pixel; the table has
            // no such string yet.
            std::uint32_t slot;
            table_.Find(c.Current, v, slot);
            const std::uint32_t code = AddString(c, v, slot);
            c.Current = v;
            c.RunLength = 1;
            ++c.P;
            if (AfterAdd(c, code)) {
                return true;
            }
            if (c.P == c.End) {
                return false;
            }
            if (*c.P != v) {
                return true;
            }
        }
    }

    TStringTable& table_;
    TCodePacker& packer_;
    int initialWidth_;
    std::uint32_t clearCode_;
    std::uint32_t endCode_;
    std::uint32_t lastCode_;
    std::uint32_t codeLimit_;
    std::uint32_t current_ = 0;
    bool pending_ = false;
    // When a row ended inside a run: current_ is runPixel_ repeated
    // runLength_ times. Zero when unknown.
    std::uint32_t runLength_ = 0;
    std::uint32_t runPixel_ = 0;
};

std::uint8_t PercentDone(int row, int height) {
    // Interlaced order can step past the last row, which would give more than 100.
    const double percent = static_cast<double>(row) / height * 100.0;
    return percent >= 100.0 ? 100 : static_cast<std::uint8_t>(percent);
}

void Encode(platform::TStream& destination, const TIndexedPicture& picture, bool interlaced,
            const TLzwProgress& progress) {
    const int initialWidth = std::max(picture.BitsPerPixel + 1, 3);
    const std::int64_t width = picture.Width;
    const int height = picture.Height;

    TTableLease lease;
    destination.WriteByte(static_cast<std::uint8_t>(initialWidth - 1));
    TCodePacker packer(destination, initialWidth);
    TLzwCoder coder(lease.Table(), packer, initialWidth);
    packer.Pack(coder.ClearCode());

    if (progress) {
        progress(TProgressStage::psStarting, 0, std::string());
    }
    int row = 0;
    int pass = 0;
    while (row < height) {
        if (width > 0) {
            coder.Feed(picture.Row(row), width);
        }
        row = interlaced ? NextInterlacedRow(row, height, pass) : row + 1;
        if (progress) {
            packer.WriteFullBlocks();
            progress(TProgressStage::psRunning, PercentDone(row, height), std::string());
        }
    }
    coder.Finish();
}

} // namespace

std::size_t LzwDataBound(std::int64_t width, std::int64_t height) {
    const auto pixels = static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0)) *
                        static_cast<std::uint64_t>(std::max<std::int64_t>(height, 0));
    // A reset follows at most every kLastCode - 256 codes.
    const std::uint64_t codes = pixels + pixels / (kLastCode - 256) + 3;
    const std::uint64_t data = (codes * 12 + 7) / 8;
    return static_cast<std::size_t>(2 + data + data / 255 + 1); // 255-byte sub-blocks
}

int NextInterlacedRow(int row, int height, int& pass) {
    row += pass <= 1 ? 8 : (pass == 2 ? 4 : 2);
    if (row < height) {
        return row;
    }
    switch (pass) {
    case 0:
        pass = 1;
        row = 4;
        if (height > 4) {
            return row;
        }
        [[fallthrough]];
    case 1:
        pass = 2;
        row = 2;
        if (height > 2) {
            return row;
        }
        [[fallthrough]];
    case 2:
        pass = 3;
        return 1;
    default:
        return row;
    }
}

void LzwEncode(platform::TStream& destination, const TIndexedPicture& picture, bool interlaced,
               const TLzwProgress& progress) {
    try {
        try {
            Encode(destination, picture, interlaced, progress);
        } catch (const std::bad_alloc&) {
            throw platform::EOutOfMemory();
        }
    } catch (const std::exception& e) {
        if (progress) {
            // The failure being reported takes precedence over anything the
            // handler might raise while hearing about it.
            try {
                progress(TProgressStage::psEnding, 0, e.what());
            } catch (...) {
            }
        }
        throw;
    }
    if (progress) {
        progress(TProgressStage::psEnding, 100, std::string());
    }
}
} // namespace gif
