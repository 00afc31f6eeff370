/*
 * Buffers writes to a descriptor and routes every failure through FailCreate, so each error names
 * the target. Write gathers small pieces in buffer_, while Read, Seek and SetSize flush it first,
 * so pending bytes reach the file at the position they were written for. WriteOut is the only path
 * to write(), and it consults the installed test seams before each call.
 */
#include "platform/DescriptorStream.h"

#include "platform/AtomicFileSet.h"
#include "platform/Descriptor.h"
#include "platform/Exceptions.h"
#include "platform/System.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace platform {

void FailCreate(const std::string& path, int error) {
    throw EFCreateError(path, SystemErrorText(error));
}

void AtStep(seams::TStep step, const std::string& path) {
    if (seams::TWriteSeams* hooks = seams::Installed()) {
        hooks->AtStep(step, path);
    }
}

void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write,
                         TDurability durability) {
    TAtomicFileSet set;
    set.Add(path, write);
    set.Commit(durability);
}

TDescriptorStream::TDescriptorStream(int fd, std::string target)
    : fd_(fd), target_(std::move(target)) {
    // Write keeps buffer_ at or below kBufferSize, so with this reserve, inserts never reallocate.
    buffer_.reserve(kBufferSize);
}

std::size_t TDescriptorStream::Read(void* buffer, std::size_t count) {
    Flush();
    return ReadFully(fd_, buffer, count, [this](int error) { Fail(error); });
}

std::size_t TDescriptorStream::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // With 60 KiB buffered, an 8 KiB write flushes first and then buffers; a piece of 64 KiB or
    // more goes straight out once the buffer is flushed.
    if (buffer_.size() + count > kBufferSize) {
        Flush();
    }
    if (count >= kBufferSize) {
        WriteOut(bytes, count);
    } else {
        buffer_.insert(buffer_.end(), bytes, bytes + count);
    }
    return count;
}

std::int64_t TDescriptorStream::Seek(std::int64_t offset, SeekOrigin origin) {
    Flush();
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const std::int64_t result = SeekFile(fd_, offset, whence);
    if (result < 0) {
        Fail(errno);
    }
    return result;
}

void TDescriptorStream::SetSize(std::int64_t size) {
    Flush();
    if (const int error = TruncateFile(fd_, size); error != 0) {
        Fail(error);
    }
}

void TDescriptorStream::Flush() {
    if (!buffer_.empty()) {
        WriteOut(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void TDescriptorStream::WriteOut(const std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (seams::TWriteSeams* hooks = seams::Installed()) {
            int error = 0;
            // A seam may make this write fail with an errno it chooses, before any byte of this
            // call is written.
            if (hooks->FailWrite(error)) {
                Fail(error);
            }
        }
        const auto n = ::write(fd_, bytes + done, ReadSize(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            Fail(errno);
        }
        // A write that takes nothing would loop forever, so it counts as an I/O error.
        if (n == 0) {
            Fail(EIO);
        }
        done += static_cast<std::size_t>(n);
    }
}

namespace seams {
namespace {
// Release on install and acquire on load let a thread that sees the pointer also see the seams
// object as it was built before Install.
std::atomic<TWriteSeams*> installed{nullptr};
} // namespace

TWriteSeams* Installed() {
    return installed.load(std::memory_order_acquire);
}
void Install(TWriteSeams* seams) {
    installed.store(seams, std::memory_order_release);
}

} // namespace seams

} // namespace platform
