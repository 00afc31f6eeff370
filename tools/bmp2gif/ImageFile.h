// Reading the pictures bmp2gif accepts: BMP files (1, 4, 8, 24 or 32 bits per
// pixel, uncompressed, rows bottom-up or top-down) and binary PPM files (P6,
// maxval 255).
#pragma once

#include "gif/PixelRows.h"
#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tools {

// Anything else fails with EInvalidGraphic, its message one line naming the fault.
std::unique_ptr<platform::TBitmap> ReadImage(const std::uint8_t* data, std::size_t size);

// A picture file opened for conversion. A file that cannot be opened or read
// fails with EFOpenError "Cannot open file <path>: <the system's reason>".
// Only a regular file is opened (a FIFO, device or folder fails at once, the
// reason "not a regular file"); its headers are read and checked first, then
// only the bytes they declare are mapped, and a file shorter than that is
// refused. True-colour pictures are then read where they lie in the mapping.
class TImageFile {
public:
    explicit TImageFile(const std::string& path);
    ~TImageFile();
    TImageFile(const TImageFile&) = delete;
    TImageFile& operator=(const TImageFile&) = delete;

    // The rows of a true-colour picture (24- or 32-bit BMP, PPM) in the file;
    // null for an indexed BMP. Valid while the file object lives.
    const gif::TPixelRows* TrueColorRows() const { return trueColor_ ? &rows_ : nullptr; }
    // The picture as a bitmap (a copy of the pixels).
    std::unique_ptr<platform::TBitmap> ToBitmap() const;

private:
    const std::uint8_t* data_ = nullptr; // the mapped bytes
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> read_; // the bytes, when they could not be mapped
    bool trueColor_ = false;
    gif::TPixelRows rows_;
};

// The picture of the file at path as a bitmap: TImageFile(path).ToBitmap().
std::unique_ptr<platform::TBitmap> ReadImageFile(const std::string& path);

} // namespace tools
