/*
 * Composes the program's message lines and keeps a progress line on the same stream. Message
 * clears any progress line, writes through WriteMessage and marks the line gone, so the next
 * Progress redraws it below. Progress feeds TTimeLeft on every call, even with the line off, so
 * the pace starts at the first finished records; Finish forces a last redraw and ends the line.
 */
#include "tools/milman-report/Console.h"

#include "platform/TextEncoding.h"
#include "profile/ProfileModels.h"
#include "record/Record.h"
#include "study/ReadRecords.h"

#include <cmath>

namespace milman_report {
namespace {

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

void WriteMessage(std::FILE* out, std::string_view text) {
    std::string line(kMessagePrefix);
    line += platform::EscapeForTerminal(text);
    line += '\n';
    // Flushed at once so the line shows before any later progress redraw.
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}

std::string RecordFailure(const std::string& path, const std::exception& error) {
    // A failure of the record itself is worded as every list of files not
    // read words it; any other names the file itself, or is told of it.
    const bool ofTheRecord = dynamic_cast<const record::ERecordError*>(&error) != nullptr ||
                             dynamic_cast<const record::ERecordFieldError*>(&error) != nullptr;
    // An error that already names the path is kept as is, so the path is not written twice.
    if (!ofTheRecord && std::string_view(error.what()).find(path) != std::string_view::npos) {
        return error.what();
    }
    return path + ": " + study::FailureReason(error);
}

std::string OutsideChartsNote(const std::string& path,
                              const record::TMotivationalProfile& profile) {
    std::string note;
    for (const int element : profile::ScoresOutsideCharts(profile)) {
        const record::TFieldPlace place = record::ProfileFieldPlace(element);
        // The path opens the note, before the first score only; later scores follow after a comma.
        note += note.empty() ? path + ": " : std::string(", ");
        note += place.Name + " = " + std::to_string(profile[static_cast<std::size_t>(element)]) +
                " (line " + std::to_string(place.Line) + ")";
    }
    return note;
}

std::string SummaryText(std::size_t records, std::string_view verb, std::size_t leftOut,
                        std::size_t skipped) {
    return Counted(records, "record ", "records ") + std::string(verb) + ", " +
           std::to_string(leftOut) + " left out, " + Counted(skipped, "file", "files") + " skipped";
}

void TTimeLeft::Update(std::size_t done, double seconds) {
    done_ = done;
    seconds_ = seconds;
    // Only the first call with records done fixes the start of the pace; calls with 0 leave it
    // unset.
    if (!firstDone_ && done > 0) {
        firstDone_ = done;
        firstSeconds_ = seconds;
    }
}

std::optional<double> TTimeLeft::Pace() const {
    if (!firstDone_) {
        return std::nullopt;
    }
    // First report at 4 records and 2.0 s, now 20 at 4.5 s: 16 records in 2.5 s give 6.4 a second;
    // 7 records, or 0.9 s, would give none.
    const std::size_t records = done_ - *firstDone_;
    const double seconds = seconds_ - firstSeconds_;
    if (records < kSettledRecords || seconds < kSettledSeconds) {
        return std::nullopt;
    }
    return static_cast<double>(records) / seconds;
}

std::optional<double> TTimeLeft::SecondsLeft() const {
    // Also covers done beyond total, where total_ - done_ would wrap around as unsigned.
    if (done_ >= total_) {
        return 0.0;
    }
    const std::optional<double> pace = Pace();
    if (!pace) {
        return std::nullopt;
    }
    return static_cast<double>(total_ - done_) / *pace;
}

TConsole::TConsole(std::FILE* out, bool progress, bool summary, std::size_t total)
    : out_(out), progress_(progress), summary_(summary), total_(total), left_(total),
      start_(TClock::now()) {}

void TConsole::Message(std::string_view text) {
    ClearProgress();
    WriteMessage(out_, text);
    shown_ = false;
}

void TConsole::Progress(std::size_t done, bool force) {
    const TClock::time_point now = TClock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    left_.Update(done, seconds);
    if (!progress_) {
        return;
    }
    // A forced call, or the first after a message cleared the line, always draws.
    if (!force && shown_ && now - lastShown_ < std::chrono::milliseconds(100)) {
        return;
    }
    lastShown_ = now;
    // The settled pace once there is one; until then the mean since the start.
    const double rate =
        left_.Pace().value_or(seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0);
    std::string left = "--:--";
    if (const std::optional<double> remaining = left_.SecondsLeft()) {
        // Rounded to whole seconds, then split: 125.4 becomes 2:05.
        const auto whole = static_cast<long>(std::lround(*remaining));
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", whole / 60, whole % 60);
        left = buffer;
    }
    ClearProgress();
    // Printed by its size, as a string_view's data need not end in a null.
    std::fprintf(out_, "%.*s%zu/%zu records, %.1f records/s, %s left",
                 static_cast<int>(kMessagePrefix.size()), kMessagePrefix.data(), done, total_, rate,
                 left.c_str());
    std::fflush(out_);
    shown_ = true;
}

void TConsole::Finish(std::size_t done) {
    if (progress_) {
        Progress(done, true);
        std::fprintf(out_, "\n");
        std::fflush(out_);
        shown_ = false;
    }
}

void TConsole::Summary(std::string_view text) {
    if (summary_) {
        Message(text);
    }
}

void TConsole::ClearProgress() {
    if (shown_) {
        // Back to the line's start and erase to its end, so a shorter line leaves no leftover
        // characters.
        std::fprintf(out_, "\r\033[K");
    }
}

} // namespace milman_report
