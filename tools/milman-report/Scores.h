// The scores table (scores.csv) and its summary (summary.csv): RFC 4180 text,
// UTF-8 with a byte-order mark, "." as decimal point, CR LF after each row.
#pragma once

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

// The byte-order mark that opens both tables, so that spreadsheet programs read
// them as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The 32 score column names, in profile order: gl_ideal_P ... ws_real_OD, Ea,
// Es, Fa, Fs.
const std::array<std::string, profile::kProfileSize>& ScoreColumnNames();

// Line 1's code, name and test date (record/Identification.h).
using profile::ParseIdentification;
using profile::TIdentification;

// One field as RFC 4180 writes it: quoted when it holds a comma, a double
// quote, CR or LF, with each double quote doubled.
std::string CsvField(std::string_view text);

// The header row of scores.csv, with its CR LF.
std::string ScoresHeader();

// The row of one record: file, code, name, tested, identification (line 1
// verbatim), then the 32 scores. `recordFile` is the record's path as given.
std::string ScoresRow(const std::string& recordFile, const profile::TRecordLines& lines,
                      const profile::TMotivationalProfile& profile);

// Summary statistics of each score column over the records added so far. The
// values are kept as counts per distinct score, so memory does not grow with
// the number of records.
class TScoreStatistics {
public:
    void Add(const profile::TMotivationalProfile& profile);

    std::size_t Count() const { return count_; }
    // Undefined for an empty set (nullopt); Sd also for a single record.
    std::optional<double> Mean(std::size_t column) const;
    std::optional<double> Sd(std::size_t column) const; // with n - 1
    std::optional<double> Median(std::size_t column) const;
    std::optional<std::int32_t> Min(std::size_t column) const;
    std::optional<std::int32_t> Max(std::size_t column) const;

    // The group's mean of every score (zeros for an empty set).
    std::array<double, profile::kProfileSize> Means() const;

    // summary.csv: BOM, the header "score,n,mean,sd,min,median,max", then one
    // row per score column; an undefined value is an empty field.
    std::string SummaryCsv() const;

private:
    std::size_t count_ = 0;
    std::array<std::map<std::int32_t, std::size_t>, profile::kProfileSize> histograms_;
};

// A number as the tables write it: the shortest text that reads back as the
// same double, "." as decimal point, no exponent for the values scores take.
std::string FormatNumber(double value);

} // namespace batch
