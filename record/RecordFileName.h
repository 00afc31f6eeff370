// Which files are results records by their name, and the base name their
// reports take. Every program of the project goes by this one rule: a record
// file's name ends in ".Result" in any case of its letters (".result",
// ".RESULT" and the like come from other systems and copies).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// The ending of a record file's name as the program writes it.
inline constexpr std::string_view kRecordEnding = ".Result";

// Whether the file name of `path` (its last part) ends in ".Result" in any
// case, after at least one other character: ".Result" alone names no record.
bool IsRecordFileName(std::string_view path);

// The file name of `path` without its folder and its ".Result" ending (in any
// case); the file name whole when it is no record name.
std::string RecordBaseName(std::string_view path);

// The record files of a folder and below, as a scan found them.
struct TRecordFolder {
    // Paths relative to the folder, '/' between parts, in byte order. A link
    // to a record counts as the record; the scan does not follow links to
    // folders.
    std::vector<std::string> Records;
    // "FOLDER: REASON" for each folder that could not be read, the scanned one
    // included; the scan went on with the others.
    std::vector<std::string> Unreadable;
    // "PATH: REASON" for each file named as a record that is none: a FIFO, a
    // device, a dangling link, a loop of links. They count as skipped.
    std::vector<std::string> NotRecords;
    // Every file passed over: the NotRecords and the files not named as records.
    std::size_t Skipped = 0;
};

// The path of `relative` below `folder`: the two joined by a '/', unless
// `folder` is empty or ends in one already.
std::string JoinPath(const std::string& folder, const std::string& relative);

// Scans `folder` and every folder below it for record files, opening none of
// them (so a FIFO never blocks the scan).
TRecordFolder ScanRecordFolder(const std::string& folder);

} // namespace record
