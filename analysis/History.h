// One respondent's path over many sessions: the records of each code put in
// test-date order, the change of every score from the first session to the
// last, and the reliable change index of a change, judged against a score's
// SD and reliability that the user gives (none is built in).
#pragma once

#include "analysis/Groups.h"
#include "record/Record.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace analysis {

// The records of one code (MatchingCode), in session order: indexes into the
// list the histories were found in.
struct THistory {
    std::string Code;
    std::vector<std::size_t> Sessions;
};

// What the test dates alone could not order, named once per code and date.
struct THistoryNote {
    enum class TKind {
        SameDate, // records with the same test date: ordered by file name
        NoDate,   // records whose test date cannot be read: put last, by file name
    };
    TKind Kind = TKind::SameDate;
    std::string Code;
    std::string Tested;               // the date the records share (SameDate)
    std::vector<std::size_t> Indexes; // in session order
};

struct THistories {
    std::vector<THistory> Histories; // in code order
    std::vector<THistoryNote> Notes; // in code order, then session order
};

// Every code with two or more records among `records` has a history. Its
// sessions are ordered by test date (TIdentification::Tested, so a date with
// a time of day comes after the same date without one), records with the
// same date by file name, and records without a readable date go last, by
// file name. Records without a code have none.
THistories HistoriesOf(std::span<const TRespondent> records);

// The respondent's name as a history shows it: the latest session's that
// has one.
std::string HistoryName(std::span<const TRespondent> records, const THistory& history);

// A score's spread and reliability as the user gives them.
struct TReliability {
    double Sd = 0.0;
    double Rxx = 0.0;
};
// Why `reliability` cannot judge a change ("sd must be a number above 0",
// "rxx must be at least 0 and below 1"); empty when it can.
std::string ReliabilityProblem(const TReliability& reliability);

// Per score, in profile order; unset where the user gave none.
using TReliabilities = std::array<std::optional<TReliability>, record::kProfileSize>;

// The reliable change index (last − first) / (√2 · SD · √(1 − r_xx)); nullopt
// when `reliability` cannot judge a change (ReliabilityProblem).
std::optional<double> ReliableChangeIndex(double first, double last,
                                          const TReliability& reliability);

// A change whose index is beyond this, either way, is a reliable change.
inline constexpr double kReliableChangeBound = 1.96;
bool IsReliableChange(double rci);

// A history's first and last sessions, score by score.
struct THistoryChange {
    std::array<double, record::kProfileSize> First{};
    std::array<double, record::kProfileSize> Last{};
    std::array<double, record::kProfileSize> Change{};           // last − first
    std::array<std::optional<double>, record::kProfileSize> Rci; // where reliability is given
};
THistoryChange ChangeOf(std::span<const TRespondent> records, const THistory& history,
                        const TReliabilities& reliabilities);

} // namespace analysis
