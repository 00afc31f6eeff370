// The runs that compare: two groups (--compare) or two sessions of the same
// respondents (--retest). They read the records of both inputs and write only
// the tables and the page of the comparison, as one unit, no per-record report.
#pragma once

#include "tools/milman-report/Arguments.h"

#include <cstdio>
#include <string>
#include <vector>

namespace batch {

struct TStudySettings {
    std::string OutputFolder;
    std::vector<std::string> Inputs; // two: A and B, or session 1 and session 2
    std::vector<std::string> Labels; // two, or none for the inputs' names
    TFormats Formats;
    bool CodesOnly = false;
    bool Pdf = false;
    bool Summary = false; // the closing summary line on `messages`
};

// The label an input takes by default: its folder's name, or a record file's
// base name.
std::string DefaultLabel(const std::string& input);

// Both return the exit status: 0 when every record was read, 1 when any was
// left out, or when an input holds none or a retest pairs none (nothing is
// written then: the files of an earlier run stay). One line on `messages` per
// record left out, per undefined figure's reason, per code found twice in one
// group or session, and for the records left unpaired, each starting
// "milman-report: "; then the summary when asked for. Fail with EUsageError
// when a record (the same file, however named) is in both inputs, and with
// report::EOutputFolderError, both before reading.
int RunCompare(const TStudySettings& settings, std::FILE* messages);
int RunRetest(const TStudySettings& settings, std::FILE* messages);

} // namespace batch
