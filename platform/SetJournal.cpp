#include "platform/SetJournal.h"

#include "platform/AtomicFileSet.h"
#include "platform/FileNames.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>

namespace platform {
namespace {

// Fields end in a NUL byte, which no name holds. A journal is its header
// (the format, then the identity of the journal in its folder) and records:
// "T", temporary, target for each file ("X" drops the last one again), then
// "C", the number of files and each one's size and inode. The header and each
// record are followed by "K" and the checksum of every byte before that "K".
constexpr std::string_view kFormat = "milman-set 2";
// How journals of every format begin.
constexpr std::string_view kAnyFormat = "milman-set ";

std::string Field(std::string_view text) {
    std::string field(text);
    field.push_back('\0');
    return field;
}

// FNV-1a, 64 bits: not a secret, but no edit or damage keeps it.
constexpr std::uint64_t kChecksumStart = 0xcbf29ce484222325ULL;
std::uint64_t Checksum(std::uint64_t sum, std::string_view bytes) {
    for (const char c : bytes) {
        sum ^= static_cast<unsigned char>(c);
        sum *= 0x100000001b3ULL;
    }
    return sum;
}

// The identity of the journal open on `file` in the folder open on `folder`:
// the device and inode of each, and the journal's birth time where the file
// system keeps one. A copy, an unpacked archive or a restored backup is a
// new file in a new folder, which no journal written before names.
bool Identity(int folder, int file, std::string& identity) {
    struct stat folderInfo {};
    struct statx fileInfo {};
    if (::fstat(folder, &folderInfo) != 0 ||
        ::statx(file, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &fileInfo) != 0) {
        return false;
    }
    const auto number = [](auto value) { return Field(std::to_string(value)); };
    identity = number(folderInfo.st_dev) + number(folderInfo.st_ino) +
               number(makedev(fileInfo.stx_dev_major, fileInfo.stx_dev_minor)) +
               number(fileInfo.stx_ino);
    identity += (fileInfo.stx_mask & STATX_BTIME) != 0
                    ? number(fileInfo.stx_btime.tv_sec) + number(fileInfo.stx_btime.tv_nsec)
                    : Field("-");
    return true;
}

bool IsBareName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

struct TJournalFile {
    std::string Temporary;
    std::string Target;
    TSetJournal::TSealedFile Sealed; // known once sealed
};

struct TJournalContent {
    bool Trusted = false;
    bool Sealed = false;
    std::vector<TJournalFile> Files;
};

// The fields of a journal one by one, with the checksum of what they passed.
class TFields {
public:
    TFields(std::string_view bytes, std::size_t start)
        : bytes_(bytes), offset_(start), sum_(Checksum(kChecksumStart, bytes.substr(0, start))) {}

    // The next whole field; none at the end, or where the last one was cut
    // short by the end of its process.
    std::optional<std::string_view> Next() {
        const std::size_t end = bytes_.find('\0', offset_);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view field = bytes_.substr(offset_, end - offset_);
        sum_ = Checksum(sum_, bytes_.substr(offset_, end + 1 - offset_));
        offset_ = end + 1;
        return field;
    }

    template <class T> std::optional<T> NextNumber(bool& bad) {
        const std::optional<std::string_view> field = Next();
        T value{};
        if (field && std::from_chars(field->data(), field->data() + field->size(), value).ptr !=
                         field->data() + field->size()) {
            bad = true;
        }
        return field ? std::optional<T>(value) : std::nullopt;
    }

    std::uint64_t Sum() const { return sum_; }

private:
    std::string_view bytes_;
    std::size_t offset_;
    std::uint64_t sum_;
};

enum class TRead { Record, End, Bad };

// The "K" and checksum that close a header or a record.
TRead ReadCheck(TFields& fields) {
    const std::uint64_t expected = fields.Sum();
    const std::optional<std::string_view> mark = fields.Next();
    bool bad = false;
    const std::optional<std::uint64_t> sum = fields.NextNumber<std::uint64_t>(bad);
    if (!mark || !sum) {
        return TRead::End;
    }
    return *mark == "K" && !bad && *sum == expected ? TRead::Record : TRead::Bad;
}

// One record, added to `content` once its checksum holds.
TRead ReadRecord(TFields& fields, TJournalContent& content) {
    const std::optional<std::string_view> type = fields.Next();
    if (!type) {
        return TRead::End;
    }
    if (content.Sealed) {
        return TRead::Bad; // nothing follows the seal
    }
    if (*type == "T") {
        const std::optional<std::string_view> temporary = fields.Next();
        const std::optional<std::string_view> target = fields.Next();
        const TRead check = temporary && target ? ReadCheck(fields) : TRead::End;
        if (check == TRead::Record) {
            content.Files.push_back({std::string(*temporary), std::string(*target), {}});
        }
        return check;
    }
    if (*type == "X") {
        const TRead check = ReadCheck(fields);
        if (check == TRead::Record) {
            if (content.Files.empty()) {
                return TRead::Bad;
            }
            content.Files.pop_back();
        }
        return check;
    }
    if (*type != "C") {
        return TRead::Bad;
    }
    bool bad = false;
    const std::optional<std::size_t> count = fields.NextNumber<std::size_t>(bad);
    if (bad || (count && *count != content.Files.size())) {
        return TRead::Bad;
    }
    std::vector<TSetJournal::TSealedFile> sealed(content.Files.size());
    for (TSetJournal::TSealedFile& file : sealed) {
        const std::optional<std::int64_t> size = fields.NextNumber<std::int64_t>(bad);
        const std::optional<std::uint64_t> inode = fields.NextNumber<std::uint64_t>(bad);
        if (bad || !size || !inode) {
            return bad ? TRead::Bad : TRead::End;
        }
        file = {*size, *inode};
    }
    const TRead check = count ? ReadCheck(fields) : TRead::End;
    if (check == TRead::Record) {
        content.Sealed = true;
        for (std::size_t i = 0; i < sealed.size(); ++i) {
            content.Files[i].Sealed = sealed[i];
        }
    }
    return check;
}

// The content of a journal that begins with `header` (the format and the
// identity of the journal in its folder); not trusted when it begins with
// anything else or a checksum fails. Records after the last whole one were
// cut short and count as never written.
TJournalContent Parse(std::string_view bytes, std::string_view header) {
    TJournalContent content;
    if (bytes.substr(0, header.size()) != header) {
        return content;
    }
    TFields fields(bytes, header.size());
    if (ReadCheck(fields) != TRead::Record) {
        return content;
    }
    TRead read = TRead::Record;
    while (read == TRead::Record) {
        read = ReadRecord(fields, content);
    }
    content.Trusted = read == TRead::End;
    return content;
}

// The whole journal open on `fd`, of `size` bytes; false when it cannot be
// read whole.
bool ReadJournal(int fd, std::int64_t size, std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(size));
    try {
        return ReadFully(fd, bytes.data(), bytes.size(), [](int error) {
                   throw std::system_error(error, std::generic_category());
               }) == bytes.size();
    } catch (const std::system_error&) {
        return false;
    }
}

// Why a file that a journal names, or the journal itself, is not to be acted
// on; nullptr when it may be. Each temporary of a unit is a regular file of
// its user with no other name.
const char* Distrusted(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) {
        return "it is a symbolic link";
    }
    if (!S_ISREG(info.st_mode)) {
        return "it is not a regular file";
    }
    if (info.st_uid != ::geteuid()) {
        return "it belongs to another user";
    }
    if (info.st_nlink != 1) {
        return "it has other links";
    }
    return nullptr;
}

// Removes or renames into place one temporary that a trusted journal in the
// folder open on `folder` (named `path`) names; true when it was renamed.
bool FinishFile(int folder, const std::string& path, const TJournalFile& file, bool sealed,
                std::vector<std::string>& notes) {
    const auto leave = [&](const std::string& name, const char* reason) {
        notes.push_back("File " + path + name + " is left alone: " + reason);
        return false;
    };
    if (!IsBareName(file.Target) || !IsTemporaryNameOf(file.Temporary, file.Target)) {
        return leave(file.Temporary, "it is no temporary file of its unit");
    }
    struct stat temporary {};
    if (::fstatat(folder, file.Temporary.c_str(), &temporary, AT_SYMLINK_NOFOLLOW) != 0) {
        return false; // renamed already, or never made
    }
    if (const char* reason = Distrusted(temporary)) {
        return leave(file.Temporary, reason);
    }
    if (!sealed) {
        ::unlinkat(folder, file.Temporary.c_str(), 0);
        return false;
    }
    if (temporary.st_size != file.Sealed.Size || temporary.st_ino != file.Sealed.Inode) {
        return leave(file.Temporary, "it is not the file its journal sealed");
    }
    struct stat target {};
    if (::fstatat(folder, file.Target.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(target.st_mode)) {
        return leave(file.Target, S_ISLNK(target.st_mode) ? "it is a symbolic link"
                                                          : "it is not a regular file");
    }
    return ::renameat(folder, file.Temporary.c_str(), folder, file.Target.c_str()) == 0;
}

// The journal `name` open for reading and locked, when it is one that a dead
// process may have left here: empty when it is not, with a note when it is
// left alone for good.
TDescriptor OpenJournal(int folder, const std::string& journal, const std::string& name,
                        std::vector<std::string>& notes) {
    const auto leave = [&](const std::string& reason) {
        notes.push_back("Journal " + journal + " is left alone: " + reason);
        return TDescriptor();
    };
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return {}; // gone since the folder was read
    }
    if (const char* reason = Distrusted(entry)) {
        return leave(reason);
    }
    if ((entry.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return leave("others may write it");
    }
    TReadableFile file;
    try {
        file = OpenRegularFile(journal,
                               [](const std::string& reason) { throw std::runtime_error(reason); });
    } catch (const std::runtime_error& e) {
        return leave(e.what());
    }
    struct stat opened {};
    if (::fstat(file.Fd.Get(), &opened) != 0 || opened.st_dev != entry.st_dev ||
        opened.st_ino != entry.st_ino) {
        return {}; // replaced since: the next writer looks again
    }
    if (::flock(file.Fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return {}; // its writer is alive
    }
    return std::move(file.Fd);
}

// Acts on the journal `name` in the folder open on `folder` (named `path`)
// when a dead process left it and it is to be trusted.
void Recover(int folder, const std::string& path, const std::string& name,
             std::vector<std::string>& notes) {
    const std::string journal = path + name;
    const TDescriptor fd = OpenJournal(folder, journal, name, notes);
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0) {
        return;
    }
    const std::string foreign = "Journal " + journal + " is left alone: it was not written by " +
                                "this program in this folder";
    if (info.st_size > (1 << 20)) {
        notes.push_back(foreign); // far larger than any journal of a unit
        return;
    }
    std::string bytes;
    std::string identity;
    if (!ReadJournal(fd.Get(), info.st_size, bytes) || !Identity(folder, fd.Get(), identity)) {
        return;
    }
    if (bytes.empty()) {
        // Made under its name by a process that died before it wrote the
        // header (or is about to write it, while younger than a minute).
        if (std::time(nullptr) - info.st_mtime >= 60) {
            ::unlinkat(folder, name.c_str(), 0);
        }
        return;
    }
    const TJournalContent content = Parse(bytes, Field(kFormat) + identity);
    if (!content.Trusted) {
        const bool older = bytes.compare(0, kAnyFormat.size(), kAnyFormat) == 0 &&
                           bytes.compare(0, kFormat.size() + 1, Field(kFormat)) != 0;
        notes.push_back(
            older ? "Journal " + journal +
                        " is left alone: it was written by another version of this program"
                  : foreign);
        return;
    }
    bool renamed = false;
    for (const TJournalFile& file : content.Files) {
        renamed = FinishFile(folder, path, file, content.Sealed, notes) || renamed;
    }
    if (renamed) {
        SyncFolders({path});
    }
    ::unlinkat(folder, name.c_str(), 0);
}

} // namespace

TSetJournal::~TSetJournal() {
    Remove();
}

bool TSetJournal::Open(const std::string& folder) {
    const TDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) {
        return false;
    }
    // Made unnamed, locked and headed first, then given its name: no other
    // process ever sees it without its lock. Where the file system cannot
    // make an unnamed file, it is made under its name and locked at once.
    TDescriptor unnamed(::openat(directory.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed.IsOpen()) {
        fd_ = std::move(unnamed);
        if (Start(directory.Get())) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
            for (int attempt = 0; attempt < 100; ++attempt) {
                const std::string name = kNamePrefix + RandomSuffix();
                if (::linkat(AT_FDCWD, self.c_str(), directory.Get(), name.c_str(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    path_ = folder + name;
                    return true;
                }
                if (errno != EEXIST) {
                    break;
                }
            }
        }
        fd_.Reset();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = kNamePrefix + RandomSuffix();
        TDescriptor fd(
            ::openat(directory.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        fd_ = std::move(fd);
        path_ = folder + name;
        if (!Start(directory.Get())) {
            const int error = errno;
            Remove();
            errno = error;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

// Locks the new journal and writes its header.
bool TSetJournal::Start(int folder) {
    struct stat info {};
    std::string identity;
    if (::flock(fd_.Get(), LOCK_EX) != 0 || ::fstat(folder, &info) != 0 ||
        !Identity(folder, fd_.Get(), identity)) {
        return false;
    }
    device_ = info.st_dev;
    sum_ = kChecksumStart;
    return Append(Field(kFormat) + identity);
}

bool TSetJournal::AddFile(const std::string& temporary, const std::string& target) {
    if (!IsBareName(temporary) || !IsBareName(target)) {
        errno = EINVAL;
        return false;
    }
    return Append(Field("T") + Field(temporary) + Field(target));
}

bool TSetJournal::CancelFile() {
    return Append(Field("X"));
}

bool TSetJournal::Seal(const std::vector<TSealedFile>& files) {
    std::string bytes = Field("C") + Field(std::to_string(files.size()));
    for (const TSealedFile& file : files) {
        bytes += Field(std::to_string(file.Size)) + Field(std::to_string(file.Inode));
    }
    return Append(bytes);
}

bool TSetJournal::Sync() {
    if (::fdatasync(fd_.Get()) != 0) {
        return false;
    }
    SyncFolders({FolderOf(path_)});
    return true;
}

void TSetJournal::Remove() {
    if (fd_.IsOpen()) {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
        fd_.Reset();
    }
}

// Writes a header or a record, closed by its checksum.
bool TSetJournal::Append(const std::string& record) {
    std::string bytes = record;
    bytes += Field("K") + Field(std::to_string(Checksum(sum_, record)));
    sum_ = Checksum(sum_, bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::string> RecoverInterruptedSets(const std::string& folder) {
    std::vector<std::string> notes;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(
        ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!directory) {
        return notes;
    }
    std::vector<std::string> journals;
    const std::string_view prefix(TSetJournal::kNamePrefix);
    while (const dirent* entry = ::readdir(directory.get())) {
        if (std::string_view(entry->d_name).substr(0, prefix.size()) == prefix) {
            journals.emplace_back(entry->d_name);
        }
    }
    for (const std::string& journal : journals) {
        Recover(::dirfd(directory.get()), folder, journal, notes);
    }
    return notes;
}

} // namespace platform
