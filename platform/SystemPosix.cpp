/*
 * Answers System.h's questions with direct POSIX and glibc calls. Where a call can fail, the
 * function either returns a fallback (1 core, no limit, nullptr, -1, errno) or ignores the
 * failure.
 */
#include "platform/System.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

const char* ProgramName() {
    return program_invocation_short_name;
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // The max keeps the promise of at least 1 even if the affinity set comes back empty.
        return std::max(1, CPU_COUNT(&set));
    }
    return 1;
}

void RaiseOpenFileLimit() {
    rlimit files{};
    // Only the soft limit is raised, and only up to the hard limit; raising the hard limit would
    // need privilege.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

std::optional<std::size_t> OpenFileLimit() {
    rlimit files{};
    // An unlimited soft limit is reported as no value rather than as a huge number, and a failed
    // getrlimit also yields no value.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        return static_cast<std::size_t>(files.rlim_cur);
    }
    return std::nullopt;
}

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

// Blocks under 32 << 20 = 32 MiB come from the heap instead of their own mappings. The heap top is
// trimmed only once 256 MiB are free at it, so freed memory stays in the process for reuse.
void KeepFreedMemory() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void AdviseLargePages(void* start, std::size_t size) {
    ::madvise(start, size, MADV_HUGEPAGE);
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void SetEnvironment(const char* name, const char* value) {
    ::setenv(name, value, 1);
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

const void* MapFile(int fd, std::size_t size) {
    // MAP_POPULATE reads every page in at once. PROT_READ with MAP_PRIVATE gives a view through
    // which nothing can be written back to the file.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void UnmapFile(const void* view, std::size_t size) {
    ::munmap(const_cast<void*>(view), size);
}

std::int64_t SeekFile(int fd, std::int64_t offset, int whence) {
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

int TruncateFile(int fd, std::int64_t size) {
    // ftruncate reports failure through errno, which is returned here so that callers get either 0
    // or the error code.
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

} // namespace platform
