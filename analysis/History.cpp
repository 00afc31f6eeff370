/*
 * Turns the codes that recur among records into per-respondent histories and measures change
 * across them. HistoriesOf takes RepeatedCodes' groups in code order and has OrderSessions sort
 * each one by test date, file name and list index, appending a note for every run of equal or
 * empty dates to one shared list. ChangeOf compares a history's first and last sessions score by
 * score. ReliableChangeIndex scales each change by the standard error of a difference, once
 * ReliabilityProblem has accepted the user's SD and r_xx.
 */
#include "analysis/History.h"

#include <algorithm>
#include <cmath>

namespace analysis {
namespace {

// Puts one code's records in session order and notes what the dates left
// open: equal dates, and dates that cannot be read.
THistory OrderSessions(std::span<const TRespondent> records, TRepeatedCode&& code,
                       std::vector<THistoryNote>& notes) {
    // The code's string and indexes are taken by move, so the history owns them; `code` is left
    // hollow and is not read again.
    THistory history{std::move(code.Code), std::move(code.Indexes)};
    std::vector<std::size_t>& sessions = history.Sessions;
    std::sort(sessions.begin(), sessions.end(), [records](std::size_t a, std::size_t b) {
        const TRespondent& x = records[a];
        const TRespondent& y = records[b];
        // An empty date sorts after every date; then the file name decides.
        const bool xDated = !x.Id.Tested.empty();
        const bool yDated = !y.Id.Tested.empty();
        if (xDated != yDated) {
            return xDated;
        }
        if (x.Id.Tested != y.Id.Tested) {
            return x.Id.Tested < y.Id.Tested;
        }
        // The final tiebreak on list index keeps the comparison a strict order even for two
        // records with the same date and the same file name, so std::sort always gets a consistent
        // ordering.
        return x.File != y.File ? x.File < y.File : a < b;
    });
    // After the sort, records that share a date are adjacent and undated ones come last, so each
    // run [i, end) is one date. A run is noted when its date is empty or when it holds two or more
    // records. Example: dates A, A, B, empty give a SameDate note for the first two and a NoDate
    // note for the last.
    for (std::size_t i = 0; i < sessions.size();) {
        const std::string& tested = records[sessions[i]].Id.Tested;
        std::size_t end = i + 1;
        while (end < sessions.size() && records[sessions[end]].Id.Tested == tested) {
            ++end;
        }
        if (tested.empty() || end - i > 1) {
            THistoryNote note;
            note.Kind =
                tested.empty() ? THistoryNote::TKind::NoDate : THistoryNote::TKind::SameDate;
            note.Code = history.Code;
            note.Tested = tested;
            note.Indexes.assign(sessions.begin() + static_cast<std::ptrdiff_t>(i),
                                sessions.begin() + static_cast<std::ptrdiff_t>(end));
            notes.push_back(std::move(note));
        }
        i = end;
    }
    return history;
}

} // namespace

THistories HistoriesOf(std::span<const TRespondent> records) {
    THistories histories;
    // RepeatedCodes yields only codes with two or more records, so every history has at least two
    // sessions; ChangeOf relies on this when it reads front and back.
    for (TRepeatedCode& code : RepeatedCodes(records)) {
        histories.Histories.push_back(OrderSessions(records, std::move(code), histories.Notes));
    }
    return histories;
}

std::string ReliabilityProblem(const TReliability& reliability) {
    // The conditions are written negated so that NaN fails them, since every comparison with NaN
    // is false.
    if (!(std::isfinite(reliability.Sd) && reliability.Sd > 0.0)) {
        return "sd must be a number above 0";
    }
    if (!(reliability.Rxx >= 0.0 && reliability.Rxx < 1.0)) {
        return "rxx must be at least 0 and below 1";
    }
    return {};
}

std::optional<double> ReliableChangeIndex(double first, double last,
                                          const TReliability& reliability) {
    if (!ReliabilityProblem(reliability).empty()) {
        return std::nullopt;
    }
    // The standard error of the difference of two measurements, each with the
    // standard error of measurement SD √(1 − r_xx).
    const double sDiff = std::sqrt(2.0) * reliability.Sd * std::sqrt(1.0 - reliability.Rxx);
    // Example: SD 10 and r_xx 0.8 give sDiff = √2 · 10 · √0.2 ≈ 6.32. A change from 20 to 35 then
    // gives 15 / 6.32 ≈ 2.37, which is beyond kReliableChangeBound.
    const double rci = (last - first) / sDiff;
    // This catches a NaN or infinite first or last, which ReliabilityProblem does not look at.
    if (!std::isfinite(rci)) {
        return std::nullopt;
    }
    return rci;
}

std::string HistoryName(std::span<const TRespondent> records, const THistory& history) {
    std::string name;
    for (const std::size_t index : history.Sessions) {
        // Later sessions overwrite earlier ones, so the name kept is the latest non-empty one; the
        // result is empty when no session has a name.
        if (!records[index].Id.Name.empty()) {
            name = records[index].Id.Name;
        }
    }
    return name;
}

bool IsReliableChange(double rci) {
    return std::abs(rci) > kReliableChangeBound;
}

THistoryChange ChangeOf(std::span<const TRespondent> records, const THistory& history,
                        const TReliabilities& reliabilities) {
    THistoryChange change;
    const record::TMotivationalProfile& first = records[history.Sessions.front()].Profile;
    const record::TMotivationalProfile& last = records[history.Sessions.back()].Profile;
    // The change is taken in double after conversion. Rci stays unset for any score whose
    // reliability the user left out.
    for (std::size_t i = 0; i < change.Change.size(); ++i) {
        change.First[i] = first[i];
        change.Last[i] = last[i];
        change.Change[i] = static_cast<double>(last[i]) - static_cast<double>(first[i]);
        if (reliabilities[i]) {
            change.Rci[i] = ReliableChangeIndex(change.First[i], change.Last[i], *reliabilities[i]);
        }
    }
    return change;
}

} // namespace analysis
