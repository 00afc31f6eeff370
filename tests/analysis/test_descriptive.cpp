// The tables' text: RFC 4180 fields, and the summary statistics against a
// plain computation over the same scores.
#include "analysis/Compare.h"
#include "analysis/Descriptive.h"
#include "analysis/ScoreNames.h"
#include "analysis/Tables.h"
#include "platform/Streams.h"
#include "tables/Csv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

// Text with no comma, quote, CR or LF, empty and Cyrillic text included, stays bare; any other is
// wrapped in quotes with each inner quote doubled, so one quote becomes four.
TEST(Csv, FieldsAreQuotedOnlyWhereRfc4180Needs) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"Ковылин-Ярский Т.Н.", "Ковылин-Ярский Т.Н."},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", R"("say ""hi""")"},
        {"\"", R"("""")"},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(tables::CsvField(text), expected) << text;
    }
}

// Fixes the names at a few positions, then requires each name to hold only letters, digits and
// underscores, and the whole list to be free of repeats.
TEST(Csv, ScoreColumnNamesAreAsciiIdentifiers) {
    const auto& names = analysis::ScoreColumnNames();
    EXPECT_EQ(names[0], "gl_ideal_P");
    EXPECT_EQ(names[6], "gl_ideal_OD");
    EXPECT_EQ(names[7], "gl_real_P");
    EXPECT_EQ(names[19], "ws_ideal_DR");
    EXPECT_EQ(names[27], "ws_real_OD");
    EXPECT_EQ(names[28], "Ea");
    EXPECT_EQ(names[31], "Fs");
    for (const std::string& name : names) {
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            // The cast keeps UTF-8 bytes from reaching isalnum as negative values, which it does
            // not accept.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        })) << name;
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// Copies exactly ByteSize bytes from the memory stream, so the byte-order mark and CR characters
// reach the string unchanged.
std::string SummaryCsv(const analysis::TScoreStatistics& statistics) {
    platform::TMemoryStream stream;
    tables::WriteCsv(analysis::SummaryTable(statistics), stream);
    return {reinterpret_cast<const char*>(stream.Memory()), stream.ByteSize()};
}

// Statistics the plain way: sort a copy, sum it, sum the squared deviations.
struct TPlain {
    double Mean, Sd, Median;
    int Min, Max;
};
// Sorting a by-value copy leaves the caller's column alone, and at least one value is needed for
// front, back and the division. The sd divides by n - 1: for 1, 2, 4 the mean is 7/3, the squared
// deviations sum to 14/3, and sqrt(7/3) is about 1.5275.
TPlain PlainStatistics(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    const auto n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0.0;
    for (int v : values) {
        squares += (v - mean) * (v - mean);
    }
    // With 4 values half is 2 and the median averages values[1] and values[2]; with 3 it takes
    // values[1].
    const std::size_t half = values.size() / 2;
    const double median =
        values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
    return {mean, values.size() > 1 ? std::sqrt(squares / (n - 1)) : NAN, median, values.front(),
            values.back()};
}

// Also: a comparison of the same records states the same mean and sd to the
// last digit, whatever order the records came in.
TEST(Summary, EqualsAPlainComputation) {
    std::mt19937 random(20260612);
    // One record leaves sd undefined; 2 and 10 give even counts for the median, and 3 and 101 give
    // odd ones.
    for (std::size_t groupSize : {1u, 2u, 3u, 10u, 101u}) {
        std::uniform_int_distribution<int> score(-2, 15);
        analysis::TScoreStatistics statistics;
        std::vector<std::vector<int>> columns(record::kProfileSize);
        for (std::size_t r = 0; r < groupSize; ++r) {
            record::TMotivationalProfile p{};
            for (std::size_t i = 0; i < p.size(); ++i) {
                p[i] = score(random);
                columns[i].push_back(p[i]);
            }
            statistics.Add(p);
        }
        ASSERT_EQ(statistics.Count(), groupSize);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const TPlain plain = PlainStatistics(columns[i]);
            // Mean and sd may differ from these plain sums in the last bits, hence the tolerance;
            // median, min and max must match exactly.
            EXPECT_NEAR(*statistics.Mean(i), plain.Mean, 1e-12);
            EXPECT_DOUBLE_EQ(*statistics.Median(i), plain.Median);
            EXPECT_EQ(*statistics.Min(i), plain.Min);
            EXPECT_EQ(*statistics.Max(i), plain.Max);
            const std::vector<double> values(columns[i].begin(), columns[i].end());
            // Comparing a column with itself must give the summary's optional mean and sd exactly.
            const analysis::TGroupComparison compared = analysis::CompareGroups(values, values);
            EXPECT_EQ(compared.MeanA, statistics.Mean(i));
            EXPECT_EQ(compared.SdA, statistics.Sd(i));
            if (groupSize > 1) {
                EXPECT_NEAR(*statistics.Sd(i), plain.Sd, 1e-12);
            } else {
                EXPECT_FALSE(statistics.Sd(i).has_value());
            }
        }
    }
}

TEST(Summary, TextOfAKnownGroup) {
    // Three records: every score 1, 2 and 4 in turn; then the emotional ones
    // 5, 5, 5. The sd is R's sd(c(1, 2, 4)) to the last digit.
    analysis::TScoreStatistics statistics;
    for (int v : {1, 2, 4}) {
        record::TMotivationalProfile p{};
        p.fill(v);
        // The first emotional score is 5 in every record, so its row, Ea, shows sd 0.
        record::ProfilePart(p, record::TProfilePart::Emotional)[0] = 5;
        statistics.Add(p);
    }
    const std::string text = SummaryCsv(statistics);
    ASSERT_EQ(text.substr(0, 3), tables::kUtf8Bom);
    EXPECT_NE(text.find("\xEF\xBB\xBFscore,n,mean,sd,min,median,max\r\n"
                        "gl_ideal_P,3,2.3333333333333335,1.5275252316519468,1,2,4\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nEa,3,5,0,5,5,5\r\n"), std::string::npos) << text;
    // One line for the header and one per score: no row is missing or doubled, and no field holds
    // a line break.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + record::kProfileSize);

    // An empty summary gives n = 0 and leaves every other field of the row empty.
    const std::string empty = SummaryCsv(analysis::TScoreStatistics());
    EXPECT_NE(empty.find("\r\ngl_ideal_P,0,,,,,\r\n"), std::string::npos) << empty;
}

} // namespace
