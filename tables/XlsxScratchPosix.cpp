#include "platform/Descriptor.h"
#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Streams.h"
#include "tables/XlsxScratch.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace tables {

// The workbook is assembled in a memory file that has no name on any file
// system: libxlsxwriter writes only to a file name, and /proc/self/fd/N names
// the open memory file without it appearing anywhere else. The file goes with
// its descriptor on every path.
struct TWorkbookFile::TState {
    platform::TDescriptor Fd;
    std::string Path;
};

TWorkbookFile::TWorkbookFile() : state_(std::make_unique<TState>()) {
    state_->Fd.Reset(memfd_create("workbook.xlsx", MFD_CLOEXEC));
    if (!state_->Fd.IsOpen()) {
        FailWorkbook(platform::SystemErrorText(errno));
    }
    state_->Path = "/proc/self/fd/" + std::to_string(state_->Fd.Get());
}

TWorkbookFile::~TWorkbookFile() = default;

const std::string& TWorkbookFile::Path() const {
    return state_->Path;
}

void TWorkbookFile::CopyTo(platform::TStream& stream) const {
    const int fd = state_->Fd.Get();
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        FailWorkbook(platform::SystemErrorText(errno));
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::size_t count =
            platform::ReadFully(fd, buffer.data(), buffer.size(),
                                [](int error) { FailWorkbook(platform::SystemErrorText(error)); });
        if (count == 0) {
            break;
        }
        stream.WriteBuffer(buffer.data(), count);
    }
}

namespace {

// libxlsxwriter keeps the rows of a constant memory sheet, and each part of
// the package while workbook_close assembles it, in temporary files that it
// asks lxw_tmpfile() for, and it checks none of its writes to them: with
// their file system full, rows and whole parts went missing and the workbook
// still came out as if whole. The library calls lxw_tmpfile() through its
// table of dynamic symbols, so the definition at the end of this file, in the
// program, is the one it gets. While a workbook is written on a thread, each
// file asked for there is an unnamed file of that workbook's scratch, read
// and written through functions that keep the first failure; the workbook
// fails with it. WriteSheet also makes sure the rows' file is one of these,
// so that a library that made its files some other way is refused, not
// trusted.
class TScratchFiles {
public:
    // In the folder of `beside`, or in memory when it is empty.
    explicit TScratchFiles(const std::string& beside)
        : memory_(beside.empty()), folder_(platform::FolderOf(beside)), previous_(current_) {
        if (folder_.empty()) {
            folder_ = "./";
        }
        current_ = this;
    }
    ~TScratchFiles() { current_ = previous_; }
    TScratchFiles(const TScratchFiles&) = delete;
    TScratchFiles& operator=(const TScratchFiles&) = delete;

    // The scratch of the workbook this thread writes, or nullptr.
    static TScratchFiles* Current() { return current_; }

    // A new empty file open for reading and writing, or nullptr with the
    // failure kept.
    std::FILE* Make() {
        platform::TDescriptor fd(Create());
        if (!fd.IsOpen()) {
            Failed(errno);
            return nullptr;
        }
        auto file = std::make_unique<TFile>(TFile{fd.Get(), this, nullptr});
        std::FILE* stream = ::fopencookie(file.get(), "w+", {Read, Write, Seek, Close});
        if (stream == nullptr) {
            Failed(errno);
            return nullptr;
        }
        fd.Release();
        file->Stream = stream;
        open_.insert(stream);
        static_cast<void>(file.release()); // the stream's now: Close frees it
        std::setvbuf(stream, nullptr, _IOFBF, kBufferSize);
        return stream;
    }

    bool Owns(std::FILE* stream) const { return open_.count(stream) != 0; }

    // Throws the first failure of a scratch file, if there was one.
    void ThrowIfFailed() const {
        if (!error_.empty()) {
            FailWorkbook(error_);
        }
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    struct TFile {
        int Fd;
        TScratchFiles* Owner;
        std::FILE* Stream;
    };

    // An unnamed file in the folder, or in memory.
    int Create() const { return platform::CreateScratchFile(folder_, memory_).Release(); }

    void Failed(int error) {
        if (error_.empty()) {
            error_ = "a scratch file " + (memory_ ? std::string("in memory") : "in " + folder_) +
                     ": " + platform::SystemErrorText(error);
        }
    }

    // The functions of the files' streams. None throws: they run inside the
    // library's C code. A write takes all of its data or fails.
    static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
        auto* file = static_cast<TFile*>(cookie);
        for (;;) {
            const ssize_t n = ::read(file->Fd, buffer, size);
            if (n >= 0) {
                return n;
            }
            if (errno != EINTR) {
                file->Owner->Failed(errno);
                return -1;
            }
        }
    }

    static ssize_t Write(void* cookie, const char* buffer, std::size_t size) {
        auto* file = static_cast<TFile*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(file->Fd, buffer + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                file->Owner->Failed(n < 0 ? errno : EIO);
                return 0; // the stream marks itself failed
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto* file = static_cast<TFile*>(cookie);
        const off_t position = ::lseek(file->Fd, static_cast<off_t>(*offset), whence);
        if (position < 0) {
            file->Owner->Failed(errno);
            return -1;
        }
        *offset = position;
        return 0;
    }

    static int Close(void* cookie) {
        const std::unique_ptr<TFile> file(static_cast<TFile*>(cookie));
        file->Owner->open_.erase(file->Stream);
        if (::close(file->Fd) != 0) {
            file->Owner->Failed(errno);
            return -1;
        }
        return 0;
    }

    static inline thread_local TScratchFiles* current_ = nullptr;
    bool memory_;
    std::string folder_; // ending in '/'

    TScratchFiles* previous_;
    std::set<std::FILE*> open_;
    std::string error_;
};

} // namespace

struct TScratch::TState {
    explicit TState(const std::string& beside) : Files(beside) {}
    TScratchFiles Files;
};

TScratch::TScratch(const std::string& beside) : state_(std::make_unique<TState>(beside)) {}

TScratch::~TScratch() = default;

void TScratch::ThrowIfFailed() const {
    state_->Files.ThrowIfFailed();
}

bool TScratch::Owns(std::FILE* stream) const {
    return state_->Files.Owns(stream);
}

} // namespace tables

// The library's maker of temporary files (see TScratch): a file of the
// workbook this thread writes. Outside WriteXlsx the library gets none, so
// that no file of it goes unchecked.
extern "C" FILE* lxw_tmpfile(char* /*tmpdir*/) {
    tables::TScratchFiles* scratch = tables::TScratchFiles::Current();
    if (scratch == nullptr) {
        errno = EPERM;
        return nullptr;
    }
    return scratch->Make();
}
