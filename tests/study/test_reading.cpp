// The figures as the pages and the group window show them, and the labels a
// study's groups take.
#include "study/Reading.h"
#include "study/Study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

TEST(Reading, RoundsEveryFigureByOneRule) {
    struct TCase {
        std::optional<double> Value;
        int Decimals;
        const char* Expected;
    };
    const TCase cases[] = {
        {5.6649, 2, "5.66"}, {2.675, 2, "2.67"}, // the double below 2.675
        {-0.004, 2, "0.00"}, {-0.006, 2, "-0.01"},   {7.25, 1, "7.2"},
        {12.0, 0, "12"},     {std::nullopt, 2, "—"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(study::Rounded(c.Value, c.Decimals), c.Expected) << c.Expected;
    }
    EXPECT_EQ(study::PText(0.0004), "< 0.001");
    EXPECT_EQ(study::PText(0.0496), "0.050");
    EXPECT_EQ(study::PText(std::nullopt), "—");
    // Marked by the figure, not by its text: 0.0496 reads 0.050 and is below 0.05.
    EXPECT_TRUE(study::Significant(0.0496));
    EXPECT_FALSE(study::Significant(0.05));
}

// A score that is the same in every record has no p value: Holm's adjustment
// runs over the other 31, and the pages say so.
TEST(Reading, StatesHowManyScoresHolmRanOver) {
    std::vector<analysis::TRespondent> a(4);
    std::vector<analysis::TRespondent> b(5);
    int value = 0;
    for (auto* group : {&a, &b}) {
        for (analysis::TRespondent& r : *group) {
            for (std::size_t i = 0; i < record::kProfileSize; ++i) {
                r.Profile[i] = i == 3 ? 5 : (value++ * 7) % 13;
            }
        }
    }
    const study::TReadingTable table = study::CompareReading(analysis::CompareAllScores(a, b));
    ASSERT_EQ(table.Rows.size(), record::kProfileSize);
    EXPECT_EQ(table.HolmScores, (std::vector<std::size_t>{31, 31}));
    EXPECT_EQ(study::RussianHolmScope(table), "на 31 шкалу");
    EXPECT_EQ(table.Rows[3].Cells[4].Text, "—");
    EXPECT_FALSE(table.Rows[3].Marked);

    study::TReadingTable two = table;
    two.HolmScores = {32, 25};
    EXPECT_EQ(study::RussianHolmScope(two), "на 32 шкалы и 25 шкал");
}

TEST(Study, LabelsAreTheFoldersNamesUnlessGivenOrAlike) {
    EXPECT_EQ(study::Labels({"/data/teachers/", "managers"}, {}),
              (std::vector<std::string>{"teachers", "managers"}));
    EXPECT_EQ(study::Labels({"/data/2023/class", "/data/2024/class/"}, {}),
              (std::vector<std::string>{"2023/class", "2024/class"}));
    EXPECT_EQ(study::Labels({"a", "b"}, {"до", "после"}),
              (std::vector<std::string>{"до", "после"}));
}

} // namespace
