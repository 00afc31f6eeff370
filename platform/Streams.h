// Byte streams: the abstract stream, a growable memory stream and a file
// stream for reading. Files are written through TAtomicFileSet
// (AtomicFileSet.h), which keeps earlier files intact.
#pragma once

#include "platform/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class SeekOrigin { Begin, Current, End };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Transfer up to count bytes; return how many were transferred.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
    std::int64_t Size();

    // Transfer exactly count bytes or fail with EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteByte(std::uint8_t value) { WriteBuffer(&value, 1); }
};

// A stream in memory. Growth keeps capacity, so a stream that is emptied with
// SetSize(0) and refilled reuses its memory. Running out of memory while
// growing fails with EStreamError "Out of memory while expanding memory stream".
class TMemoryStream : public TStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    std::uint8_t* Memory() { return data_.data(); }
    const std::uint8_t* Memory() const { return data_.data(); }
    std::size_t ByteSize() const { return size_; }
    void Clear() { SetSize(0); }
    void Reserve(std::size_t capacity);

private:
    void Grow(std::size_t size);
    std::vector<std::uint8_t> data_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

enum class FileMode { OpenRead };

// A file opened for reading; closed by the destructor on every path. Fails
// with EFOpenError "Cannot open file <path>: <reason>", and refuses anything
// but a regular file ("not a regular file") without waiting for a writer on
// a FIFO. Writing to it fails with EWriteError.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& path, FileMode mode);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

private:
    TDescriptor fd_;
    std::string path_;
};

} // namespace platform
