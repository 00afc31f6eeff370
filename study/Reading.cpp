/*
 * Turns descriptive statistics, two-group comparisons and paired session comparisons into tables
 * for reading: one row per profile score, each cell holding its rounded text beside the unrounded
 * value. Rounding goes through Rounded and PText, and marking goes through Significant against
 * kSignificance. The comparison tables also record, in the order of their p columns, how many
 * scores had a defined p for each test. HolmScoresOf and RussianHolmScope read those counts back.
 */
#include "study/Reading.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace study {
namespace {

using TColumn = TReadingColumn;

// Two decimals by default; Exact keeps the unrounded value.
TReadingCell Figure(const std::optional<double>& value, int decimals = 2) {
    return {Rounded(value, decimals), value};
}

// Zero decimals, for counts and extremes.
TReadingCell Whole(const std::optional<double>& value) {
    return {Rounded(value, 0), value};
}

TReadingCell P(const std::optional<double>& p) {
    return {PText(p), p};
}

// The number of scores whose adjusted p is defined, taken as the number each Holm adjustment ran
// over.
std::size_t Defined(const std::array<std::optional<double>, record::kProfileSize>& p) {
    return static_cast<std::size_t>(
        std::count_if(p.begin(), p.end(), [](const auto& value) { return value.has_value(); }));
}

// "32 шкалы", "31 шкалу", "25 шкал": the accusative after "на".
std::string Scores(std::size_t n) {
    // Numbers ending in 11 to 14 take "шкал" whatever their last digit: 12 gives "12 шкал", 21
    // gives "21 шкалу", 23 gives "23 шкалы", and 25 or 30 give "шкал".
    const std::size_t last = n % 10;
    const bool teen = n % 100 >= 11 && n % 100 <= 14;
    const char* word = teen || last == 0 || last >= 5 ? "шкал" : last == 1 ? "шкалу" : "шкалы";
    return std::to_string(n) + " " + word;
}

} // namespace

std::string Rounded(const std::optional<double>& value, int decimals) {
    if (!value) {
        return "—";
    }
    std::array<char, 64> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.*f", decimals, *value);
    // A negative return from snprintf gives an empty string.
    std::string rounded(text.data(), static_cast<std::size_t>(std::max(length, 0)));
    // "-0.00" reads as a figure below zero that is not there.
    if (rounded.find_first_not_of("-0.") == std::string::npos && rounded.front() == '-') {
        rounded.erase(0, 1);
    }
    return rounded;
}

std::string PText(const std::optional<double>& p) {
    if (!p) {
        return "—";
    }
    // A p below 0.001 is never shown as "0.000"; from 0.001 up it gets three decimals, so 0.0123
    // reads "0.012".
    return *p < 0.001 ? "< 0.001" : Rounded(p, 3);
}

bool Significant(const std::optional<double>& p) {
    // An undefined p is never significant, and neither is a p of exactly 0.05.
    return p && *p < kSignificance;
}

std::string RussianName(TReadingColumn column) {
    switch (column) {
    case TColumn::N:
        return "n";
    case TColumn::Mean:
        return "Среднее";
    case TColumn::Sd:
        return "Ст. откл.";
    case TColumn::Min:
        return "Мин.";
    case TColumn::Median:
        return "Медиана";
    case TColumn::Max:
        return "Макс.";
    case TColumn::MeanA:
        return "Среднее A";
    case TColumn::MeanB:
        return "Среднее B";
    case TColumn::DiffAB:
        return "A − B";
    case TColumn::CohenD:
        return "d";
    case TColumn::WelchP:
        return "p Уэлча*";
    case TColumn::MannWhitneyP:
        return "p Манна — Уитни*";
    case TColumn::Mean1:
        return "Среднее 1";
    case TColumn::Mean2:
        return "Среднее 2";
    case TColumn::Diff21:
        return "2 − 1";
    case TColumn::Dz:
        return "d_z";
    case TColumn::PairedP:
        return "p t-крит.*";
    case TColumn::WilcoxonP:
        return "p Уилкоксона*";
    }
    // Reached only for a value that is none of the enumerators, which gives an empty name.
    return {};
}

std::size_t HolmScoresOf(const TReadingTable& table, std::size_t column) {
    // HolmScores follows the p columns in their order.
    std::size_t test = 0;
    // `test` counts the p columns passed so far, so the k-th p column maps to HolmScores[k]. In
    // CompareReading's columns, index 5 (MannWhitneyP) is the second p column and gives
    // HolmScores[1]. The loop stops once every count is used, so a p column beyond them gives 0.
    for (std::size_t i = 0; i < table.Columns.size() && test < table.HolmScores.size(); ++i) {
        const TColumn c = table.Columns[i];
        if (c == TColumn::WelchP || c == TColumn::MannWhitneyP || c == TColumn::PairedP ||
            c == TColumn::WilcoxonP) {
            if (i == column) {
                return table.HolmScores[test];
            }
            ++test;
        }
    }
    return 0;
}

TReadingTable GroupReading(const analysis::TScoreStatistics& s) {
    TReadingTable table;
    table.Columns = {TColumn::N,   TColumn::Mean,   TColumn::Sd,
                     TColumn::Min, TColumn::Median, TColumn::Max};
    // The group's count, the same in every row.
    const auto n = static_cast<double>(s.Count());
    for (std::size_t i = 0; i < record::kProfileSize; ++i) {
        const auto min = s.Min(i);
        const auto max = s.Max(i);
        // Min and Max are rewrapped as optional<double> so that Whole can show them with no
        // decimals; the median gets one decimal.
        table.Rows.push_back(
            {i,
             {Whole(n), Figure(s.Mean(i)), Figure(s.Sd(i)),
              Whole(min ? std::optional<double>(*min) : std::nullopt), Figure(s.Median(i), 1),
              Whole(max ? std::optional<double>(*max) : std::nullopt)}});
    }
    return table;
}

TReadingTable CompareReading(const analysis::TGroupComparisons& c) {
    TReadingTable table;
    table.Columns = {TColumn::MeanA,  TColumn::MeanB,  TColumn::DiffAB,
                     TColumn::CohenD, TColumn::WelchP, TColumn::MannWhitneyP};
    for (std::size_t i = 0; i < record::kProfileSize; ++i) {
        const analysis::TGroupComparison& s = c.Scores[i];
        // A row is marked when either of its adjusted p values is below kSignificance.
        table.Rows.push_back({i,
                              {Figure(s.MeanA), Figure(s.MeanB), Figure(s.Diff), Figure(s.CohenD),
                               P(c.WelchPHolm[i]), P(c.MwPHolm[i])},
                              Significant(c.WelchPHolm[i]) || Significant(c.MwPHolm[i])});
    }
    // Two counts, in the order of the WelchP and MannWhitneyP columns, as HolmScoresOf expects.
    table.HolmScores = {Defined(c.WelchPHolm), Defined(c.MwPHolm)};
    return table;
}

TReadingTable RetestReading(const analysis::TPairedComparisons& c) {
    TReadingTable table;
    table.Columns = {TColumn::Mean1, TColumn::Mean2,   TColumn::Diff21,
                     TColumn::Dz,    TColumn::PairedP, TColumn::WilcoxonP};
    for (std::size_t i = 0; i < record::kProfileSize; ++i) {
        const analysis::TPairedComparison& s = c.Scores[i];
        table.Rows.push_back({i,
                              {Figure(s.Mean1), Figure(s.Mean2), Figure(s.MeanDiff), Figure(s.Dz),
                               P(c.PHolm[i]), P(c.WilcoxonPHolm[i])},
                              Significant(c.PHolm[i]) || Significant(c.WilcoxonPHolm[i])});
    }
    // In the order of the PairedP and WilcoxonP columns.
    table.HolmScores = {Defined(c.PHolm), Defined(c.WilcoxonPHolm)};
    return table;
}

std::string RussianHolmScope(const TReadingTable& table) {
    // A table without tests, such as GroupReading's, gives an empty scope.
    if (table.HolmScores.empty()) {
        return {};
    }
    std::string scope = "на " + Scores(table.HolmScores.front());
    for (std::size_t i = 1; i < table.HolmScores.size(); ++i) {
        // Only counts that differ from the first are added: counts 32 and 32 give "на 32 шкалы",
        // while 31 and 32 give "на 31 шкалу и 32 шкалы".
        if (table.HolmScores[i] != table.HolmScores.front()) {
            scope += " и " + Scores(table.HolmScores[i]);
        }
    }
    return scope;
}

} // namespace study
