/*
 * Keeps a bitmap in memory the way a BMP file stores it: rows bottom-up, each padded to a stride,
 * with pixels as 1-, 4- or 8-bit palette indices or as blue, green, red bytes at 24 or 32 bits.
 * TBitmap reaches its pixels through a shared TBitmapImage. Assign shares another bitmap's image,
 * and methods that write in place call Unshare first, which copies the image if anyone else still
 * holds it. Resizing, format changes and loading build a new image and swap it in. A format change
 * passes each row through a plain blue, green, red row, and indexed targets take the nearest
 * palette colour. ReadBmpHeaders checks a file's headers against the bytes present and yields the
 * layout LoadFromStream reads with; WriteBmp writes headers, palette and stored rows.
 */
#include "platform/Bitmap.h"

#include "platform/BmpLayout.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace platform {

namespace {

// Every rejection of BMP content by the reader goes through here, so each message starts with the
// same prefix followed by its reason.
[[noreturn]] void FailInvalid(const std::string& reason) {
    throw EInvalidGraphic(std::string(SInvalidBitmap) + ": " + reason);
}

// Builds a zero-filled image, so new pixels are palette index 0 or black. The format is checked
// before the size, and a negative side is refused before anything is allocated.
TSharedRef<TBitmapImage> NewImage(std::int32_t width, std::int32_t height, TPixelFormat format) {
    const int bits = TBitmap::BitsPerPixel(format);
    if (bits == 0) {
        throw EInvalidGraphicOperation("Unsupported pixel format");
    }
    if (width < 0 || height < 0) {
        throw EInvalidGraphicOperation("Invalid bitmap size");
    }
    TSharedRef<TBitmapImage> image = MakeShared<TBitmapImage>();
    image->Width = width;
    image->Height = height;
    image->Format = format;
    image->Stride = static_cast<std::ptrdiff_t>(BmpStride(width, bits));
    // Both a failed allocation and a size beyond what the vector can hold are reported as
    // EOutOfMemory, so callers only see one kind of exception.
    try {
        image->Bits.resize(static_cast<std::size_t>(image->Stride) *
                           static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
    // Indexed formats always get a full default palette (2, 16 or 256 entries), so any index a row
    // can hold has an entry.
    if (bits <= 8) {
        image->Palette = DefaultPalette(bits);
    }
    return image;
}

// Finds the entry with the smallest squared RGB distance. The comparison is strict, so on a tie
// the lowest index wins. An empty palette yields 0. Example: grey (100,100,100) against black and
// white gives 30000 and 72075, so the result is 0.
int NearestIndex(const std::vector<TRGBQuad>& palette, std::uint8_t b, std::uint8_t g,
                 std::uint8_t r) {
    int best = 0;
    // 0x30000 is 196608, which is above the largest possible distance of 3 × 255² = 195075, so the
    // first entry always replaces it.
    int bestDistance = 0x30000;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int db = palette[i].Blue - b;
        const int dg = palette[i].Green - g;
        const int dr = palette[i].Red - r;
        const int distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// 1-bit rows hold the leftmost pixel in the high bit, and 4-bit rows hold even x in the high
// nibble. Example: 1-bit x = 10 reads byte 1, bit 5. Any other bit count is read as one byte per
// pixel.
int IndexAt(const std::uint8_t* row, std::int32_t x, int bits) {
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) != 0 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

// Masks out only this pixel's bit or nibble before OR-ing in the index, so neighbouring pixels
// packed into the same byte are kept.
void SetIndexAt(std::uint8_t* row, std::int32_t x, int bits, int index) {
    switch (bits) {
    case 1: {
        const int shift = 7 - (x & 7);
        row[x >> 3] =
            static_cast<std::uint8_t>((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
        break;
    }
    case 4:
        if ((x & 1) != 0) {
            row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
        } else {
            row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        }
        break;
    default:
        row[x] = static_cast<std::uint8_t>(index);
        break;
    }
}

// One stored row of any format as blue, green, red bytes.
void RowToBGR(const TBitmapImage& image, const std::uint8_t* row, std::uint8_t* out) {
    // The output buffer must hold Width × 3 bytes. 32-bit pixels lose their fourth byte. An index
    // past the end of the palette reads as black.
    const int bits = TBitmap::BitsPerPixel(image.Format);
    const std::int32_t width = image.Width;
    if (bits == 24) {
        std::memcpy(out, row, static_cast<std::size_t>(width) * 3);
    } else if (bits == 32) {
        for (std::int32_t x = 0; x < width; ++x) {
            out[3 * x] = row[4 * x];
            out[3 * x + 1] = row[4 * x + 1];
            out[3 * x + 2] = row[4 * x + 2];
        }
    } else {
        for (std::int32_t x = 0; x < width; ++x) {
            const auto index = static_cast<std::size_t>(IndexAt(row, x, bits));
            const TRGBQuad q = index < image.Palette.size() ? image.Palette[index] : TRGBQuad{};
            out[3 * x] = q.Blue;
            out[3 * x + 1] = q.Green;
            out[3 * x + 2] = q.Red;
        }
    }
}

// Blue, green, red bytes into one stored row; indexed formats take the nearest
// palette colour.
void BGRToRow(const TBitmapImage& image, const std::uint8_t* in, std::uint8_t* row) {
    // In 32-bit rows the fourth byte is written as 0.
    const int bits = TBitmap::BitsPerPixel(image.Format);
    const std::int32_t width = image.Width;
    if (bits == 24) {
        std::memcpy(row, in, static_cast<std::size_t>(width) * 3);
    } else if (bits == 32) {
        for (std::int32_t x = 0; x < width; ++x) {
            row[4 * x] = in[3 * x];
            row[4 * x + 1] = in[3 * x + 1];
            row[4 * x + 2] = in[3 * x + 2];
            row[4 * x + 3] = 0;
        }
    } else {
        // lastColor starts at -1, which no packed 24-bit colour can equal, so the first pixel
        // always searches the palette. After that, runs of one colour reuse the index found.
        int lastColor = -1;
        int lastIndex = 0;
        for (std::int32_t x = 0; x < width; ++x) {
            const int color = in[3 * x] | (in[3 * x + 1] << 8) | (in[3 * x + 2] << 16);
            if (color != lastColor) {
                lastColor = color;
                lastIndex = NearestIndex(image.Palette, in[3 * x], in[3 * x + 1], in[3 * x + 2]);
            }
            SetIndexAt(row, x, bits, lastIndex);
        }
    }
}

// storedRow counts in storage order, bottom row first; it is not bounds-checked.
std::uint8_t* StoredRow(TBitmapImage& image, std::int32_t storedRow) {
    return image.Bits.data() + image.Stride * storedRow;
}

// An empty image has no rows, so the early return keeps StoredRow(0) off empty storage.
void FillImage(TBitmapImage& image, TColor color) {
    if (image.Width == 0 || image.Height == 0) {
        return;
    }
    // After ColorToRGB, red is the low byte and blue is bits 16 to 23, which is why the row is
    // filled in reverse byte order.
    const TColor rgb = ColorToRGB(color);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(image.Width) * 3);
    for (std::size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = static_cast<std::uint8_t>(rgb >> 16);
        bgr[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        bgr[i + 2] = static_cast<std::uint8_t>(rgb);
    }
    // Only the first row is converted, which for indexed formats means a single palette search.
    // Every other row is a byte copy of it, padding included.
    BGRToRow(image, bgr.data(), StoredRow(image, 0));
    for (std::int32_t r = 1; r < image.Height; ++r) {
        std::memcpy(StoredRow(image, r), StoredRow(image, 0),
                    static_cast<std::size_t>(image.Stride));
    }
}

// The pixel format of a BMP file's bit count; the counts read are 1, 4, 8, 24 and 32.
TPixelFormat BmpPixelFormat(int bits) {
    switch (bits) {
    case 1:
        return TPixelFormat::pf1bit;
    case 4:
        return TPixelFormat::pf4bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 24:
        return TPixelFormat::pf24bit;
    case 32:
        return TPixelFormat::pf32bit;
    default:
        FailInvalid("unsupported bits per pixel " + std::to_string(bits));
    }
}

// Sides of at most kMaxBitmapSide and at most 2^28 pixels; `info` names the
// sides as the file gives them.
void CheckBmpDimensions(std::int64_t width, std::int64_t height, const TBitmapInfoHeader& info) {
    // The caller passes the height as an absolute value. The product is taken in 64 bits, so it
    // cannot overflow. Example: 16384 × 16384 is exactly 2^28 and is accepted; one more row is
    // refused.
    if (width <= 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        width * height > (std::int64_t{1} << 28)) {
        // The message uses the raw header fields, so a top-down file shows its negative height.
        FailInvalid("unsupported dimensions " + std::to_string(info.biWidth) + " x " +
                    std::to_string(info.biHeight));
    }
}

// 32-bit rows described by channel masks are read only when the masks are the
// standard blue, green, red ones, which leave the rows as plain 32-bit rows.
void CheckChannelMasks(const std::uint8_t* masks) {
    // The three masks are read in the file's order of red, green and blue. These values put blue
    // in the lowest byte, which is the layout the 32-bit format already uses.
    if (GetLE32(masks) != 0x00FF0000 || GetLE32(masks + 4) != 0x0000FF00 ||
        GetLE32(masks + 8) != 0x000000FF) {
        FailInvalid("unsupported channel masks");
    }
}

} // namespace

// Yields 2 entries for 1 bit, 16 for 4 bits and 256 for 8 bits. Entries are stored blue, green,
// red, although the table rows and add take red, green, blue.
std::vector<TRGBQuad> DefaultPalette(int bitsPerPixel) {
    static constexpr std::uint8_t kVga[16][3] = {
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    std::vector<TRGBQuad> palette;
    auto add = [&palette](int r, int g, int b) {
        palette.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                           static_cast<std::uint8_t>(r), 0});
    };
    if (bitsPerPixel == 1) {
        add(0, 0, 0);
        add(255, 255, 255);
        return palette;
    }
    for (const auto& c : kVga) {
        add(c[0], c[1], c[2]);
    }
    if (bitsPerPixel == 8) {
        // The 6 x 6 x 6 colour cube, then 24 greys between its own.
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b) {
                    add(r * 51, g * 51, b * 51);
                }
            }
        }
        // The levels run from 8 to 238 in steps of 10, so none of them repeats the cube's greys at
        // multiples of 51. 16 + 216 + 24 makes exactly 256 entries.
        for (int i = 0; i < 24; ++i) {
            const int level = 8 + i * 10;
            add(level, level, level);
        }
    }
    return palette;
}

TBitmap::TBitmap() : image_(NewImage(0, 0, TPixelFormat::pf24bit)) {}

// The format is checked on an empty image first. SetSize then allocates the pixels and fills them
// with brushColor_, unless both sides are 0.
TBitmap::TBitmap(std::int32_t width, std::int32_t height, TPixelFormat format)
    : image_(NewImage(0, 0, format)) {
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

// pfDevice is stored as 32-bit. Any other unknown format gives 0, which NewImage refuses.
int TBitmap::BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf24bit:
        return 24;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice:
        return 32;
    default:
        return 0;
    }
}

// A null source empties the bitmap but keeps its pixel format.
void TBitmap::Assign(const TPersistent* source) {
    if (source == nullptr) {
        image_ = NewImage(0, 0, image_->Format);
        Changed();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        if (bitmap != this) {
            // Shares the source's pixels rather than copying them; whichever bitmap writes next
            // copies them through Unshare. Assigning a bitmap to itself changes nothing and sends
            // no Changed.
            image_ = bitmap->image_;
            monochrome_ = bitmap->monochrome_;
            transparentColor_ = bitmap->transparentColor_;
            brushColor_ = bitmap->brushColor_;
            SetTransparentFlag(bitmap->TransparentFlag());
            Changed();
        }
        return;
    }
    TGraphic::Assign(source);
}

// Copy-on-write: this copies only while another holder exists, so the pointers handed out
// afterwards touch this bitmap's pixels alone.
void TBitmap::Unshare() {
    if (image_->RefCount() > 1) {
        TSharedRef<TBitmapImage> copy = MakeShared<TBitmapImage>();
        copy->Width = image_->Width;
        copy->Height = image_->Height;
        copy->Format = image_->Format;
        copy->Stride = image_->Stride;
        try {
            copy->Bits = image_->Bits;
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        copy->Palette = image_->Palette;
        image_ = std::move(copy);
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == image_->Format) {
        return;
    }
    // The target gets NewImage's default palette, so converting to an indexed format matches
    // colours against that palette and drops any custom palette. Example: 24-bit to 1-bit makes
    // each pixel black or white, whichever is nearer.
    TSharedRef<TBitmapImage> converted(NewImage(image_->Width, image_->Height, format));
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(image_->Width) * 3);
    for (std::int32_t r = 0; r < image_->Height; ++r) {
        RowToBGR(*image_, image_->Bits.data() + image_->Stride * r, bgr.data());
        BGRToRow(*converted, bgr.data(), StoredRow(*converted, r));
    }
    image_ = std::move(converted);
    // monochrome_ is left as it was when converting to 1-bit, so SetMonochrome can set it
    // afterwards.
    if (format != TPixelFormat::pf1bit) {
        monochrome_ = false;
    }
    Changed();
}

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
    if (width == image_->Width && height == image_->Height) {
        return;
    }
    // A negative side throws here, before the current image is touched.
    TSharedRef<TBitmapImage> resized(NewImage(width, height, image_->Format));
    resized->Palette = image_->Palette;
    // The palette is copied before the fill, so indexed formats fill with the nearest colour in
    // the current palette.
    FillImage(*resized, brushColor_);
    const std::int32_t rows = std::min(height, image_->Height);
    const auto bytes = static_cast<std::size_t>(
        (std::int64_t{std::min(width, image_->Width)} * BitsPerPixel(image_->Format) + 7) / 8);
    // Row y counts from the top, so the overlap is kept at the top-left. Example: 10 × 10 cut to
    // 10 × 5 keeps the top five rows. At 4 bits a width of 3 copies (12 + 7) / 8 = 2 bytes per
    // row.
    for (std::int32_t y = 0; y < rows; ++y) {
        // Whole bytes of the overlap; in a packed row a partly covered last byte
        // brings old pixels beyond the overlap, which the new width cuts off anyway.
        std::memcpy(StoredRow(*resized, height - 1 - y),
                    image_->Bits.data() + image_->Stride * (image_->Height - 1 - y), bytes);
    }
    image_ = std::move(resized);
    Changed();
}

// Bitmaps without a palette ignore this. Only the first min(sizes) entries change, and pixels keep
// their indices, so their colours follow the new entries.
void TBitmap::SetPalette(const std::vector<TRGBQuad>& palette) {
    if (image_->Palette.empty()) {
        return;
    }
    Unshare();
    const std::size_t n = std::min(palette.size(), image_->Palette.size());
    std::copy_n(palette.begin(), n, image_->Palette.begin());
    Changed();
}

void TBitmap::SetMonochrome(bool value) {
    if (value) {
        SetPixelFormat(TPixelFormat::pf1bit);
        // SetPixelFormat returns early when the format is already 1-bit and leaves the image
        // shared, so the palette write needs its own Unshare.
        Unshare();
        // Resets the colours even when the 1-bit image carried a custom palette. Setting false
        // only clears the flag and leaves the pixels as they are.
        image_->Palette = DefaultPalette(1);
    }
    monochrome_ = value;
}

TColor TBitmap::TransparentColor() const {
    if (transparentColor_ != clDefault) {
        return transparentColor_;
    }
    if (Empty()) {
        return clDefault;
    }
    // With no colour set, the bottom-left pixel is used: y counts from the top, so Height - 1 is
    // the bottom row.
    return Pixel(0, image_->Height - 1);
}

// y counts from the top, so it maps to stored row Height - 1 - y. The pointer stays valid only
// until the image is replaced by a resize, format change, load or assign.
std::uint8_t* TBitmap::ScanLine(std::int32_t y) {
    if (y < 0 || y >= image_->Height) {
        throw EInvalidGraphicOperation("Scan line index out of range");
    }
    Unshare();
    return StoredRow(*image_, image_->Height - 1 - y);
}

// This version does not unshare, so the row may belong to storage that other bitmaps share as
// well.
const std::uint8_t* TBitmap::ScanLine(std::int32_t y) const {
    if (y < 0 || y >= image_->Height) {
        throw EInvalidGraphicOperation("Scan line index out of range");
    }
    return image_->Bits.data() + image_->Stride * (image_->Height - 1 - y);
}

// Outside the bitmap this gives clNone rather than throwing. Because the method is const, it reads
// through the const ScanLine.
TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || x >= image_->Width || y < 0 || y >= image_->Height) {
        return clNone;
    }
    const std::uint8_t* row = ScanLine(y);
    const int bits = BitsPerPixel();
    if (bits >= 24) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * (bits / 8);
        return RGBColor(p[2], p[1], p[0]);
    }
    const auto index = static_cast<std::size_t>(IndexAt(row, x, bits));
    const TRGBQuad q = index < image_->Palette.size() ? image_->Palette[index] : TRGBQuad{};
    return RGBColor(q.Red, q.Green, q.Blue);
}

// Coordinates outside the bitmap are ignored. The non-const ScanLine unshares first. A 32-bit
// pixel keeps its fourth byte.
void TBitmap::SetPixel(std::int32_t x, std::int32_t y, TColor color) {
    if (x < 0 || x >= image_->Width || y < 0 || y >= image_->Height) {
        return;
    }
    std::uint8_t* row = ScanLine(y);
    const TColor rgb = ColorToRGB(color);
    const auto r = static_cast<std::uint8_t>(rgb);
    const auto g = static_cast<std::uint8_t>(rgb >> 8);
    const auto b = static_cast<std::uint8_t>(rgb >> 16);
    const int bits = BitsPerPixel();
    if (bits >= 24) {
        std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * (bits / 8);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        return;
    }
    // Indexed formats store the nearest palette entry, so the colour read back may differ from the
    // one written.
    SetIndexAt(row, x, bits, NearestIndex(image_->Palette, b, g, r));
}

void TBitmap::Fill(TColor color) {
    Unshare();
    FillImage(*image_, color);
    Changed();
}

// Gives 24-bit rows in stored, bottom-up order. A 24-bit image is returned directly and scratch is
// left untouched; otherwise the rows are converted into scratch, which the caller must keep alive
// while it uses them.
TBitmap::TRows24 TBitmap::Rows24(std::unique_ptr<std::uint8_t[]>& scratch) const {
    const TBitmapImage& image = *image_;
    if (image.Format == TPixelFormat::pf24bit) {
        return {image.Bits.data(), image.Stride};
    }
    // The converted rows get their own 24-bit stride, since it differs from the source stride in
    // other formats.
    const auto stride = static_cast<std::ptrdiff_t>(BmpStride(image.Width, 24));
    const std::size_t used = static_cast<std::size_t>(image.Width) * 3;
    try {
        // Left uninitialised: every byte is written below. One spare byte takes
        // the overrun of the 4-byte stores of the 32-bit conversion.
        scratch = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.Height) + 1);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    for (std::int32_t r = 0; r < image.Height; ++r) {
        const std::uint8_t* in = image.Bits.data() + image.Stride * r;
        std::uint8_t* out = scratch.get() + stride * r;
        if (BitsPerPixel(image.Format) == 32) {
            // Four bytes at a time; each store's fourth byte is overwritten by the
            // next pixel (or lands in the padding, the next row or the spare byte).
            for (std::int32_t x = 0; x < image.Width; ++x) {
                std::memcpy(out + 3 * static_cast<std::ptrdiff_t>(x),
                            in + 4 * static_cast<std::ptrdiff_t>(x), 4);
            }
        } else {
            RowToBGR(image, in, out);
        }
        // This runs after the pixel loop, so it also clears the stray byte that the last 4-byte
        // store left in the padding.
        std::memset(out + used, 0, static_cast<std::size_t>(stride) - used);
    }
    return {scratch.get(), stride};
}

void TBitmap::WriteBmp(TStream& stream) const {
    const TBitmapImage& image = *image_;
    const int bits = BitsPerPixel();
    // The palette is empty for 24- and 32-bit images, so those files have no colour table.
    const auto paletteBytes = static_cast<std::uint32_t>(image.Palette.size() * 4);
    const auto imageBytes = static_cast<std::uint32_t>(image.Bits.size());

    std::vector<std::uint8_t> headers(kBmpFileHeaderSize + kBmpInfoHeaderSize + paletteBytes);
    TBitmapFileHeader file;
    // The pixels start right after the headers and palette. Example: an 8-bit image with 256
    // entries starts 1024 bytes past the two headers.
    file.bfOffBits = static_cast<std::uint32_t>(headers.size());
    file.bfSize = file.bfOffBits + imageBytes;
    file.Write(headers.data());
    TBitmapInfoHeader info;
    info.biWidth = image.Width;
    info.biHeight = image.Height;
    info.biBitCount = static_cast<std::uint16_t>(bits);
    info.biSizeImage = imageBytes;
    info.Write(headers.data() + kBmpFileHeaderSize);
    std::uint8_t* quad = headers.data() + kBmpFileHeaderSize + kBmpInfoHeaderSize;
    for (const TRGBQuad& q : image.Palette) {
        quad[0] = q.Blue;
        quad[1] = q.Green;
        quad[2] = q.Red;
        quad[3] = 0;
        quad += 4;
    }
    stream.WriteBuffer(headers.data(), headers.size());
    // Rows go out as stored, bottom-up, which matches the positive biHeight written above.
    stream.WriteBuffer(image.Bits.data(), image.Bits.size());
}

// head holds the first headSize bytes read from the stream, and available is how many bytes lie
// between the start and the end of the stream.
TBmpImageLayout ReadBmpHeaders(const std::uint8_t* head, std::size_t headSize,
                               std::int64_t available) {
    if (available < 2 || headSize < 2) {
        FailInvalid("the data is too short for a BMP file");
    }
    const std::size_t got =
        std::min<std::size_t>(headSize, kBmpFileHeaderSize + kBmpInfoHeaderSize);
    // The buffer starts zeroed, so a short head reads zeros, and the checks on got below run
    // before those fields are used.
    std::uint8_t header[kBmpFileHeaderSize + kBmpInfoHeaderSize] = {};
    std::memcpy(header, head, got);
    if (header[0] != 'B' || header[1] != 'M') {
        FailInvalid("not a BMP file");
    }
    if (got < kBmpFileHeaderSize + 4) {
        FailInvalid("the file is truncated");
    }
    const TBitmapFileHeader file = TBitmapFileHeader::Read(header);
    const std::uint32_t infoSize = GetLE32(header + kBmpFileHeaderSize);
    // The info header's size must lie between kBmpInfoHeaderSize and 124.
    if (infoSize < kBmpInfoHeaderSize || infoSize > 124) {
        FailInvalid("unsupported header size " + std::to_string(infoSize));
    }
    if (got < sizeof header) {
        FailInvalid("the file is truncated");
    }
    const TBitmapInfoHeader info = TBitmapInfoHeader::Read(header + kBmpFileHeaderSize);

    TBmpImageLayout layout;
    layout.Bits = info.biBitCount;
    layout.Format = BmpPixelFormat(layout.Bits);
    // The bytes at [offset, offset + count) of the file, which must lie in head.
    const auto inHead = [&](std::int64_t offset, std::size_t count) {
        // Each range must lie both within the stream and within the bytes already read, so a
        // palette that lies beyond head is refused.
        if (available < offset + static_cast<std::int64_t>(count) ||
            headSize < static_cast<std::size_t>(offset) + count) {
            FailInvalid("the file is truncated");
        }
        return head + offset;
    };

    // Uncompressed rows only; 32-bit rows may also be described by the standard
    // blue, green, red channel masks.
    std::int64_t paletteOffset = kBmpFileHeaderSize + infoSize;
    // Masks follow the base info header. A larger header already contains them at the same offset,
    // so only a base-sized header moves the palette.
    if (info.biCompression == 3 && layout.Bits == 32) {
        const std::uint8_t* masks = inHead(kBmpFileHeaderSize + kBmpInfoHeaderSize, 12);
        CheckChannelMasks(masks);
        if (infoSize == kBmpInfoHeaderSize) {
            paletteOffset += 12;
        }
    } else if (info.biCompression != 0) {
        FailInvalid("unsupported compression " + std::to_string(info.biCompression));
    }

    const std::int64_t width = info.biWidth;
    // The height is negated in 64 bits, so the smallest 32-bit value does not overflow. A negative
    // height marks rows stored top-down.
    const std::int64_t height = info.biHeight < 0 ? -static_cast<std::int64_t>(info.biHeight)
                                                  : static_cast<std::int64_t>(info.biHeight);
    CheckBmpDimensions(width, height, info);
    layout.Width = static_cast<std::int32_t>(width);
    layout.Height = static_cast<std::int32_t>(height);
    layout.TopDown = info.biHeight < 0;

    if (layout.Bits <= 8) {
        // A colour count of 0 means the full 2^bits. Larger counts are refused, so colors × 4 is
        // at most 1024.
        const std::uint32_t colors = info.biClrUsed == 0 ? (1u << layout.Bits) : info.biClrUsed;
        if (colors > (1u << layout.Bits)) {
            FailInvalid("the colour count " + std::to_string(colors) + " is too large");
        }
        const std::uint8_t* quads = inHead(paletteOffset, colors * 4);
        // The palette is always sized 2^bits, so entries past the count stay black and every index
        // has an entry. Example: 8-bit with 16 colours reads 64 bytes into 256 entries.
        layout.Palette.resize(std::size_t{1} << layout.Bits);
        for (std::uint32_t i = 0; i < colors; ++i) {
            layout.Palette[i] = {quads[4 * i], quads[4 * i + 1], quads[4 * i + 2], 0};
        }
    }

    layout.Stride = BmpStride(width, layout.Bits);
    layout.PixelOffset = file.bfOffBits;
    // The pixels must start after the headers, and Stride × height bytes must be available from
    // that offset.
    if (file.bfOffBits < kBmpFileHeaderSize + infoSize ||
        available < static_cast<std::int64_t>(file.bfOffBits) + layout.Stride * height) {
        FailInvalid(file.bfOffBits < kBmpFileHeaderSize + infoSize
                        ? "the pixel data overlaps the headers"
                        : "the file is truncated");
    }
    return layout;
}

void TBitmap::LoadFromStream(TStream& stream) {
    const std::int64_t start = stream.Position();
    // Positions are taken relative to where the stream stands, so a BMP embedded in a larger
    // stream can be read.
    const std::int64_t available = stream.Size() - start;
    std::uint8_t head[kBmpHeadersMaxSize];
    const std::size_t got =
        available > 0 ? stream.Read(head, std::min<std::int64_t>(available, sizeof head)) : 0;
    TBmpImageLayout layout = ReadBmpHeaders(head, got, available);

    TSharedRef<TBitmapImage> loaded(NewImage(layout.Width, layout.Height, layout.Format));
    if (!layout.Palette.empty()) {
        loaded->Palette = std::move(layout.Palette);
    }
    stream.SetPosition(start + layout.PixelOffset);
    // Bottom-up files match the stored order and are read in one call. Top-down files are read row
    // by row into reversed slots: the file's first row goes to the last stored row.
    if (!layout.TopDown) {
        stream.ReadBuffer(loaded->Bits.data(), loaded->Bits.size());
    } else {
        for (std::int64_t r = layout.Height - 1; r >= 0; --r) {
            stream.ReadBuffer(loaded->Bits.data() + layout.Stride * r,
                              static_cast<std::size_t>(layout.Stride));
        }
    }
    // image_ is replaced only after all rows are read, so an exception before this point leaves
    // the current image as it was.
    image_ = std::move(loaded);
    // This is cleared even for 1-bit files; only SetMonochrome sets it.
    monochrome_ = false;
    Changed();
}

// Copies pixel by pixel through colours, so the canvas converts them to its own format. SetPixel
// drops any that fall outside the canvas.
void TBitmap::Draw(TBitmap& canvas, std::int32_t x, std::int32_t y) const {
    for (std::int32_t row = 0; row < Height(); ++row) {
        for (std::int32_t column = 0; column < Width(); ++column) {
            canvas.SetPixel(x + column, y + row, Pixel(column, row));
        }
    }
}

} // namespace platform
