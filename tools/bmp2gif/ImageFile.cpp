/*
 * Decodes BMP and binary PPM (P6) pictures, either from bytes in memory into a platform bitmap or
 * from a file held in memory. ReadImage picks the format by the first two bytes. PPM headers go
 * through TPpmHeaderReader and ReadPpmHeader, then ReadPpm copies the rows. BMP bytes are handed
 * to TBitmap::LoadFromStream through TByteReader. TImageFile checks the headers from at most the
 * first 64 KiB against the whole file size, then maps or reads exactly the bytes they declare; for
 * true-colour pictures it describes the rows in place, and ToBitmap parses the held bytes again.
 */
#include "tools/bmp2gif/ImageFile.h"

#include "platform/Descriptor.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Streams.h"
#include "platform/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tools {

namespace {

// Every PPM fault throws EInvalidGraphic with the same prefix, so messages stay one line.
[[noreturn]] void FailPpm(const std::string& reason) {
    throw platform::EInvalidGraphic("PPM image is not valid: " + reason);
}

// The header fields of a binary PPM: whitespace-separated decimal numbers, with
// comments from '#' to the end of a line.
class TPpmHeaderReader {
public:
    TPpmHeaderReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Skips whitespace and comments, then reads decimal digits; for "  640 480" two calls give 640
    // and 480.
    std::int64_t Number() {
        SkipSpaceAndComments();
        if (position_ >= size_) {
            FailPpm("the header is truncated");
        }
        if (data_[position_] < '0' || data_[position_] > '9') {
            FailPpm("the header holds a non-number");
        }
        std::int64_t value = 0;
        while (position_ < size_ && data_[position_] >= '0' && data_[position_] <= '9') {
            value = value * 10 + (data_[position_] - '0');
            // Failing once the value passes 1e9 keeps every header number, and products such as
            // width * 3 * height, far inside int64.
            if (value > 1'000'000'000) {
                FailPpm("a header number is too large");
            }
            ++position_;
        }
        return value;
    }

    // The single whitespace byte that ends the header.
    std::size_t PixelOffset() {
        // The position sits just after maxval's last digit, and exactly one whitespace byte must
        // follow; for "P6 2 1 255\n" it is 10 and pixels start at 11. A '#' there fails, since
        // pixel data may begin with any byte.
        if (position_ >= size_ || !IsSpace(data_[position_])) {
            FailPpm("the header does not end in whitespace");
        }
        return position_ + 1;
    }

    // Unchecked; Number compares the position with size_, so a skip past the end shows up as a
    // truncated header.
    void Skip(std::size_t count) { position_ += count; }

private:
    static bool IsSpace(std::uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    void SkipSpaceAndComments() {
        while (position_ < size_) {
            if (IsSpace(data_[position_])) {
                ++position_;
            } else if (data_[position_] == '#') {
                // Stops at the newline, which the outer loop then consumes as whitespace.
                while (position_ < size_ && data_[position_] != '\n') {
                    ++position_;
                }
            } else {
                break;
            }
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// PixelOffset is the byte index of the first pixel in the file.
struct TPpmLayout {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::size_t PixelOffset = 0;
};

// Reads and checks the header of a PPM file of available bytes, of which head
// holds the first headSize. The file must hold every row the header declares.
TPpmLayout ReadPpmHeader(const std::uint8_t* head, std::size_t headSize, std::int64_t available) {
    TPpmHeaderReader header(head, headSize);
    // Callers dispatch on "P6" before calling, so the magic is not checked again.
    header.Skip(2); // "P6"
    const std::int64_t width = header.Number();
    const std::int64_t height = header.Number();
    const std::int64_t maxval = header.Number();
    // Width and height are at most 1e9 each here, so width * height cannot overflow before the
    // 2^28 pixel limit is applied.
    if (width <= 0 || height <= 0 || width > platform::kMaxBitmapSide ||
        height > platform::kMaxBitmapSide || width * height > (std::int64_t{1} << 28)) {
        FailPpm("unsupported dimensions " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (maxval != 255) {
        FailPpm("unsupported maximum value " + std::to_string(maxval));
    }
    const std::size_t offset = header.PixelOffset();
    // Signed subtraction makes an offset past the available bytes negative, so it fails. A 2 x 1
    // picture with an 11-byte header needs at least 17 bytes; extra trailing bytes are accepted.
    if (available - static_cast<std::int64_t>(offset) < width * 3 * height) {
        FailPpm("the file is truncated");
    }
    return {width, height, offset};
}

std::unique_ptr<platform::TBitmap> ReadPpm(const std::uint8_t* data, std::size_t size) {
    // The whole buffer serves as both head and available size, so every declared row lies inside
    // data.
    const TPpmLayout layout = ReadPpmHeader(data, size, static_cast<std::int64_t>(size));
    const std::int64_t width = layout.Width;
    const std::int64_t height = layout.Height;
    const std::size_t offset = layout.PixelOffset;
    const std::int64_t rowBytes = width * 3;
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetPixelFormat(platform::TPixelFormat::pf24bit);
    bitmap->SetSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    const std::uint8_t* source = data + offset;
    // PPM rows are unpadded and stored top first, so source advances by exactly width * 3 per scan
    // line.
    for (std::int32_t y = 0; y < bitmap->Height(); ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        for (std::int64_t x = 0; x < width; ++x) {
            // Each pixel's three bytes are reversed: PPM red, green, blue become blue, green, red
            // in the scan line.
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
        source += rowBytes;
    }
    return bitmap;
}

// A stream over bytes the caller keeps.
class TByteReader : public platform::TStream {
public:
    TByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Returns fewer bytes at the end and 0 once the position is at or past size_, which Seek
    // allows.
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = position_ < size_ ? std::min(count, size_ - position_) : 0;
        if (n > 0) {
            std::memcpy(buffer, data_ + position_, n);
        }
        position_ += n;
        return n;
    }
    std::size_t Write(const void* /*buffer*/, std::size_t /*count*/) override { return 0; }
    // Anything other than Begin or Current counts from the end; a negative target clamps to 0.
    std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
        const std::int64_t base = origin == platform::SeekOrigin::Begin ? 0
                                  : origin == platform::SeekOrigin::Current
                                      ? std::int64_t(position_)
                                      : std::int64_t(size_);
        const std::int64_t target = base + offset;
        position_ = target < 0 ? 0 : static_cast<std::size_t>(target);
        return static_cast<std::int64_t>(position_);
    }
    // The stream is read-only: Write reports 0 bytes and resizing throws.
    void SetSize(std::int64_t /*size*/) override { throw platform::EWriteError(); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace

std::unique_ptr<platform::TBitmap> ReadImage(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'P' && data[1] == '6') {
        return ReadPpm(data, size);
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        TByteReader stream(data, size);
        auto bitmap = std::make_unique<platform::TBitmap>();
        // BMP checks are left to LoadFromStream; the stream only borrows data for this call.
        bitmap->LoadFromStream(stream);
        return bitmap;
    }
    throw platform::EInvalidGraphic("not a BMP or binary PPM image");
}

namespace {

// Headers are read from at most this many leading bytes of a file.
constexpr std::size_t kHeadBytes = std::size_t{64} << 10;

} // namespace

// The file opens, the head is read, headers are checked against the full size, the declared bytes
// are mapped or read, and only then can the row pointer be set.
TImageFile::TImageFile(const std::string& path) {
    // Each failure names the file and the system's reason, as a stream's does.
    const platform::TReadableFile file = platform::OpenRegularFile(
        path, [&path](const std::string& reason) { throw platform::EFOpenError(path, reason); });
    const platform::TDescriptor& fd = file.Fd;
    const std::int64_t fileSize = file.Size;
    const auto readFrom = [&fd, &path](std::uint8_t* buffer, std::size_t count) {
        return platform::ReadFully(fd.Get(), buffer, count, [&path](int error) {
            throw platform::EFOpenError(path, platform::SystemErrorText(error));
        });
    };

    // A header longer than 64 KiB looks truncated, since only the head is parsed.
    const std::size_t headSize = static_cast<std::size_t>(
        std::min<std::int64_t>(fileSize, static_cast<std::int64_t>(kHeadBytes)));
    std::vector<std::uint8_t> head(headSize);
    // A short read leaves got below headSize, and only those bytes are parsed.
    const std::size_t got = readFrom(head.data(), headSize);

    std::int64_t needed = 0;
    std::ptrdiff_t firstRowOffset = 0; // of the row read first, once the bytes are there
    if (got >= 2 && head[0] == 'P' && head[1] == '6') {
        // fileSize, not got, is the available count, so the pixel check covers the whole file.
        const TPpmLayout ppm = ReadPpmHeader(head.data(), got, fileSize);
        const std::int64_t rowBytes = ppm.Width * 3;
        // For a 2 x 1 picture with an 11-byte header: 11 + 6 * 1 = 17 bytes.
        needed = static_cast<std::int64_t>(ppm.PixelOffset) + rowBytes * ppm.Height;
        trueColor_ = true;
        rows_.Width = static_cast<std::int32_t>(ppm.Width);
        rows_.Height = static_cast<std::int32_t>(ppm.Height);
        rows_.BytesPerPixel = 3;
        rows_.Order = gif::TChannelOrder::RedGreenBlue;
        // Rows are stored top row first; the bottom one is read first.
        rows_.Stride = -static_cast<std::ptrdiff_t>(rowBytes);
        // Points at the last stored row: a 2 x 3 picture with an 11-byte header gives 11 + 6 * 2 =
        // 23, and the negative stride walks up to the top row.
        firstRowOffset = static_cast<std::ptrdiff_t>(ppm.PixelOffset) + rowBytes * (ppm.Height - 1);
    } else if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
        const platform::TBmpImageLayout bmp = platform::ReadBmpHeaders(head.data(), got, fileSize);
        needed = static_cast<std::int64_t>(bmp.PixelOffset) + bmp.Stride * bmp.Height;
        // Indexed BMPs leave trueColor_ false and rows_ unset; only ToBitmap serves them.
        if (bmp.Bits >= 24) {
            trueColor_ = true;
            rows_.Width = bmp.Width;
            rows_.Height = bmp.Height;
            rows_.BytesPerPixel = bmp.Bits / 8;
            rows_.Order = gif::TChannelOrder::BlueGreenRed;
            // Bottom-up files store the bottom row first, so the stride is positive from the pixel
            // offset; top-down files start at the last stored row and step backwards.
            rows_.Stride = static_cast<std::ptrdiff_t>(bmp.TopDown ? -bmp.Stride : bmp.Stride);
            firstRowOffset = static_cast<std::ptrdiff_t>(bmp.PixelOffset) +
                             (bmp.TopDown ? bmp.Stride * (bmp.Height - 1) : 0);
        }
    } else {
        throw platform::EInvalidGraphic("not a BMP or binary PPM image");
    }

    // Only the bytes the headers declare, which the checks above found present.
    size_ = static_cast<std::size_t>(needed);
    if (const void* mapped = platform::MapFile(fd.Get(), size_)) {
        data_ = static_cast<const std::uint8_t*>(mapped);
    } else {
        // Left uninitialised; the full read overwrites every byte or the constructor throws.
        read_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
        // No mapping: the bytes are read, from the start again.
        if (platform::SeekFile(fd.Get(), 0, SEEK_SET) != 0 ||
            readFrom(read_.get(), size_) != size_) {
            // A failed seek, or fewer than size_ bytes read, ends here.
            throw platform::EInvalidGraphic("the file is truncated");
        }
        data_ = read_.get();
    }
    if (trueColor_) {
        // Set last, once data_ is final, because the rows point into it.
        rows_.FirstStoredRow = data_ + firstRowOffset;
    }
}

TImageFile::~TImageFile() {
    // read_ marks the fallback copy, which its unique_ptr frees; only mapped bytes are unmapped.
    if (data_ != nullptr && !read_) {
        platform::UnmapFile(data_, size_);
    }
}

std::unique_ptr<platform::TBitmap> TImageFile::ToBitmap() const {
    // size_ holds only the declared bytes, so trailing bytes in the file are never parsed.
    return ReadImage(data_, size_);
}

std::unique_ptr<platform::TBitmap> ReadImageFile(const std::string& path) {
    // The temporary keeps the bytes alive until the bitmap copy is made.
    return TImageFile(path).ToBitmap();
}

} // namespace tools
