// The group and session comparisons against R: a checked-in table of cases
// computed by R's t.test, wilcox.test and p.adjust (reference/make_reference.R),
// and, where R is installed, cases drawn here and handed to R live. Then the
// exact rank distributions against brute-force counts and their totals.
#include "analysis/Compare.h"
#include "analysis/RankDistributions.h"

#include "tests/analysis/RReference.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace rreference;

const fs::path kReferenceDir = fs::path(ANALYSIS_TEST_DIR) / "reference";

// Checks one row of comparisons.csv, or of the live test's output, in full;
// Undefined must say something exactly when some figure is undefined.
void CheckRow(const TRow& row, TChecker& checker) {
    SCOPED_TRACE(row.at("kind") + " '" + row.at("name") + "'");
    const std::vector<double> a = ParseValues(row.at("a"));
    const std::vector<double> b = ParseValues(row.at("b"));
    if (row.at("kind") == "groups") {
        const analysis::TGroupComparison c = analysis::CompareGroups(a, b);
        EXPECT_EQ(c.NA, a.size());
        EXPECT_EQ(c.NB, b.size());
        checker.Check(c.MeanA, row, "mean_a");
        checker.Check(c.SdA, row, "sd_a");
        checker.Check(c.MeanB, row, "mean_b");
        checker.Check(c.SdB, row, "sd_b");
        checker.Check(c.Diff, row, "mean_diff");
        checker.Check(c.WelchT, row, "t");
        checker.Check(c.WelchDf, row, "df");
        checker.Check(c.WelchP, row, "p");
        checker.Check(c.DiffCiLow, row, "ci_low");
        checker.Check(c.DiffCiHigh, row, "ci_high");
        checker.Check(c.MwU, row, "rank_stat");
        checker.Check(c.MwP, row, "rank_p");
        checker.CheckExact(c.MwExact, row);
        checker.Check(c.CohenD, row, "d");
        checker.Check(c.HedgesG, row, "g");
        const bool allDefined = c.MeanA && c.SdA && c.MeanB && c.SdB && c.Diff && c.WelchT &&
                                c.WelchDf && c.WelchP && c.DiffCiLow && c.DiffCiHigh && c.MwU &&
                                c.MwP && c.CohenD && c.HedgesG;
        EXPECT_EQ(c.Undefined.empty(), allDefined) << "Undefined: '" << c.Undefined << "'";
    } else {
        ASSERT_EQ(row.at("kind"), "paired");
        const analysis::TPairedComparison c = analysis::ComparePaired(a, b);
        EXPECT_EQ(c.NPairs, a.size());
        checker.Check(c.Mean1, row, "mean_a");
        checker.Check(c.Mean2, row, "mean_b");
        checker.Check(c.MeanDiff, row, "mean_diff");
        checker.Check(c.SdDiff, row, "sd_diff");
        checker.Check(c.T, row, "t");
        checker.Check(c.Df, row, "df");
        checker.Check(c.P, row, "p");
        checker.Check(c.DiffCiLow, row, "ci_low");
        checker.Check(c.DiffCiHigh, row, "ci_high");
        checker.Check(c.WilcoxonV, row, "rank_stat");
        checker.Check(c.WilcoxonP, row, "rank_p");
        checker.CheckExact(c.WilcoxonExact, row);
        checker.Check(c.Dz, row, "d");
        const bool allDefined = c.Mean1 && c.Mean2 && c.MeanDiff && c.SdDiff && c.T && c.Df &&
                                c.P && c.DiffCiLow && c.DiffCiHigh && c.WilcoxonV && c.WilcoxonP &&
                                c.Dz;
        EXPECT_EQ(c.Undefined.empty(), allDefined) << "Undefined: '" << c.Undefined << "'";
    }
}

TEST(CompareReference, EveryCaseAgreesWithR) {
    const std::vector<TRow> rows = ReadTable(kReferenceDir / "comparisons.csv");
    ASSERT_GE(rows.size(), 30U);
    TChecker checker;
    for (const TRow& row : rows) {
        CheckRow(row, checker);
    }
    std::cout << rows.size() << " cases, " << checker.Compared()
              << " figures, largest relative difference " << checker.MaxRelative() << '\n';
}

TEST(CompareReference, HolmAgreesWithPAdjust) {
    const std::vector<TRow> rows = ReadTable(kReferenceDir / "holm.csv");
    ASSERT_GE(rows.size(), 8U);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.at("name"));
        const std::vector<std::optional<double>> p = ParseList(row.at("p"));
        const std::vector<std::optional<double>> expected = ParseList(row.at("adjusted"));
        const std::vector<std::optional<double>> adjusted = analysis::HolmAdjust(p);
        ASSERT_EQ(adjusted.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(adjusted[i].has_value(), expected[i].has_value()) << "entry " << i;
            if (expected[i]) {
                EXPECT_TRUE(Agrees(*adjusted[i], *expected[i]))
                    << "entry " << i << ": " << *adjusted[i] << " vs " << *expected[i];
            }
        }
    }
    EXPECT_TRUE(analysis::HolmAdjust({}).empty());
}

// What the table cannot hold: inputs R refuses before computing anything.
TEST(CompareEdges, InputsRCannotTake) {
    const std::vector<double> none;
    const std::vector<double> some = {1.0, 2.0, 4.0};

    const analysis::TGroupComparison empty = analysis::CompareGroups(none, none);
    EXPECT_FALSE(empty.MeanA || empty.MeanB || empty.Diff || empty.WelchP || empty.MwU ||
                 empty.MwP || empty.CohenD);
    EXPECT_NE(empty.Undefined.find("group A has no records"), std::string::npos);

    const analysis::TPairedComparison noPairs = analysis::ComparePaired(none, none);
    EXPECT_EQ(noPairs.NPairs, 0U);
    EXPECT_FALSE(noPairs.Mean1 || noPairs.MeanDiff || noPairs.P || noPairs.WilcoxonV);
    EXPECT_FALSE(noPairs.Undefined.empty());

    const std::vector<double> withNan = {1.0, NAN, 3.0};
    const analysis::TGroupComparison notFinite = analysis::CompareGroups(withNan, some);
    EXPECT_FALSE(notFinite.MeanA || notFinite.MeanB || notFinite.WelchP || notFinite.MwP);
    EXPECT_FALSE(notFinite.Undefined.empty());
    const std::vector<double> withInf = {1.0, INFINITY, 3.0};
    const analysis::TPairedComparison pairedInf = analysis::ComparePaired(some, withInf);
    EXPECT_FALSE(pairedInf.Mean1 || pairedInf.MeanDiff || pairedInf.P || pairedInf.WilcoxonP);
    EXPECT_FALSE(pairedInf.Undefined.empty());

    // Values whose squares leave the range of doubles: what cannot be
    // computed is undefined, not infinite.
    const std::vector<double> huge = {1e300, -1e300, 5e299};
    const analysis::TGroupComparison overflow = analysis::CompareGroups(huge, some);
    const analysis::TPairedComparison pairedOverflow = analysis::ComparePaired(huge, some);
    for (const auto& figure : {overflow.MeanA,
                               overflow.SdA,
                               overflow.MeanB,
                               overflow.SdB,
                               overflow.Diff,
                               overflow.DiffCiLow,
                               overflow.DiffCiHigh,
                               overflow.WelchT,
                               overflow.WelchDf,
                               overflow.WelchP,
                               overflow.MwU,
                               overflow.MwP,
                               overflow.CohenD,
                               overflow.HedgesG,
                               pairedOverflow.Mean1,
                               pairedOverflow.Mean2,
                               pairedOverflow.MeanDiff,
                               pairedOverflow.SdDiff,
                               pairedOverflow.DiffCiLow,
                               pairedOverflow.DiffCiHigh,
                               pairedOverflow.T,
                               pairedOverflow.Df,
                               pairedOverflow.P,
                               pairedOverflow.WilcoxonV,
                               pairedOverflow.WilcoxonP,
                               pairedOverflow.Dz}) {
        EXPECT_TRUE(!figure || std::isfinite(*figure));
    }
    EXPECT_FALSE(overflow.SdA || overflow.WelchP || overflow.CohenD);
    EXPECT_TRUE(overflow.MwP.has_value());
    EXPECT_FALSE(overflow.Undefined.empty());
    EXPECT_FALSE(pairedOverflow.SdDiff || pairedOverflow.P || pairedOverflow.Dz);
    EXPECT_TRUE(pairedOverflow.WilcoxonP.has_value());
    EXPECT_FALSE(pairedOverflow.Undefined.empty());

    EXPECT_THROW(analysis::ComparePaired(some, std::vector<double>{1.0}), std::invalid_argument);
}

// Cohen's d and Hedges' g need a spread within each group. A group of one
// record once gave d from the other group's variance alone, and with three
// records in all g came out 0 (Hedges' factor 1 - 3 / (4 * 3 - 9) is 0).
TEST(CompareEdges, EffectSizesNeedTwoRecordsInEachGroup) {
    struct TCase {
        std::vector<double> A, B;
        const char* Reason; // nullptr: d and g are defined
    };
    const std::vector<TCase> cases = {
        {{4.0}, {1.0, 2.0}, "group A has fewer than 2 records"},
        {{1.0, 2.0}, {4.0}, "group B has fewer than 2 records"},
        {{5.0}, {1.0, 2.0, 3.0, 6.0}, "group A has fewer than 2 records"},
        {{1.0, 2.0, 3.0, 6.0, 8.0}, {5.0}, "group B has fewer than 2 records"},
        {{1.0, 3.0}, {2.0, 6.0}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.A) + " and " + ::testing::PrintToString(c.B));
        const analysis::TGroupComparison comparison = analysis::CompareGroups(c.A, c.B);
        if (c.Reason == nullptr) {
            ASSERT_TRUE(comparison.CohenD && comparison.HedgesG);
            EXPECT_NE(*comparison.HedgesG, 0.0);
            continue;
        }
        EXPECT_FALSE(comparison.CohenD.has_value()) << *comparison.CohenD;
        EXPECT_FALSE(comparison.HedgesG.has_value()) << *comparison.HedgesG;
        EXPECT_TRUE(comparison.Diff.has_value()) << "the means stay";
        EXPECT_NE(comparison.Undefined.find(c.Reason), std::string::npos) << comparison.Undefined;
    }
}

// The reasons given for undefined figures name what is wrong with the data.
TEST(CompareEdges, UndefinedSaysWhy) {
    struct TCase {
        std::vector<double> A, B;
        bool Paired;
        const char* Reason;
    };
    const std::vector<TCase> cases = {
        {{5.0}, {1.0, 2.0}, false, "group A has fewer than 2 records"},
        {{1.0, 2.0}, {}, false, "group B has no records"},
        {{2.0, 2.0}, {5.0, 5.0, 5.0}, false, "neither group varies"},
        {{3.0, 3.0}, {3.0, 3.0}, false, "both groups have the same value throughout"},
        {{1.0, 2.0}, {1.0, 2.0}, true, "every difference is zero"},
        {{1.0, 2.0, 3.0}, {2.0, 3.0, 4.0}, true, "every difference is the same"},
        {{1.0}, {2.0}, true, "fewer than 2 pairs"},
    };
    for (const TCase& c : cases) {
        const std::string undefined = c.Paired ? analysis::ComparePaired(c.A, c.B).Undefined
                                               : analysis::CompareGroups(c.A, c.B).Undefined;
        EXPECT_NE(undefined.find(c.Reason), std::string::npos)
            << "'" << undefined << "' lacks '" << c.Reason << "'";
    }
}

// Where Rscript is found on PATH.
std::optional<fs::path> FindRscript() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return std::nullopt;
    }
    for (const std::string& dir : Split(path, ':')) {
        if (dir.empty()) {
            continue;
        }
        const fs::path candidate = fs::path(dir) / "Rscript";
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Values in 64ths: every one has a short exact decimal form, so R reads back
// the very doubles written here (R's own number reader may be off by a unit in
// the last place on long digit strings).
std::string ValuesField(const std::vector<double>& values) {
    std::string field;
    for (const double v : values) {
        if (!field.empty()) {
            field += ' ';
        }
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        field.append(buffer, result.ptr);
    }
    return field;
}

// Cases drawn around the switches between exact and normal p values (49 and
// 50 values, zero differences), with integer scores (ties) and finer values.
std::string LiveCases() {
    std::mt19937 random(20240611U);
    const auto draw = [&random](std::size_t n, bool scores, int shift) {
        std::uniform_int_distribution<int> score(0, 13);
        std::uniform_int_distribution<int> fine(0, 64 * 40);
        std::vector<double> values(n);
        for (double& v : values) {
            v = scores ? score(random) + shift : (fine(random) + 64 * shift) / 64.0;
        }
        return values;
    };
    std::ostringstream out;
    out << "kind,name,a,b\n";
    const std::size_t groupSizes[][2] = {{1, 3},   {2, 2},   {3, 8},   {10, 12},
                                         {25, 49}, {48, 49}, {49, 49}, {49, 50},
                                         {50, 49}, {50, 50}, {51, 70}, {120, 90}};
    int index = 0;
    for (const auto& sizes : groupSizes) {
        for (const bool scores : {true, false}) {
            const int shift = index % 3;
            out << "groups,g" << index++ << ',' << ValuesField(draw(sizes[0], scores, 0)) << ','
                << ValuesField(draw(sizes[1], scores, shift)) << '\n';
        }
    }
    const std::size_t pairCounts[] = {1, 2, 5, 20, 48, 49, 50, 60, 200};
    for (const std::size_t n : pairCounts) {
        for (const bool scores : {true, false}) {
            const std::vector<double> first = draw(n, scores, 0);
            std::vector<double> second = draw(n, scores, 0);
            // Most pairs change little; some not at all.
            for (std::size_t i = 0; i < n; ++i) {
                if (i % 7 == 3) {
                    second[i] = first[i];
                } else if (scores) {
                    second[i] = first[i] + (second[i] - 6.0) / 3.0;
                }
            }
            // A variant without zero differences, for the exact test.
            if (!scores && n % 2 == 1) {
                for (std::size_t i = 0; i < n; ++i) {
                    second[i] =
                        first[i] + static_cast<double>(i + 1) / 64.0 * (i % 3 == 0 ? -1.0 : 1.0);
                }
            }
            out << "paired,p" << index++ << ',' << ValuesField(first) << ',' << ValuesField(second)
                << '\n';
        }
    }
    return out.str();
}

TEST(CompareLive, DrawnCasesAgreeWithR) {
    const std::optional<fs::path> rscript = FindRscript();
    if (!rscript) {
        GTEST_SKIP() << "Rscript is not on PATH";
    }
    const testsupport::TTempFolder folder;
    const fs::path input = folder.Path() / "cases.csv";
    const fs::path output = folder.Path() / "figures.csv";
    {
        std::ofstream out(input);
        out << LiveCases();
    }
    const std::string command =
        Quoted(rscript->string()) + " " + Quoted((kReferenceDir / "make_reference.R").string()) +
        " --cases " + Quoted(input.string()) + " " + Quoted(output.string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<TRow> rows = ReadTable(output);
    ASSERT_GE(rows.size(), 40U);
    TChecker checker;
    for (const TRow& row : rows) {
        CheckRow(row, checker);
    }
    std::cout << rows.size() << " cases, " << checker.Compared()
              << " figures, largest relative difference " << checker.MaxRelative() << '\n';
}

// Brute force: U of every choice of which of the m + n ranks are A's.
std::vector<double> CountUByEnumeration(std::size_t m, std::size_t n) {
    std::vector<double> counts(m * n + 1, 0.0);
    const std::size_t total = m + n;
    for (unsigned mask = 0; mask < (1U << total); ++mask) {
        if (static_cast<std::size_t>(std::popcount(mask)) != m) {
            continue;
        }
        // U counts the pairs (a in A, b in B) with b below a.
        std::size_t u = 0;
        std::size_t bSeen = 0;
        for (std::size_t rank = 0; rank < total; ++rank) {
            if ((mask >> rank) & 1U) {
                u += bSeen;
            } else {
                ++bSeen;
            }
        }
        counts[u] += 1.0;
    }
    return counts;
}

std::vector<double> CountVByEnumeration(std::size_t n) {
    std::vector<double> counts(n * (n + 1) / 2 + 1, 0.0);
    for (unsigned mask = 0; mask < (1U << n); ++mask) {
        std::size_t v = 0;
        for (std::size_t rank = 1; rank <= n; ++rank) {
            if ((mask >> (rank - 1)) & 1U) {
                v += rank;
            }
        }
        counts[v] += 1.0;
    }
    return counts;
}

TEST(RankDistributions, SmallSizesMatchEnumeration) {
    for (std::size_t m = 0; m <= 7; ++m) {
        for (std::size_t n = 0; n <= 7; ++n) {
            EXPECT_EQ(analysis::MannWhitneyCounts(m, n), CountUByEnumeration(m, n))
                << "m " << m << ", n " << n;
        }
    }
    for (std::size_t n = 0; n <= 14; ++n) {
        EXPECT_EQ(analysis::SignedRankCounts(n), CountVByEnumeration(n)) << "n " << n;
    }
}

// The counts of U by the plain recurrence, which only ever adds: the largest
// of the m + n values is either in B (m, n - 1 at u) or in A, above all n of
// B (m - 1, n at u - n). One pass over j = 1 .. 49 yields every pair of sizes
// up to 49, each checked against MannWhitneyCounts, whose subtractions would
// lose digits first at the largest sizes.
TEST(RankDistributions, EverySizeOfTheExactTestMatchesTheRecurrence) {
    constexpr std::size_t kLargest = 49;
    // row[i] holds the counts for sizes i and j.
    std::vector<std::vector<double>> row(kLargest + 1, std::vector<double>(1, 1.0));
    double worst = 0.0;
    for (std::size_t j = 1; j <= kLargest; ++j) {
        for (std::size_t i = 1; i <= kLargest; ++i) {
            std::vector<double>& current = row[i];
            current.resize(i * j + 1, 0.0);
            const std::vector<double>& fewer = row[i - 1];
            for (std::size_t u = 0; u < fewer.size(); ++u) {
                current[u + j] += fewer[u];
            }
        }
        for (std::size_t i = 1; i <= kLargest; ++i) {
            const std::vector<double> counts = analysis::MannWhitneyCounts(i, j);
            ASSERT_EQ(counts.size(), row[i].size());
            for (std::size_t u = 0; u < counts.size(); ++u) {
                worst = std::max(worst, std::abs(counts[u] / row[i][u] - 1.0));
            }
        }
    }
    EXPECT_LT(worst, 1e-13);
}

TEST(RankDistributions, LargestExactSizes) {
    // 49 + 49: C(98, 49) orders in all.
    const std::vector<double> u = analysis::MannWhitneyCounts(49, 49);
    ASSERT_EQ(u.size(), 49U * 49U + 1U);
    long double total = 0.0L;
    for (const double count : u) {
        total += count;
    }
    long double choose = 1.0L;
    for (int i = 1; i <= 49; ++i) {
        choose = choose * (49 + i) / i;
    }
    EXPECT_NEAR(static_cast<double>(total / choose), 1.0, 1e-13);
    EXPECT_EQ(u[0], 1.0);
    EXPECT_EQ(u[1], 1.0);
    EXPECT_EQ(u[2], 2.0);

    // 49 pairs: the counts stay below 2^53 and are exact.
    const std::vector<double> v = analysis::SignedRankCounts(49);
    ASSERT_EQ(v.size(), 49U * 50U / 2U + 1U);
    double vTotal = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i], v[v.size() - 1 - i]) << "v " << i;
        vTotal += v[i];
    }
    EXPECT_EQ(vTotal, std::ldexp(1.0, 49));

    // R: 2 * pwilcox(900, 49, 49), 2 * pwilcox(1500, 49, 49, lower.tail =
    // FALSE) and 2 * psignrank(400, 49).
    EXPECT_NEAR(analysis::MannWhitneyExactP(900.0, 49, 49), 0.032617727051748369, 1e-15);
    EXPECT_NEAR(analysis::MannWhitneyExactP(1501.0, 49, 49), 0.032617727051748369, 1e-15);
    EXPECT_NEAR(analysis::SignedRankExactP(400.0, 49), 0.034126150715554367, 1e-15);
    // At the centre both tails hold half or more; the p value is capped at 1.
    EXPECT_NEAR(analysis::MannWhitneyExactP(1200.0, 49, 49), 1.0, 1e-13);
    EXPECT_NEAR(analysis::MannWhitneyExactP(1201.0, 49, 49), 1.0, 1e-13);
    EXPECT_EQ(analysis::SignedRankExactP(612.0, 49), 1.0);
    EXPECT_EQ(analysis::SignedRankExactP(613.0, 49), 1.0);
}

} // namespace
