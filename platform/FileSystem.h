// Files and folders as the programs ask about them, the same on every system:
// answered by the face of the platform layer the build has
// (FileSystemPosix.cpp, FileSystemWin32.cpp). Paths are UTF-8.
#pragma once

#include "platform/Descriptor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a name in a folder is.
enum class TFileKind : std::uint8_t { Regular, Folder, Link, Fifo, Device, Socket, Other };

// "a folder", "a FIFO", "a device", "a socket", "a special file": what a
// message says a file is that is not the regular file it should be.
const char* KindText(TFileKind kind);

// The kind of the file `path` names, following links; 0 or errno.
int KindOf(const std::string& path, TFileKind& kind);

// A folder's names, read one by one ("." and ".." left out).
class TFolderReader {
public:
    explicit TFolderReader(const std::string& path);
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    // 0, or the errno of opening or reading the folder.
    int Error() const { return error_; }
    // The next name, or nullptr at the end or on a failure (Error() tells).
    const char* Next();
    // The kind of the entry `name` of this folder, its link itself when
    // `follow` is false; 0 or errno.
    int KindOf(const char* name, bool follow, TFileKind& kind) const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
    int error_ = 0;
};

// Whether anything, a dangling link too, stands at `path`.
bool SomethingAt(const std::string& path);

// Whether `path` is a folder this process may create files in.
bool IsWritableFolder(const std::string& path);

// The user's home folder from the system's user database; empty when it has
// no entry for the user, or the system keeps none (Windows).
std::string HomeFromUserDatabase();

// A new file that no other program can open by name and that goes with its
// descriptor: in `folder` (empty, or ending in '/'), or in memory when
// `inMemory`. An invalid descriptor with errno when it cannot be made.
TDescriptor CreateScratchFile(const std::string& folder, bool inMemory);

} // namespace platform
