// What the programs ask of the operating system beyond files: the same
// questions on every system, answered by the face of the platform layer the
// build has (SystemPosix.cpp, SystemWin32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform {

// The program's own name, as messages begin with it.
const char* ProgramName();

// How many processors this process may run on (at least 1).
int UsableCores();

// Raises the limit of files the process may keep open to the most allowed.
void RaiseOpenFileLimit();
// The limit of files the process may keep open; none when there is no limit.
std::optional<std::size_t> OpenFileLimit();

// A closed standard output or error must not end the process.
void IgnoreBrokenPipes();
// Keeps freed blocks of up to tens of megabytes in the process for reuse
// instead of handing them back to the system at once.
void KeepFreedMemory();
// Asks for large pages for the block at `start` (page-aligned): a hint.
void AdviseLargePages(void* start, std::size_t size);

// Whether standard error is a terminal a user watches.
bool StandardErrorIsTerminal();

// Sets an environment variable of this process.
void SetEnvironment(const char* name, const char* value);

// `time` on the local clock.
std::tm LocalTime(std::time_t time);

// A read-only view of the first `size` bytes of the open file `fd`, or
// nullptr when the system cannot map it; unmapped by UnmapFile.
const void* MapFile(int fd, std::size_t size);
void UnmapFile(const void* view, std::size_t size);

// Moves the read position of `fd` (whence as lseek's); -1 with errno.
std::int64_t SeekFile(int fd, std::int64_t offset, int whence);
// Cuts or extends the file `fd` to `size` bytes; 0 or errno.
int TruncateFile(int fd, std::int64_t size);

} // namespace platform
