#include "platform/System.h"

#include "platform/WindowsApi.h"

#include <cstdio>
#include <cstdlib>
#include <io.h>

namespace platform {

const char* ProgramName() {
    static const std::string name = [] {
        char path[MAX_PATH] = {};
        const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string full(path, length);
        const std::size_t slash = full.find_last_of("\\/");
        std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
        if (base.size() > 4 && _stricmp(base.c_str() + base.size() - 4, ".exe") == 0) {
            base.resize(base.size() - 4);
        }
        return base;
    }();
    return name.c_str();
}

int UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        int count = 0;
        for (; process != 0; process &= process - 1) {
            ++count;
        }
        return count;
    }
    return 1;
}

void RaiseOpenFileLimit() {
    // The C runtime's descriptors: 512 by default, 8,192 at most.
    _setmaxstdio(8192);
}

std::optional<std::size_t> OpenFileLimit() {
    return static_cast<std::size_t>(_getmaxstdio());
}

void IgnoreBrokenPipes() {
    // Windows has no SIGPIPE: a write to a closed pipe fails with EPIPE.
}

void KeepFreedMemory() {
    // The Windows heap keeps freed blocks of this size for reuse already.
}

void AdviseLargePages(void* /*start*/, std::size_t /*size*/) {
    // Large pages need a privilege a user rarely has: no hint is given.
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void SetEnvironment(const char* name, const char* value) {
    _putenv_s(name, value);
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

const void* MapFile(int /*fd*/, std::size_t /*size*/) {
    // The bytes are read instead: a mapping would keep the file from being
    // replaced while it lives, which a reader must not do on Windows.
    return nullptr;
}

void UnmapFile(const void* /*view*/, std::size_t /*size*/) {}

std::int64_t SeekFile(int fd, std::int64_t offset, int whence) {
    return _lseeki64(fd, offset, whence);
}

int TruncateFile(int fd, std::int64_t size) {
    return _chsize_s(fd, size);
}

} // namespace platform
