// Exact colour index of the popularity reduction: numbers the distinct 24-bit
// colours of a picture in the order they are first inserted and counts them,
// with a small cache of recent colours in front.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace gif::palettes {

// Open addressing over a power-of-two slot array that is kept from call to
// call: a slot is live only when it carries the current epoch, so starting
// afresh costs nothing and the pages are touched once per thread. A slot holds
// colour | epoch << 24 in its low half and the colour's number in its high half.
class TColorIndex {
public:
    // Empties the index, sized for about expected colours. The size reached
    // before is kept: emptying costs nothing whatever the size, and the next
    // picture is likely to need as many slots as the last one.
    // When it has to grow, it grows at once to the size for likely colours:
    // a picture of few colours keeps a small table, one of many does not grow
    // step by step.
    void Start(std::size_t expected = 0, std::size_t likely = 0) {
        while ((std::size_t{1} << bits_) < expected * 2) {
            ++bits_;
        }
        likely_ = likely;
        EnsureSlots();
        NextEpoch();
        colors_.clear();
        counts_.clear();
    }

    std::size_t Size() const { return colors_.size(); }
    const std::vector<std::uint32_t>& Colors() const { return colors_; }
    std::vector<std::uint32_t>& Counts() { return counts_; }
    const std::vector<std::uint32_t>& Counts() const { return counts_; }

    // The number of color, adding it with a count of 0 if it is new.
    inline __attribute__((always_inline)) std::uint32_t Add(std::uint32_t color) {
        const std::uint32_t tag = color | (epoch_ << 24);
        const std::uint32_t mask = (1u << bits_) - 1;
        std::uint32_t slot = SlotOf(color);
        for (;;) {
            const std::uint64_t s = slots_[slot];
            const auto low = static_cast<std::uint32_t>(s);
            if (low == tag) {
                return static_cast<std::uint32_t>(s >> 32);
            }
            if ((low >> 24) != epoch_) {
                break;
            }
            slot = (slot + 1) & mask;
        }
        const auto number = static_cast<std::uint32_t>(colors_.size());
        colors_.push_back(color);
        counts_.push_back(0);
        slots_[slot] = tag | (static_cast<std::uint64_t>(number) << 32);
        if (colors_.size() * 2 > (std::size_t{1} << bits_)) {
            Grow();
        }
        return number;
    }

    // The number of a colour known to be present.
    inline __attribute__((always_inline)) std::uint32_t Find(std::uint32_t color) const {
        const std::uint32_t tag = color | (epoch_ << 24);
        const std::uint32_t mask = (1u << bits_) - 1;
        std::uint32_t slot = SlotOf(color);
        while (static_cast<std::uint32_t>(slots_[slot]) != tag) {
            slot = (slot + 1) & mask;
        }
        return static_cast<std::uint32_t>(slots_[slot] >> 32);
    }

private:
    static constexpr int kInitialBits = 8;

    // Colours of a picture often form a regular lattice; a multiply alone
    // maps such lattices onto few clusters, so the bits are mixed twice.
    std::uint32_t SlotOf(std::uint32_t color) const {
        std::uint32_t h = color * 0x9E3779B1u;
        h ^= h >> 15;
        h *= 0x85EBCA77u;
        return h >> (32 - bits_);
    }

    // A larger table is made afresh rather than resized: the old slots are
    // rebuilt from the colour list, so copying them would be wasted work and
    // memory.
    // The slots come zeroed from calloc (epoch 0 is never current: they are
    // empty), which for a large table maps fresh zero pages instead of
    // writing them.
    void EnsureSlots() {
        const std::size_t wanted = std::size_t{1} << bits_;
        if (slotCount_ < wanted) {
            slots_.reset(); // the old table goes before the new one comes
            slotCount_ = 0;
            slots_.reset(static_cast<std::uint64_t*>(std::calloc(wanted, sizeof(std::uint64_t))));
            if (!slots_) {
                throw std::bad_alloc();
            }
            slotCount_ = wanted;
            epoch_ = 0;
        }
    }

    void NextEpoch() {
        if (++epoch_ > 0xFF) {
            std::fill_n(slots_.get(), slotCount_, 0);
            epoch_ = 1;
        }
    }

    struct TFree {
        void operator()(std::uint64_t* p) const { std::free(p); }
    };

    __attribute__((noinline)) void Grow() {
        ++bits_;
        while ((std::size_t{1} << bits_) < likely_ * 2) {
            ++bits_;
        }
        likely_ = 0;
        EnsureSlots();
        NextEpoch();
        const std::uint32_t mask = (1u << bits_) - 1;
        for (std::size_t number = 0; number < colors_.size(); ++number) {
            const std::uint32_t color = colors_[number];
            std::uint32_t slot = SlotOf(color);
            while ((static_cast<std::uint32_t>(slots_[slot]) >> 24) == epoch_) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = (color | (epoch_ << 24)) | (static_cast<std::uint64_t>(number) << 32);
        }
    }

    std::unique_ptr<std::uint64_t[], TFree> slots_;
    std::size_t slotCount_ = 0;
    int bits_ = kInitialBits;
    std::size_t likely_ = 0;
    std::uint32_t epoch_ = 0;
    std::vector<std::uint32_t> colors_;
    std::vector<std::uint32_t> counts_;
};

// A small direct-mapped cache in front of a colour index: the colours met
// lately and their numbers. Pictures with many colours (photos) meet the same
// few colours again and again in a neighbourhood; the cache answers them from
// the first-level cache instead of a probe into the large index. It only ever
// holds colours already in the index, so every new colour still reaches the
// index, in the order it is met.
class TRecentColors {
public:
    void Start() { std::fill(std::begin(colors_), std::end(colors_), kNone); }

    inline __attribute__((always_inline)) std::uint32_t Add(std::uint32_t color,
                                                            TColorIndex& index) {
        const std::uint32_t entry = (color * 0x9E3779B1u) >> (32 - kBits);
        if (colors_[entry] == color) {
            return numbers_[entry];
        }
        const std::uint32_t number = index.Add(color);
        colors_[entry] = color;
        numbers_[entry] = number;
        return number;
    }

private:
    static constexpr int kBits = 11;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF; // no colour has this value
    std::uint32_t colors_[1u << kBits];
    std::uint32_t numbers_[1u << kBits];
};

} // namespace gif::palettes
