// What milman-report tells on standard error. Every line starts with the
// program's name, as the lines of GNU tools do; a record left out is told in
// words a user can act on; on a terminal, a self-updating progress line and a
// closing summary.
#pragma once

#include "record/Record.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace milman_report {

inline constexpr std::string_view kMessagePrefix = "milman-report: ";

// Writes one message line to `out`: the prefix, `text` and a line end. Every
// message of the program goes through here, so that a control character in a
// file name (an escape sequence that would retitle the terminal or hide the
// rest of the line) shows as "\xHH" (platform::EscapeForTerminal), whatever
// composed the text.
void WriteMessage(std::FILE* out, std::string_view text);

// Why the record at `path` was left out, naming it (without the prefix):
//   PATH: not a results record: REASON       the file is no record
//   PATH: line L, columns A–B: ...           a score that does not convert
//   Cannot open file PATH: REASON            the file cannot be read
//   PATH: MESSAGE                            anything else
std::string RecordFailure(const std::string& path, const std::exception& error);

// "PATH: П Ож-Ид = 999 (line 9), ..." for a record whose scores the charts
// cannot show as they are; empty when all are within the charts' range. The
// record still counts, and its scores go into the tables as they stand.
std::string OutsideChartsNote(const std::string& path, const record::TMotivationalProfile& profile);

// "3 records written, 1 left out, 2 files skipped", with `verb` for what
// became of the records (a record, a file when one).
std::string SummaryText(std::size_t records, std::string_view verb, std::size_t leftOut,
                        std::size_t skipped);

// The time a run has left, from the pace of its records. The first records
// are far slower than the rest: threads start, fonts load, and the workers
// first touch their memory. A pace taken from the start of the run put the
// first estimate some 40 times too high. So the pace is taken from the first
// report on, which leaves the start-up out, and no estimate is made until
// kSettledRecords more records and kSettledSeconds have passed since then:
// records finish in batches (one per commit), and a pace from one batch to
// the next within a fraction of a second says little about the rest. A
// fixed count rather than a share of all: the start-up costs the same for a
// run of a hundred records as for one of a hundred thousand.
class TTimeLeft {
public:
    static constexpr std::size_t kSettledRecords = 8;
    static constexpr double kSettledSeconds = 1.0;

    explicit TTimeLeft(std::size_t total) : total_(total) {}

    // `done` records have finished `seconds` after the start. Call once for
    // the records that finish together.
    void Update(std::size_t done, double seconds);

    // Records a second since the first report; none until it is settled.
    std::optional<double> Pace() const;
    // Seconds left: none until the pace is settled, 0 once all are done.
    std::optional<double> SecondsLeft() const;

private:
    std::size_t total_;
    std::size_t done_ = 0;
    double seconds_ = 0.0;
    std::optional<std::size_t> firstDone_; // at the first report
    double firstSeconds_ = 0.0;
};

// The messages of a run on one stream, and around them, when asked for, the
// progress line "done/total records, rate, time left" (redrawn in place, so
// only for a terminal) and the closing summary.
class TConsole {
public:
    TConsole(std::FILE* out, bool progress, bool summary, std::size_t total);

    // One line: the prefix, then `text` (WriteMessage).
    void Message(std::string_view text);
    // `done` records have finished; redrawn at most ten times a second
    // unless `force`.
    void Progress(std::size_t done, bool force = false);
    // Leaves the progress line as it ends, on a line of its own.
    void Finish(std::size_t done);
    // The closing summary line, when asked for.
    void Summary(std::string_view text);

private:
    using TClock = std::chrono::steady_clock;
    void ClearProgress();

    std::FILE* out_;
    bool progress_;
    bool summary_;
    std::size_t total_;
    TTimeLeft left_;
    TClock::time_point start_;
    TClock::time_point lastShown_{};
    bool shown_ = false;
};

} // namespace milman_report
