// The small pieces of naming that the atomic file set and its journal share.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace platform {

// The folder part of `path` with its '/', or "" (the current folder).
inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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

} // namespace platform
