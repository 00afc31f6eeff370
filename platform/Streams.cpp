/*
 * Implements the streams declared in Streams.h. TStream builds Size and exact-count transfers on
 * the virtual Read, Write and Seek. TMemoryStream keeps its bytes in a vector that may be longer
 * than the logical size size_, so shrinking keeps memory for reuse. TFileStream reads from a
 * regular-file descriptor and throws on every write or resize.
 */
#include "platform/Streams.h"

#include "platform/Exceptions.h"
#include "platform/System.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

std::int64_t TStream::Size() {
    // Size seeks to the end and then back, so the caller's position is unchanged.
    const std::int64_t position = Seek(0, SeekOrigin::Current);
    const std::int64_t size = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Begin);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    // A zero count returns without calling Read; any short transfer throws.
    if (count != 0 && Read(buffer, count) != count) {
        throw EReadError();
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) {
        throw EWriteError();
    }
}

// ---------------------------------------------------------------------------

void TMemoryStream::Grow(std::size_t size) {
    try {
        // Grow never shrinks the vector, so bytes past size_ may stay allocated after SetSize
        // lowers it.
        if (size > data_.size()) {
            if (size > data_.capacity()) {
                // Growth is by at least half the capacity: with capacity 100, Grow(101) reserves
                // 150, keeping repeated small writes amortised.
                data_.reserve(std::max(size, data_.capacity() + data_.capacity() / 2));
            }
            data_.resize(size);
        }
    } catch (const std::bad_alloc&) {
        // Both allocation failures become the same EStreamError message.
        throw EStreamError("Out of memory while expanding memory stream");
    } catch (const std::length_error&) {
        throw EStreamError("Out of memory while expanding memory stream");
    }
}

void TMemoryStream::Reserve(std::size_t capacity) {
    try {
        data_.reserve(capacity);
    } catch (const std::exception&) {
        throw EStreamError("Out of memory while expanding memory stream");
    }
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // Seek may leave position_ past size_, and reading from there yields 0 bytes.
    if (position_ >= size_) {
        return 0;
    }
    const std::size_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    const std::size_t end = position_ + count;
    // A write that reaches past size_, including one after a seek beyond the end, grows the vector
    // and moves size_ to end.
    if (end > size_) {
        Grow(end);
        size_ = end;
    }
    std::memcpy(data_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) {
        base = static_cast<std::int64_t>(position_);
    } else if (origin == SeekOrigin::End) {
        base = static_cast<std::int64_t>(size_);
    }
    const std::int64_t target = base + offset;
    // Negative targets clamp to 0, but targets past the end are kept: with size 10, Seek(-15, End)
    // gives 0 and Seek(5, End) gives 15.
    position_ = target < 0 ? 0 : static_cast<std::size_t>(target);
    return static_cast<std::int64_t>(position_);
}

void TMemoryStream::SetSize(std::int64_t size) {
    const std::size_t n = size < 0 ? 0 : static_cast<std::size_t>(size);
    Grow(n);
    size_ = n;
    // A shrink pulls the position back to the new end.
    if (position_ > size_) {
        position_ = size_;
    }
}

// ---------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& path, FileMode /*mode*/)
    : fd_(OpenRegularFile(path,
                          [&path](const std::string& reason) { throw EFOpenError(path, reason); })
              .Fd),
      path_(path) {}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    // A read failure throws EFOpenError with the system's error text.
    return ReadFully(fd_.Get(), buffer, count,
                     [this](int error) { throw EFOpenError(path_, SystemErrorText(error)); });
}

std::size_t TFileStream::Write(const void* /*buffer*/, std::size_t /*count*/) {
    throw EWriteError();
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const std::int64_t result = SeekFile(fd_.Get(), offset, whence);
    if (result < 0) {
        throw EStreamError("Stream seek error");
    }
    return result;
}

void TFileStream::SetSize(std::int64_t /*size*/) {
    throw EWriteError();
}

} // namespace platform
