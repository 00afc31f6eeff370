#include "gif/ModelReduceBitmap.h"

#include "platform/BmpLayout.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <cstring>
#include <limits>
#include <new>

namespace gif {

using platform::TPixelFormat;

namespace {

// Size of the headers of a reduced DIB: file header, information header and a
// colour table of 256 entries (blue, green, red, 0).
constexpr std::size_t kDib8HeaderSize = 14 + 40 + 256 * 4;

// The 8-bit reduction of rows as a DIB stream at position 0: 1078-byte
// headers (biClrImportant the count ReduceToIndexed returns), then bottom-up
// rows of width rounded up to 4 bytes, padding zero.
std::unique_ptr<platform::TMemoryStream> ReduceToDib8(const std::uint8_t* firstStoredRow,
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

} // namespace

std::unique_ptr<platform::TMemoryStream> ReduceBitmapToDIB(const platform::TBitmap& bitmap,
                                                           TPixelFormat targetFormat,
                                                           TReductionMethod method) {
    if (bitmap.Empty()) {
        throw platform::EInvalidGraphic(platform::SInvalidBitmap);
    }
    auto stream = std::make_unique<platform::TMemoryStream>();
    if (bitmap.PixelFormat() == targetFormat && method != rmGrayLevels) {
        bitmap.WriteBmp(*stream);
        stream->SetPosition(0);
        return stream;
    }
    if (targetFormat == TPixelFormat::pf1bit || targetFormat == TPixelFormat::pf4bit) {
        // The conversion the bitmap itself offers: nearest colours of the
        // format's default palette, rows written as a BMP file image.
        platform::TBitmap converted;
        converted.Assign(&bitmap);
        converted.SetPixelFormat(targetFormat);
        converted.WriteBmp(*stream);
        stream->SetPosition(0);
        return stream;
    }
    if (targetFormat != TPixelFormat::pf8bit) {
        throw platform::EInvalidGraphicOperation("Функция не реализована");
    }
    std::unique_ptr<std::uint8_t[]> scratch;
    const platform::TBitmap::TRows24 rows = bitmap.Rows24(scratch);
    return ReduceToDib8(rows.FirstStoredRow, rows.StoredStride, bitmap.Width(), bitmap.Height(),
                        method);
}

} // namespace gif
