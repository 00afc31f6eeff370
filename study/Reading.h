// The figures of a group, of two groups compared or of two sessions compared
// as a reader sees them, on a page and in a window: one row per score,
// rounded by one rule, significant rows marked, and the exact figure kept
// beside each text.
#pragma once

#include "analysis/Descriptive.h"
#include "analysis/Groups.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace study {

// A p value below which a row is marked as significant.
inline constexpr double kSignificance = 0.05;

// A figure for reading: "5.66" with `decimals` decimals, "—" where undefined.
std::string Rounded(const std::optional<double>& value, int decimals = 2);
// A p value for reading: "0.012", "< 0.001", "—" where undefined.
std::string PText(const std::optional<double>& p);
bool Significant(const std::optional<double>& p);

// What a column of a reading table holds; each program names it in its
// reader's language.
enum class TReadingColumn {
    N,
    Mean,
    Sd,
    Min,
    Median,
    Max,
    MeanA,
    MeanB,
    DiffAB,
    CohenD,
    WelchP, // Holm-adjusted, as every p of these tables
    MannWhitneyP,
    Mean1,
    Mean2,
    Diff21,
    Dz,
    PairedP,
    WilcoxonP,
};
// The column's name on the pages, which are Russian.
std::string RussianName(TReadingColumn column);

struct TReadingCell {
    std::string Text;
    std::optional<double> Exact; // the figure rounded, where there is one
};

struct TReadingRow {
    std::size_t Score = 0;           // its index in the profile
    std::vector<TReadingCell> Cells; // one per column, after the score
    bool Marked = false;             // a p value below kSignificance
};

struct TReadingTable {
    std::vector<TReadingColumn> Columns;
    std::vector<TReadingRow> Rows;
    // How many scores each test's Holm adjustment ran over: those whose p
    // value is defined. Empty for a table without tests.
    std::vector<std::size_t> HolmScores;
};

// Over how many scores the p values of column `column` (an index into
// Columns) were adjusted; 0 for a column that holds no p value.
std::size_t HolmScoresOf(const TReadingTable& table, std::size_t column);

TReadingTable GroupReading(const analysis::TScoreStatistics& statistics);
TReadingTable CompareReading(const analysis::TGroupComparisons& comparisons);
TReadingTable RetestReading(const analysis::TPairedComparisons& comparisons);

// "на 32 шкалы": over how many scores the Holm adjustment ran, for the
// pages; "на 31 шкалу и 32 шкалы" when the two tests differ, in the
// columns' order.
std::string RussianHolmScope(const TReadingTable& table);

} // namespace study
