/*
 * ReadReliabilities reads a CSV table with the columns score, sd and rxx into an array indexed by
 * the score's position in analysis::ScoreColumnNames. Each non-blank row sets one score once. An
 * empty sd cell takes the reference group's sd when `groupSds` has one for that score. Every error
 * is an ECsvError naming the file and, for row problems, the row. A table without a usable row
 * fails.
 */
#include "tools/milman-report/Reliability.h"

#include "analysis/ScoreNames.h"
#include "tools/milman-report/CsvReader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace milman_report {
namespace {

// Blanks are trimmed, and in semicolon tables a decimal comma becomes a point, so "0,85" reads as
// 0.85. Empty text or text left after the number gives nullopt.
std::optional<double> ReadNumber(std::string text, char separator) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    text.erase(text.begin(), first);
    if (separator == ';') {
        std::replace(text.begin(), text.end(), ',', '.');
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::size_t FindColumn(const std::vector<std::string>& header, std::string_view name) {
    // Matching is exact: case and blanks around the name count.
    const auto it = std::find(header.begin(), header.end(), name);
    if (it == header.end()) {
        throw ECsvError("row 1: the column " + std::string(name) + " is missing");
    }
    return static_cast<std::size_t>(it - header.begin());
}

// Gives names.size() for a name that is no score; the caller rejects any index at or past the
// array's size.
std::size_t ScoreIndex(const std::string& name) {
    const auto& names = analysis::ScoreColumnNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return static_cast<std::size_t>(it - names.begin());
}

} // namespace

analysis::TReliabilities ReadReliabilities(const std::string& path, const TGroupSds& groupSds) {
    const auto fail = [&path](std::size_t row, const std::string& why) {
        throw ECsvError(path + ", row " + std::to_string(row + 1) + ": " + why);
    };
    TCsvTable table;
    try {
        table = ReadCsv(ReadTableFile(path));
    } catch (const ECsvError& e) {
        throw ECsvError(path + ": " + e.what());
    }
    if (table.Rows.empty()) {
        throw ECsvError(path + ": the table is empty");
    }
    // Positions in order: score, sd, rxx.
    std::array<std::size_t, 3> columns{};
    try {
        columns = {FindColumn(table.Rows[0], "score"), FindColumn(table.Rows[0], "sd"),
                   FindColumn(table.Rows[0], "rxx")};
    } catch (const ECsvError& e) {
        throw ECsvError(path + ", " + e.what());
    }
    analysis::TReliabilities reliabilities;
    for (std::size_t r = 1; r < table.Rows.size(); ++r) {
        // The row is copied so that a short row can be padded.
        std::vector<std::string> row = table.Rows[r];
        if (std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); })) {
            continue;
        }
        // Missing trailing fields read as empty. A missing sd can then fall back to the group's
        // sd, while a missing rxx fails as not a number.
        row.resize(std::max(row.size(), table.Rows[0].size()));
        const std::string& name = row[columns[0]];
        const std::size_t score = ScoreIndex(name);
        if (score >= reliabilities.size()) {
            fail(r, "'" + name + "' is no score (the column names of scores.csv)");
        }
        // A value already set means the score was given in an earlier row.
        if (reliabilities[score]) {
            fail(r, name + " is given twice");
        }
        // A given sd always wins; the group's sd is used only for an empty cell.
        const bool fromGroup = row[columns[1]].empty() && groupSds[score];
        const auto sd = fromGroup ? groupSds[score] : ReadNumber(row[columns[1]], table.Separator);
        const auto rxx = ReadNumber(row[columns[2]], table.Separator);
        if (!sd || !rxx) {
            // The sd cell is named when sd failed, else the rxx cell.
            fail(r, "'" + row[columns[sd ? 2 : 1]] + "' is not a number");
        }
        // A zero group sd is refused here with its own message.
        if (fromGroup && *sd <= 0.0) {
            fail(r, name + ": the reference group's sd is 0, and a change cannot be judged by it");
        }
        const analysis::TReliability reliability{*sd, *rxx};
        if (const std::string problem = analysis::ReliabilityProblem(reliability);
            !problem.empty()) {
            fail(r, std::string(name).append(": ").append(problem));
        }
        reliabilities[score] = reliability;
    }
    // A table whose rows below the header are all blank ends here.
    if (std::none_of(reliabilities.begin(), reliabilities.end(),
                     [](const auto& r) { return r.has_value(); })) {
        throw ECsvError(path + ": the table has no rows below its header");
    }
    return reliabilities;
}

} // namespace milman_report
