// A picture of palette indices: what colour reduction gives and what the LZW
// coder and the GIF writer take.
#pragma once

#include "gif/ColorTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gif {

// Width x Height pixels, one byte each, indices into Palette. BitsPerPixel (1,
// 4 or 8) is the depth the indices were made for: it sets the LZW code size,
// and Palette then holds 2^BitsPerPixel entries. The rows are the picture's
// own (Allocate), a view of rows kept elsewhere (View), or made one at a time
// when asked for (Produce), so that a picture on its way to the encoder
// never needs a byte per pixel at once.
class TIndexedPicture {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    int BitsPerPixel = 8;
    ColorTable Palette;

    // Makes picture rows on demand.
    class TRowSource {
    public:
        virtual ~TRowSource() = default;
        // The Width indices of picture row y, in memory of the source's own
        // that stays as it is until the next call.
        virtual const std::uint8_t* MakeRow(std::int32_t y) = 0;
    };

    // Picture row y, 0 = top. A row made on demand stays valid until the next
    // call.
    const std::uint8_t* Row(std::int32_t y) const {
        if (source_) {
            return source_->MakeRow(y);
        }
        return top_ + static_cast<std::ptrdiff_t>(y) * stride_;
    }
    std::uint8_t* MutableRow(std::int32_t y) {
        return own_.get() + static_cast<std::ptrdiff_t>(y) * stride_;
    }

    // Rows of the picture's own, Width bytes apart, left uninitialised: the
    // caller writes every pixel.
    void Allocate(std::int32_t width, std::int32_t height) {
        source_.reset();
        Width = width;
        Height = height;
        own_ = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(width) *
                                                              static_cast<std::size_t>(height));
        top_ = own_.get();
        stride_ = width;
    }
    // Rows kept by someone else, who keeps them while the picture is used.
    void View(const std::uint8_t* topRow, std::ptrdiff_t stride, std::int32_t width,
              std::int32_t height) {
        source_.reset();
        own_.reset();
        Width = width;
        Height = height;
        top_ = topRow;
        stride_ = stride;
    }

    // Rows made by source when asked for; source keeps what it reads.
    void Produce(std::unique_ptr<TRowSource> source, std::int32_t width, std::int32_t height) {
        own_.reset();
        top_ = nullptr;
        stride_ = 0;
        Width = width;
        Height = height;
        source_ = std::move(source);
    }

private:
    std::unique_ptr<TRowSource> source_;
    std::unique_ptr<std::uint8_t[]> own_;
    const std::uint8_t* top_ = nullptr;
    std::ptrdiff_t stride_ = 0;
};

} // namespace gif
