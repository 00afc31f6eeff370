// The batch run: every record read, its charts drawn and its report written,
// then the scores table, its summary, the figures of each record's profile,
// the group profile and, against a reference group, each record's standing.
#pragma once

#include "platform/Exceptions.h"
#include "tools/milman-report/Arguments.h"

#include "study/ReferenceGroup.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace milman_report {

struct TBatchSettings {
    std::string OutputFolder;
    int Jobs = 1;
    bool Progress = false;  // a self-updating progress line on `messages`
    bool Summary = false;   // the closing summary line on `messages`
    bool Pdf = false;       // also BASE.pdf per record and group.pdf
    TFormats Formats;       // of the scores table
    bool CodesOnly = false; // the tables without names
    // The folder of a local reference group (--reference): each record's
    // standing in it goes into standing.csv and onto its page. Empty for none.
    std::string Reference;
    std::vector<std::string> Inputs;
};

// Runs the batch; needs a QGuiApplication (for the fonts). The charts are
// drawn by the worker threads, offscreen.
// One line on `messages` per record left out, each starting "milman-report: ",
// and the closing summary when asked for; with a reference group, one line per
// file of it not read, its note, and one line per reason why figures of the
// standing are undefined. Returns the exit status: 0 when every record was
// reported, 1 when any was left out or none was found. Fails with
// report::EOutputFolderError before reading any record, and with
// platform::Exception when the reference folder holds no record it can read,
// before anything is written.
int RunBatch(const TBatchSettings& settings, std::FILE* messages);

// The reference group of the records in `folder` and below, read once before
// a run (none for an empty `folder`): each file of it not read is named on
// `messages`, then `use` and the note on the group ("standing against local
// group: …"). Fails with platform::Exception when the folder holds no record
// that can be read.
std::optional<study::TReferenceGroup> ReadReference(const std::string& folder, std::FILE* messages,
                                                    const std::string& use);

} // namespace milman_report
