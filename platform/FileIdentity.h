// Which file a path names, whatever the name: two paths name the same file
// when their identities are equal (the same folder named twice, one folder
// inside another, a link).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
    bool operator<(const TFileIdentity& other) const {
        return Device != other.Device ? Device < other.Device : Inode < other.Inode;
    }
};

// The identity of the file `path` names, following links; none when it
// cannot be found.
std::optional<TFileIdentity> FileIdentity(const std::string& path);

} // namespace platform
