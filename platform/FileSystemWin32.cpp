/*
 * Converts between UTF-8 and the UTF-16 that the wide Win32 calls take, and turns Windows error
 * codes into errno values and message text. On top of those helpers it opens regular files for
 * reading, reports a file's volume and index identity and its kind (with or without following
 * links), lists folders and makes scratch files that the system deletes on close. TFolderReader
 * keeps its search handle, folder prefix and current name in TState, and KindOf resolves names
 * relative to that prefix.
 */
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"
#include "platform/Wide.h"

#include "platform/WindowsApi.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <share.h>
#include <sys/stat.h>

namespace platform {

// Works in two passes: the first call, with a null buffer, returns the number of wide characters
// needed, and the second fills a string of exactly that size. Empty input returns at once, so the
// size query never sees a zero length.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    return wide;
}

// Uses the same two-pass sizing, but in bytes: L"é" is one wide character and gives a length of 2.
std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          length, nullptr, nullptr);
    return utf8;
}

// FormatMessageW allocates the text itself, and LocalFree releases it. Trailing newlines, carriage
// returns, periods and spaces are stripped, so "Access is denied.\r\n" becomes "Access is denied".
// When the system has no text, the result is "error " plus the code.
std::string WindowsErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : Utf8(message);
}

// Several Windows codes fold onto one errno value, and any code not listed becomes EIO. This lets
// callers compare against the standard errno constants.
int ErrnoOf(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

namespace {

// The order of the tests decides the result. The reparse bit is tested first, so a linked folder
// reports Link rather than Folder, and the directory bit wins over the device bit.
TFileKind KindOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return TFileKind::Link;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return TFileKind::Folder;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return TFileKind::Device;
    }
    return TFileKind::Regular;
}

// The kind of the file a path names, links followed: what opening it finds.
int KindFollowed(const std::wstring& path, TFileKind& kind) {
    // Access 0 opens the file for metadata queries only. FILE_FLAG_BACKUP_SEMANTICS is needed to
    // open a folder at all. Without FILE_FLAG_OPEN_REPARSE_POINT, the open follows links to their
    // target.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ErrnoOf(::GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = ::GetFileInformationByHandle(handle, &info);
    // GetFileType tells disk files apart from pipes and character devices, which the attributes
    // alone do not.
    const DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    if (known == 0) {
        return EIO;
    }
    // The reparse bit is masked out, so a file reached by following a link is never reported as
    // Link.
    kind = type == FILE_TYPE_DISK
               ? KindOfAttributes(info.dwFileAttributes & ~FILE_ATTRIBUTE_REPARSE_POINT)
           : type == FILE_TYPE_PIPE ? TFileKind::Fifo
                                    : TFileKind::Device;
    return 0;
}

} // namespace

// _O_NOINHERIT keeps the descriptor out of child processes, and _SH_DENYNO lets other processes go
// on reading and writing the file. Kind and size come from the open descriptor, so both describe
// the file that will be read.
bool OpenRegular(const std::string& path, TReadableFile& file, std::string& reason) {
    // Binary: the text mode would turn CR LF into LF and stop at a Ctrl+Z.
    int fd = -1;
    const errno_t opened =
        _wsopen_s(&fd, Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    file.Fd.Reset(opened == 0 ? fd : -1);
    struct _stat64 info {};
    if (!file.Fd.IsOpen() || _fstat64(file.Fd.Get(), &info) != 0) {
        // The open's own error code is used when the open failed; otherwise the failure came from
        // _fstat64, which set errno.
        reason = SystemErrorText(opened != 0 ? opened : errno);
        return false;
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        reason = "not a regular file";
        return false;
    }
    file.Size = info.st_size;
    return true;
}

// Joins the two 32-bit halves of the file index into one 64-bit value: high 1 and low 2 give
// 0x100000002. Returns nullopt when the file cannot be opened or queried.
std::optional<TFileIdentity> FileIdentity(const std::string& path) {
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (known == 0) {
        return std::nullopt;
    }
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

int KindOf(const std::string& path, TFileKind& kind) {
    return KindFollowed(Wide(path), kind);
}

// Data holds the entry that FindFirstFileW already returned, and First marks that entry as not yet
// handed out. Name owns the text behind the pointer that Next returns.
struct TFolderReader::TState {
    std::wstring Folder; // ending in a separator
    HANDLE Find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW Data{};
    bool First = true;
    std::string Name;
};

TFolderReader::TFolderReader(const std::string& path) : state_(std::make_unique<TState>()) {
    TState& state = *state_;
    // An empty path lists the current folder, becoming ".\".
    state.Folder = Wide(path.empty() ? "." : path);
    if (state.Folder.back() != L'/' && state.Folder.back() != L'\\') {
        state.Folder += L'\\';
    }
    // The pattern folder + "*" matches every entry. On failure, the errno value goes to error_ and
    // Find stays invalid, so Next returns nullptr at once.
    state.Find = ::FindFirstFileW((state.Folder + L'*').c_str(), &state.Data);
    if (state.Find == INVALID_HANDLE_VALUE) {
        error_ = ErrnoOf(::GetLastError());
    }
}

TFolderReader::~TFolderReader() {
    if (state_->Find != INVALID_HANDLE_VALUE) {
        ::FindClose(state_->Find);
    }
}

// The first call returns the entry found by the constructor, and later calls advance with
// FindNextFileW. "." and ".." are skipped. Running out of entries leaves error_ at 0, while any
// other failure stores its errno value. The returned pointer stays valid only until the next call.
const char* TFolderReader::Next() {
    TState& state = *state_;
    if (state.Find == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    for (;;) {
        if (!state.First && ::FindNextFileW(state.Find, &state.Data) == 0) {
            const DWORD error = ::GetLastError();
            error_ = error == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(error);
            return nullptr;
        }
        state.First = false;
        const std::wstring name = state.Data.cFileName;
        if (name != L"." && name != L"..") {
            state.Name = Utf8(name);
            return state.Name.c_str();
        }
    }
}

int TFolderReader::KindOf(const char* name, bool follow, TFileKind& kind) const {
    const std::wstring path = state_->Folder + Wide(name);
    if (follow) {
        return KindFollowed(path, kind);
    }
    // Without follow, the attributes of the entry itself are read, so a link reports Link.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return ErrnoOf(::GetLastError());
    }
    kind = KindOfAttributes(attributes);
    return 0;
}

// Any failure, such as access denied, reads as nothing being there.
bool SomethingAt(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsWritableFolder(const std::string& path) {
    // A folder's read-only attribute says nothing on Windows: making a file
    // is the one test that holds.
    const std::string folder = path.empty() ? "." : path;
    TFileKind kind{};
    // A separator is added because CreateScratchFile uses the folder as a plain prefix: "C:\data"
    // becomes "C:\data/".
    return KindOf(folder, kind) == 0 && kind == TFileKind::Folder &&
           CreateScratchFile(folder.back() == '/' || folder.back() == '\\' ? folder : folder + '/',
                             false)
               .IsOpen();
}

// Always empty here; this platform consults no user database for a home folder.
std::string HomeFromUserDatabase() {
    return {};
}

// With inMemory set, or no folder given, the system temporary folder is used. Up to 100 random
// names are tried; a name that exists is skipped, and any other error returns at once with errno
// set. _O_EXCL ensures an existing file is never opened, and _SH_DENYRW refuses every other open
// of the file.
TDescriptor CreateScratchFile(const std::string& folder, bool inMemory) {
    std::wstring where;
    if (inMemory || folder.empty()) {
        wchar_t temporary[MAX_PATH + 1] = {};
        if (::GetTempPathW(MAX_PATH + 1, temporary) == 0) {
            errno = ErrnoOf(::GetLastError());
            return TDescriptor();
        }
        where = temporary;
    } else {
        where = Wide(folder);
    }
    // Removed by the system when its last descriptor closes; kept in memory
    // as long as memory allows.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = where + L".milman-scratch-" + std::to_wstring(random());
        int fd = -1;
        const errno_t error = _wsopen_s(&fd, name.c_str(),
                                        _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT |
                                            _O_TEMPORARY | _O_SHORT_LIVED,
                                        _SH_DENYRW, _S_IREAD | _S_IWRITE);
        if (error == 0) {
            return TDescriptor(fd);
        }
        if (error != EEXIST) {
            errno = error;
            return TDescriptor();
        }
    }
    // All 100 names were taken, so EEXIST is reported.
    errno = EEXIST;
    return TDescriptor();
}

} // namespace platform
