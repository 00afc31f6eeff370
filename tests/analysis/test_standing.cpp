// The figures of one respondent against base R (reference/make_standing.R):
// the ideal-real figures of a sphere's profile and a score's standing in a
// reference group, ties, values outside the group's range, groups too small
// or without spread and the respondent's own record left out included. Then
// the split of d² on random profiles, and which record of a reference group is
// the respondent's own.
#include "analysis/ProfileFigures.h"
#include "analysis/Standing.h"
#include "study/ReferenceGroup.h"

#include "tests/analysis/RReference.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rreference::ParseDouble;
using rreference::ParseValues;
using rreference::TChecker;
using rreference::TRow;

const fs::path kReferenceDir = fs::path(ANALYSIS_TEST_DIR) / "reference";

std::array<std::int32_t, record::kScaleCount> Scales(const std::string& field) {
    const std::vector<double> values = ParseValues(field);
    EXPECT_EQ(values.size(), std::size_t{record::kScaleCount}) << field;
    std::array<std::int32_t, record::kScaleCount> scales{};
    for (std::size_t i = 0; i < scales.size() && i < values.size(); ++i) {
        scales[i] = static_cast<std::int32_t>(values[i]);
    }
    return scales;
}

void Put(record::TMotivationalProfile& profile, record::TProfilePart part,
         const std::array<std::int32_t, record::kScaleCount>& scales) {
    std::copy(scales.begin(), scales.end(), record::ProfilePart(profile, part).begin());
}

TEST(ProfileFigures, AgreeWithR) {
    const std::vector<TRow> rows = rreference::ReadTable(kReferenceDir / "profile_figures.csv");
    ASSERT_GE(rows.size(), 8u);
    TChecker checker;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.at("name"));
        const auto ideal = Scales(row.at("ideal"));
        const auto real = Scales(row.at("real"));
        // The work/study sphere holds the case the other way round: every
        // figure but the gaps' signs is the same.
        record::TMotivationalProfile profile{};
        Put(profile, record::TProfilePart::GeneralIdeal, ideal);
        Put(profile, record::TProfilePart::GeneralReal, real);
        Put(profile, record::TProfilePart::WorkIdeal, real);
        Put(profile, record::TProfilePart::WorkReal, ideal);
        const analysis::TProfileFigures figures = analysis::FiguresOf(profile);
        for (std::size_t s = 0; s < figures.size(); ++s) {
            const analysis::TSphereFigures& f = figures[s];
            for (std::size_t i = 0; i < ideal.size(); ++i) {
                EXPECT_EQ(f.Gap[i], s == 0 ? real[i] - ideal[i] : ideal[i] - real[i]);
            }
            checker.Check(f.D, row, "d");
            checker.Check(f.Level, row, "level");
            checker.Check(f.Spread, row, "spread");
            checker.Check(f.Shape, row, "shape");
            checker.Check(f.R, row, "r");
        }
    }
}

TEST(Standing, AgreesWithR) {
    const std::vector<TRow> rows = rreference::ReadTable(kReferenceDir / "standing.csv");
    ASSERT_GE(rows.size(), 10u);
    TChecker checker;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.at("name"));
        // Every score of a member holds its value in the group, so that all
        // 32 sorted columns are exercised; the respondent's own record, when
        // in the group, is its last member.
        std::vector<record::TMotivationalProfile> members;
        for (const double value : ParseValues(row.at("group"))) {
            record::TMotivationalProfile member{};
            member.fill(static_cast<std::int32_t>(value));
            members.push_back(member);
        }
        record::TMotivationalProfile respondent{};
        respondent.fill(static_cast<std::int32_t>(ParseDouble(row.at("value"))));
        const std::optional<std::size_t> own =
            row.at("own") == "1" ? std::optional<std::size_t>(members.size() - 1) : std::nullopt;
        const analysis::TStanding standing =
            analysis::TReferenceValues(members).StandingOf(respondent, own);
        for (const analysis::TScoreStanding& s : standing) {
            EXPECT_EQ(s.RefN, static_cast<std::size_t>(ParseDouble(row.at("n"))));
            checker.Check(s.RefMean, row, "mean");
            checker.Check(s.RefSd, row, "sd");
            checker.Check(s.Z, row, "z");
            checker.Check(s.T, row, "t");
            checker.Check(s.Pr, row, "pr");
            checker.Check(s.NormalT, row, "normal_t");
            checker.Check(s.Sten ? std::optional<double>(*s.Sten) : std::nullopt, row, "sten");
            checker.Check(s.ChBelow, row, "ch_below");
        }
    }
}

TEST(ProfileFigures, LevelSpreadAndShapeAddUpToTheSquaredDistance) {
    std::mt19937 random(27);
    // Charts' scores, then the widest a record holds, then flat ones.
    for (const auto& [low, high] : {std::pair(0, 13), std::pair(-99, 999), std::pair(5, 5)}) {
        std::uniform_int_distribution<std::int32_t> score(low, high);
        for (int i = 0; i < 1000; ++i) {
            record::TMotivationalProfile profile{};
            for (std::int32_t& s : profile) {
                s = score(random);
            }
            for (const analysis::TSphereFigures& f : analysis::FiguresOf(profile)) {
                const double d2 = f.D * f.D;
                EXPECT_NEAR(f.Level + f.Spread + f.Shape, d2, 1e-9 * std::max(1.0, d2));
                EXPECT_GE(f.Shape, 0.0);
            }
        }
    }
}

// A respondent's own record is the same file however it is named; a copy
// with the same code is another record and stays in the group.
TEST(ReferenceGroup, LeavesOutTheRespondentsOwnFileNotItsCode) {
    const testsupport::TTempFolder folder;
    std::vector<analysis::TRespondent> members(3);
    for (std::size_t i = 0; i < members.size(); ++i) {
        members[i].File = (folder.Path() / ("r" + std::to_string(i) + ".Result")).string();
        std::ofstream(members[i].File) << "record " << i;
        members[i].Id.Code = "11111";
        members[i].Profile.fill(static_cast<std::int32_t>(2 * i));
    }
    // A second name of the same file (a hard link: every system has them).
    fs::create_hard_link(members[1].File, folder.Path() / "link.Result");
    const study::TReferenceGroup group("teachers", members);
    EXPECT_EQ(group.Count(), 3u);
    EXPECT_EQ(group.MemberOf((folder.Path() / "." / "r1.Result").string()), 1u);
    EXPECT_EQ(group.MemberOf((folder.Path() / "link.Result").string()), 1u);
    EXPECT_EQ(group.MemberOf((folder.Path() / "other.Result").string()), std::nullopt);
    EXPECT_EQ(group.MemberOf(""), std::nullopt);

    const analysis::TStanding inside = group.StandingOf(members[1].Profile, members[1].File);
    EXPECT_EQ(inside[0].RefN, 2u);
    EXPECT_DOUBLE_EQ(*inside[0].RefMean, 2.0);
    const analysis::TStanding outside = group.StandingOf(members[1].Profile, "");
    EXPECT_EQ(outside[0].RefN, 3u);

    EXPECT_EQ(study::ReferenceNote("teachers", 3),
              "local group: teachers, n = 3 — not norms, a small group");
    EXPECT_EQ(study::ReferenceNoteRussian("teachers", 50),
              "локальная группа: teachers, n = 50 — не нормы");
}

} // namespace
