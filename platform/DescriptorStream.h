// The writing of a file of a unit, shared by every system's atomic file set:
// a buffered stream over a descriptor whose failures name the target, the
// steps that the tests' seams see, and the one-file set (WriteFileAtomically).
#pragma once

#include "platform/Streams.h"
#include "platform/WriteSeams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Throws EFCreateError "Cannot create file <path>: <the system's text for error>".
[[noreturn]] void FailCreate(const std::string& path, int error);

// Tells the seams in force, if any, that `step` is done.
void AtStep(seams::TStep step, const std::string& path);

// Writes through a file descriptor with a buffer, so that many small writes
// cost few system calls. Every failure names the target.
class TDescriptorStream : public TStream {
public:
    TDescriptorStream(int fd, std::string target);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    void Flush();

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    void WriteOut(const std::uint8_t* bytes, std::size_t count);
    [[noreturn]] void Fail(int error) const { FailCreate(target_, error); }

    int fd_;
    std::string target_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace platform
