// Which files are results records by their name, and the base name their
// reports take. Every program of the project goes by this one rule: a record
// file's name ends in ".Result" in any case of its letters (".result",
// ".RESULT" and the like come from other systems and copies).
#pragma once

#include <string>
#include <string_view>

namespace record {

// The ending of a record file's name as the program writes it.
inline constexpr std::string_view kRecordEnding = ".Result";

// Whether the file name of `path` (its last part) ends in ".Result" in any
// case, after at least one other character: ".Result" alone names no record.
bool IsRecordFileName(std::string_view path);

// The file name of `path` without its folder and its ".Result" ending (in any
// case); the file name whole when it is no record name.
std::string RecordBaseName(std::string_view path);

} // namespace record
