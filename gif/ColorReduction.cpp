#include "gif/ColorReduction.h"

#include "gif/Palettes.h"
#include "platform/BmpLayout.h"
#include "platform/Exceptions.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace gif {

std::uint32_t ReduceToIndexed(const TPixelRows& rows, TReductionMethod method,
                              TIndexedPicture& out) {
    if (rows.Width < 1 || rows.Height < 1 || rows.FirstStoredRow == nullptr) {
        throw platform::EInvalidGraphic("Bitmap image is not valid");
    }
    try {
        out.Allocate(rows.Width, rows.Height);
        out.BitsPerPixel = 8;
        out.Palette = ColorTable{};
        out.Palette.EntryCount = palettes::kPaletteSize;
        switch (method) {
        case rmMedianCut:
            return palettes::ReduceMedianCut(rows, out);
        case rmFixedPalette224:
            return palettes::ReduceFixed224(rows, out);
        case rmFixedPalette216:
            return palettes::ReduceFixed216(rows, out);
        case rmChannelRamps:
            return palettes::ReduceChannelRamps(rows, out);
        case rmGrayLevels:
            return palettes::ReduceGrayLevels(rows, out);
        case rmPopularity:
        default:
            return palettes::ReducePopularity(rows, out);
        }
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory();
    } catch (const std::length_error&) {
        throw platform::EOutOfMemory();
    }
}

std::unique_ptr<platform::TMemoryStream> ReduceRowsToDIB8(const std::uint8_t* firstStoredRow,
                                                          std::ptrdiff_t storedStride,
                                                          std::int32_t width, std::int32_t height,
                                                          TReductionMethod method) {
    if (width < 1 || height < 1 || firstStoredRow == nullptr) {
        throw platform::EInvalidGraphic("Bitmap image is not valid");
    }
    const std::size_t stride8 = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    const std::uint64_t imageSize = std::uint64_t{stride8} * static_cast<std::uint64_t>(height);
    if (imageSize + kDib8HeaderSize > std::numeric_limits<std::uint32_t>::max()) {
        throw platform::EOutOfMemory();
    }
    TIndexedPicture indexed;
    const std::uint32_t important =
        ReduceToIndexed(TPixelRows{firstStoredRow, storedStride, width, height}, method, indexed);

    auto stream = std::make_unique<platform::TMemoryStream>();
    try {
        stream->SetSize(static_cast<std::int64_t>(kDib8HeaderSize + imageSize));
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory();
    }
    std::uint8_t* memory = stream->Memory();
    platform::TBitmapFileHeader file;
    file.bfSize = static_cast<std::uint32_t>(kDib8HeaderSize + imageSize);
    file.bfOffBits = static_cast<std::uint32_t>(kDib8HeaderSize);
    file.Write(memory);
    platform::TBitmapInfoHeader info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = 8;
    info.biSizeImage = static_cast<std::uint32_t>(imageSize);
    info.biClrImportant = important;
    info.Write(memory + platform::kBmpFileHeaderSize);
    std::uint8_t* quad = memory + platform::kBmpFileHeaderSize + platform::kBmpInfoHeaderSize;
    for (const TGIFColor& c : indexed.Palette.Entries) {
        *quad++ = c.Blue;
        *quad++ = c.Green;
        *quad++ = c.Red;
        *quad++ = 0;
    }
    // Row padding carries no meaning; it is zero so that equal pictures give equal bytes.
    std::uint8_t* row = memory + kDib8HeaderSize;
    for (std::int32_t r = 0; r < height; ++r, row += stride8) {
        std::memcpy(row, indexed.Row(height - 1 - r), static_cast<std::size_t>(width));
        std::memset(row + width, 0, stride8 - static_cast<std::size_t>(width));
    }
    stream->SetPosition(0);
    return stream;
}

} // namespace gif
