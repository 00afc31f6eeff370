// The runs of a study: two groups compared (--compare), two sessions of the
// same respondents compared (--retest), and each respondent's history over
// the sessions (--history). They read the records of the inputs and write only
// the tables and pages of the study, as one unit, no per-record report.
#pragma once

#include "tools/milman-report/Arguments.h"

#include <cstdio>
#include <string>
#include <vector>

namespace milman_report {

struct TStudySettings {
    std::string OutputFolder;
    // Two: A and B, or session 1 and session 2; for a history, one or more.
    std::vector<std::string> Inputs;
    std::vector<std::string> Labels; // two, or none for the inputs' names
    TFormats Formats;
    bool CodesOnly = false;
    bool Pdf = false;
    bool Summary = false; // the closing summary line on `messages`
    std::string Rci;      // the reliability table of a history, if any
    // The folder of a reference group whose SDs stand in for the ones the
    // reliability table leaves empty; empty for none.
    std::string Reference;
};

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

// Reads every record of the inputs (a file named twice, however, once) and
// writes history.csv and history_change.csv (in the formats asked for) and,
// with Pdf, history/<code>.pdf for each code with two or more records. One
// line on `messages` per record left out, per set of records whose dates
// leave their order to the file names, and per set without a readable date.
// Returns 0 when every record was read, 1 when any was left out, or when no
// code has a history (nothing is written then). Fails with ECsvError or
// platform::EFOpenError for a reliability table that cannot be used, and with
// report::EOutputFolderError, both before reading.
int RunHistory(const TStudySettings& settings, std::FILE* messages);

} // namespace milman_report
