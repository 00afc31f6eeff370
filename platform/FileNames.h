// The small pieces of naming that the atomic file set and its journal share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace platform {

// The folder part of `path` with its separator, or "" (the current folder).
// Windows takes '\\' as well as '/'.
inline std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name part of `path`, after its folder (FolderOf).
inline std::string NameOf(const std::string& path) {
    return path.substr(FolderOf(path).size());
}

// A UTF-8 path as std::filesystem takes it. A plain std::string would be read
// in the system's narrow encoding, which on Windows is not UTF-8.
inline std::filesystem::path FsPath(const std::string& utf8) {
    return {std::u8string(utf8.begin(), utf8.end())};
}

// A std::filesystem path as the UTF-8 text the program keeps.
inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Six letters or digits that no other thread or process can foresee.
inline std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator(std::random_device{}());
    std::uint64_t bits = generator();
    std::string suffix(6, ' ');
    for (char& c : suffix) {
        c = kLetters[bits % (sizeof kLetters - 1)];
        bits /= sizeof kLetters - 1;
    }
    return suffix;
}

// The name of a temporary file that stands for the file named `stem` (its
// target's name, or the start of it when the whole would be too long):
// "." + stem + "." + six random characters.
inline std::string TemporaryName(const std::string& stem) {
    return "." + stem + "." + RandomSuffix();
}

// Whether `name` is a name that TemporaryName makes for the target `target`,
// with a stem of at least one character.
inline bool IsTemporaryNameOf(const std::string& name, const std::string& target) {
    constexpr std::size_t kSuffix = 6;
    if (name.size() < kSuffix + 3 || name.size() - kSuffix - 2 > target.size() ||
        name.front() != '.' || name[name.size() - kSuffix - 1] != '.') {
        return false;
    }
    const std::size_t stem = name.size() - kSuffix - 2;
    for (std::size_t i = name.size() - kSuffix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return name.compare(1, stem, target, 0, stem) == 0;
}

} // namespace platform
