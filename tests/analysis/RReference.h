// Reading the figures R computed for the tests (CSV files without quoting,
// written by the R scripts in reference/) and checking ours against them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rreference {

// Agreement asked of every figure: 1e-9 of R's value, or 1e-12 absolute for
// values near zero (a t of 0, the end of an interval near 0).
inline bool Agrees(double ours, double reference) {
    return std::abs(ours - reference) <= std::max(1e-9 * std::abs(reference), 1e-12);
}

inline std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

inline double ParseDouble(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        ADD_FAILURE() << "not a number: '" << text << "'";
    }
    return value;
}

// A space-separated list of values; "NA" is an undefined entry.
inline std::vector<std::optional<double>> ParseList(const std::string& field) {
    std::vector<std::optional<double>> values;
    if (field.empty()) {
        return values;
    }
    for (const std::string& token : Split(field, ' ')) {
        values.push_back(token == "NA" ? std::nullopt : std::optional<double>(ParseDouble(token)));
    }
    return values;
}

inline std::vector<double> ParseValues(const std::string& field) {
    std::vector<double> values;
    for (const auto& value : ParseList(field)) {
        values.push_back(value.value_or(NAN));
    }
    return values;
}

// A CSV file without quoting (no field holds a comma), one map per row from
// the header's names to the fields.
using TRow = std::map<std::string, std::string>;

inline std::vector<TRow> ReadTable(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = Split(line, ',');
    std::vector<TRow> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> fields = Split(line, ',');
        EXPECT_EQ(fields.size(), header.size()) << line;
        TRow row;
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) {
            row[header[i]] = fields[i];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Compares one of our figures with R's field: an empty field is a figure R
// leaves undefined, which ours must leave undefined too.
class TChecker {
public:
    void Check(const std::optional<double>& ours, const TRow& row, const std::string& column) {
        const std::string& field = row.at(column);
        if (field.empty()) {
            EXPECT_FALSE(ours.has_value())
                << column << " is " << *ours << ", R leaves it undefined";
            return;
        }
        const double reference = ParseDouble(field);
        ASSERT_TRUE(ours.has_value()) << column << " is undefined, R has " << field;
        EXPECT_TRUE(std::isfinite(*ours)) << column;
        EXPECT_TRUE(Agrees(*ours, reference)) << column << ": ours " << *ours << ", R " << field
                                              << " (difference " << *ours - reference << ")";
        ++compared_;
        if (reference != 0.0) {
            maxRelative_ = std::max(maxRelative_, std::abs(*ours / reference - 1.0));
        }
    }

    void CheckExact(bool ours, const TRow& row) {
        const std::string& field = row.at("rank_exact");
        if (!field.empty()) {
            EXPECT_EQ(ours, field == "1") << "rank_exact";
        }
    }

    std::size_t Compared() const { return compared_; }
    double MaxRelative() const { return maxRelative_; }

private:
    std::size_t compared_ = 0;
    double maxRelative_ = 0.0;
};

} // namespace rreference
