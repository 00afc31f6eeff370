// One owner of a file descriptor, the one way a file is opened for reading,
// and the read loop every reader of a descriptor shares.
#pragma once

#include "platform/Messages.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <utility>

namespace platform {

// Closes a file descriptor on every path.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : fd_(fd) {}
    TDescriptor(TDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() { Reset(); }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Hands the descriptor over to the caller, who closes it.
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // Closes now and returns close()'s result, which the destructor drops.
    int Close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_ = -1;
};

// A regular file open for reading, and its size when it was opened.
struct TReadableFile {
    TDescriptor Fd;
    std::int64_t Size = 0;
};

// Opens `path` for reading when it is a regular file. A FIFO without a writer
// is refused at once instead of stalling the open, and no terminal becomes the
// controlling one. False with the system's text for the error, or "not a
// regular file", in `reason`.
bool OpenRegular(const std::string& path, TReadableFile& file, std::string& reason);

// OpenRegular that calls fail(reason), which throws, on a failure.
template <class TFail> TReadableFile OpenRegularFile(const std::string& path, const TFail& fail) {
    TReadableFile file;
    if (std::string reason; !OpenRegular(path, file, reason)) {
        fail(reason);
    }
    return file;
}

// At most what one read() takes: Windows' read counts in an unsigned int.
constexpr std::size_t ReadSize(std::size_t count) {
    constexpr std::size_t kMost = std::size_t{1} << 30;
    return count < kMost ? count : kMost;
}

// Reads until `count` bytes are in or the file ends, retrying interrupted
// reads; a failing read calls fail(errno), which throws.
template <class TFail>
std::size_t ReadFully(int fd, void* buffer, std::size_t count, const TFail& fail) {
    std::size_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (done < count) {
        const auto n = ::read(fd, bytes + done, ReadSize(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace platform
