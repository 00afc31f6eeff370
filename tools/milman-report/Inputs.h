// The records named on the command line: explicit .Result files and every
// *.Result below a folder (the ending in any case), each with the place its
// report takes in the output folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace milman_report {

struct TInputRecord {
    std::string Path; // as named, or the folder as named joined with the relative path
    // Where the report goes, relative to the output folder and without the
    // report's endings: "sub/x" for a record "sub/x.Result" found under a folder,
    // "x" for an explicit file ".../x.Result".
    std::string OutputStem;
};

struct TInputList {
    std::vector<TInputRecord> Records; // in command-line order, a folder's in name order
    // One line per input that cannot be used: it names the input and the reason.
    std::vector<std::string> Refused;
    // Files that a folder scan passed over: not named as a record, or named as
    // one but no regular file. Folders it went into do not count.
    std::size_t Skipped = 0;
    // One line for each skipped file that is named as a record, with the
    // reason: a FIFO, a device, a link to nothing.
    std::vector<std::string> Notes;
};

// Expands the inputs. A folder contributes the record files in it and below
// (record::ScanRecordFolder), and counts the other files; a folder below it
// that cannot be read is refused, and the scan goes on. An input
// that does not exist, that is neither a regular file nor a folder, or whose
// output stem an earlier record already takes, is refused and left out.
// Without `forReports`, records are only read: no output stem is refused.
TInputList EnumerateInputs(const std::vector<std::string>& inputs, bool forReports = true);

} // namespace milman_report
