#include "record/RecordFileName.h"

#include <algorithm>

namespace record {
namespace {

std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// ASCII only: the ending has no other letters, and a byte of a non-ASCII
// name must never compare equal to one of them.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsInRecordEnding(std::string_view name) {
    if (name.size() <= kRecordEnding.size()) {
        return false;
    }
    const std::string_view ending = name.substr(name.size() - kRecordEnding.size());
    return std::equal(ending.begin(), ending.end(), kRecordEnding.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

} // namespace

bool IsRecordFileName(std::string_view path) {
    return EndsInRecordEnding(FileNameOf(path));
}

std::string RecordBaseName(std::string_view path) {
    std::string_view name = FileNameOf(path);
    if (EndsInRecordEnding(name)) {
        name.remove_suffix(kRecordEnding.size());
    }
    return std::string(name);
}

} // namespace record
