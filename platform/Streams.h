// Byte streams: the abstract stream, a growable memory stream, a file stream,
// and the write-to-temporary-then-rename helper that keeps earlier files intact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class SeekOrigin { Begin, Current, End };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Transfer up to count bytes; return how many were transferred.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
    std::int64_t Size();

    // Transfer exactly count bytes or fail with EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteByte(std::uint8_t value) { WriteBuffer(&value, 1); }
};

// A stream in memory. Growth keeps capacity, so a stream that is emptied with
// SetSize(0) and refilled reuses its memory. Running out of memory while
// growing fails with EStreamError "Out of memory while expanding memory stream".
class TMemoryStream : public TStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    std::uint8_t* Memory() { return data_.data(); }
    const std::uint8_t* Memory() const { return data_.data(); }
    std::size_t ByteSize() const { return size_; }
    void Clear() { SetSize(0); }
    void Reserve(std::size_t capacity);

private:
    void Grow(std::size_t size);
    std::vector<std::uint8_t> data_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

enum class FileMode { Create, OpenRead };

// A file opened for reading or created (truncated) for writing; closed by the
// destructor on every path. Create fails with EFCreateError "Cannot create file
// <path>: <reason>", OpenRead with EFOpenError "Cannot open file <path>:
// <reason>". OpenRead refuses anything but a regular file ("not a regular
// file") without waiting for a writer on a FIFO.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& path, FileMode mode);
    ~TFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    // Flush to disk and close; reports a failure, unlike the destructor.
    void Close();

private:
    int fd_ = -1;
    std::string path_;
};

// Several files written as one unit. Add() writes a file's content to a new
// temporary file beside its target, through the descriptor that created it;
// the target is not touched. Commit() then gets every temporary's data on
// disk and renames each over its target. A set that is destroyed before
// Commit() has completed removes its temporaries, so a failure anywhere before
// the renames leaves every earlier target whole.
//
// The new file takes the permission bits of the file it replaces, else
// those a plain create gives (0666 less the umask, or as the folder's default
// ACL says). A symlinked target has the file that the link finally points to
// replaced; the link stays. A target that is a device or a FIFO is written
// directly (a FIFO only while a reader has it open);
// a folder, a socket or a dangling chain of links longer than the system
// allows is refused. Temporary names stay within the folder's name limit
// whatever the target's length.
//
// Every failure is EFCreateError "Cannot create file <target>: <reason>".
class TAtomicFileSet {
public:
    TAtomicFileSet();
    TAtomicFileSet(const TAtomicFileSet&) = delete;
    TAtomicFileSet& operator=(const TAtomicFileSet&) = delete;
    ~TAtomicFileSet();

    // How Commit makes the files durable, for a caller that commits many sets
    // at once and syncs for all of them.
    struct TCommitOptions {
        // The caller has synced this whole file system (SyncFileSystem) since
        // the files were added: files on it are not synced one by one.
        std::optional<dev_t> SyncedDevice;
        // The folders whose entries changed are added here for the caller to
        // sync (SyncFolders) before it reports the files written, instead of
        // being synced now.
        std::set<std::string>* Folders = nullptr;
    };

    void Add(const std::string& path, const std::function<void(TStream&)>& write);
    // Puts every file in place, each file's data on disk first, and syncs the
    // folders whose entries changed.
    void Commit() { Commit(TCommitOptions{}); }
    void Commit(const TCommitOptions& options);

private:
    struct TPending;
    std::vector<TPending> pending_;
};

// The device of the file system holding `folder`, synced whole: everything
// written to it so far is on disk. Fails with EFCreateError naming the folder.
dev_t SyncFileSystem(const std::string& folder);

// Makes the renames in each folder durable. Failures are ignored: the files
// themselves are whole on disk already, and some file systems cannot sync a
// folder.
void SyncFolders(const std::set<std::string>& folders);

// One file through TAtomicFileSet: written to a temporary file in the target's
// folder, renamed over the target only when write() has returned and the data
// is on disk. On any failure an earlier target stays intact.
void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write);

// Makes the process safe to interrupt while it writes files: SIGINT, SIGTERM
// and SIGHUP (unless ignored) remove the temporary files of unfinished writes
// before the process ends by the signal, and SIGXFSZ is ignored, so that a
// file past the size limit fails with a message instead of ending the process.
void InstallWriteSignalHandling();

// Faults for the tests of the file writers: a failure of the n-th write or a
// hook between a temporary file's creation and the first write to it. The
// faults hold process-wide for the life of a TWriteFaultScope.
struct TWriteFaults {
    // The n-th write system call (1-based, counted over every file written
    // while the scope lives) fails with FailError; 0 means none fails.
    int FailAtWrite = 0;
    int FailError = 0;
    // Runs with the temporary file's name right after it has been created.
    std::function<void(const std::string& temporaryPath)> AfterTemporaryCreated;
};

class TWriteFaultScope {
public:
    explicit TWriteFaultScope(TWriteFaults faults);
    TWriteFaultScope(const TWriteFaultScope&) = delete;
    TWriteFaultScope& operator=(const TWriteFaultScope&) = delete;
    ~TWriteFaultScope();
};

} // namespace platform
