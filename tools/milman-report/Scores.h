// The scores table (scores.csv) and its summary (summary.csv): RFC 4180 text,
// UTF-8 with a byte-order mark, "." as decimal point, CR LF after each row.
#pragma once

#include "analysis/Csv.h"
#include "analysis/Descriptive.h"
#include "analysis/ScoreNames.h"
#include "record/Identification.h"
#include "record/Record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace batch {

using analysis::CsvField;
using analysis::FormatNumber;
using analysis::kUtf8Bom;
using analysis::ScoreColumnNames;
using analysis::TScoreStatistics;

// Line 1's code, name and test date (record/Identification.h).
using profile::ParseIdentification;
using profile::TIdentification;

// The header row of scores.csv, with its CR LF.
std::string ScoresHeader();

// The row of one record: file, code, name, tested, identification (line 1
// verbatim), then the 32 scores. `recordFile` is the record's path as given.
std::string ScoresRow(const std::string& recordFile, const profile::TRecordLines& lines,
                      const profile::TMotivationalProfile& profile);

} // namespace batch
