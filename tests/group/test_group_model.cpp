// The group table as the views see it: a well-behaved item model, and the rows
// shown after filtering and sorting equal to a plain computation.
#include "analysis/ProfileFigures.h"
#include "group/GroupLoader.h"
#include "group/GroupModel.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolSupport.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

namespace fs = std::filesystem;

// Builds record i of a varied set: one in three files lies in sub/, and names cycle with period 5.
// Each fifth record (i % 5 == 4) has an empty name and no date. For i = 3 this gives
// "/data/group/sub/r3.Result", code 100 + 111 % 50 = 111, name "ПЕТРОВ" and date "2024-04-15
// 10:00:00".
analysis::TRespondent Respondent(int i, std::mt19937& random) {
    static const char* const names[] = {"Иванов", "петрова", "Сидоров", "ПЕТРОВ", ""};
    analysis::TRespondent r;
    r.File = "/data/group/" + std::string(i % 3 == 0 ? "sub/" : "") + "r" + std::to_string(i) +
             ".Result";
    // 37 and 50 share no factor, so (i * 37) % 50 repeats only every 50 indices: i = 0 and i = 50
    // both get "100", so sorting by code meets equal keys.
    r.Id.Code = std::to_string(100 + (i * 37) % 50); // some codes twice
    r.Id.Name = names[i % 5];
    // Every fifth record has no date (a line 1 of another shape).
    if (i % 5 != 4) {
        // Months 1 to 9 are padded with a zero so the string stays ISO and sorts by time; i = 11
        // gives "2024-12-15 10:00:00".
        r.Id.Tested = "2024-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(1 + i % 12) +
                      "-15 10:00:00";
    }
    // The profile draws from the caller's engine, so each record depends on every call before it;
    // the records repeat only when built in the same order from the same seed.
    r.Profile = toolsupport::RandomProfile(random);
    // Some flat profiles, whose r is undefined: general life ideal, work/study real.
    if (i % 7 == 1) {
        // Sets scores 0 to 6 all to 6, so that sphere's ideal has no spread.
        std::fill_n(r.Profile.begin(), 7, 6);
    } else if (i % 7 == 3) {
        // Sets scores 21 to 27 all to 2.
        std::fill_n(r.Profile.begin() + 21, 7, 2);
    }
    return r;
}

std::vector<analysis::TRespondent> Respondents(int count) {
    // The fixed seed gives the same records on every run, so a failing case can be reproduced.
    std::mt19937 random(7);
    std::vector<analysis::TRespondent> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        records.push_back(Respondent(i, random));
    }
    return records;
}

TEST(GroupTableModel, PassesTheItemModelTesterThroughAppendsAndResets) {
    group::TGroupTableModel model;
    group::TGroupFilterModel filter(&model);
    // Both testers are attached before any change, so they check every signal that the appends,
    // filter changes and resets emit.
    QAbstractItemModelTester sourceTester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filterTester(&filter,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sort is set before there are rows, so the proxy must keep that order while rows are
    // appended under it.
    filter.sort(group::gcFirstScore + 3, Qt::DescendingOrder);
    model.Reset("/data/group");
    const std::vector<analysis::TRespondent> records = Respondents(60);
    // The rows arrive in two batches with the filter text changed between them. A filter or sort
    // that is only applied once would show here.
    model.Append({records.begin(), records.begin() + 25});
    filter.SetText(QStringLiteral("петров"));
    model.Append({records.begin() + 25, records.end()});
    filter.SetDateRange(QDate(2024, 3, 1), {});
    // An empty batch must change nothing and still satisfy the testers.
    model.Append({});
    // The source model keeps all 60 rows, whatever the filter hides.
    EXPECT_EQ(model.rowCount(), 60);
    EXPECT_EQ(model.columnCount(), 40);
    // The file is shown relative to the folder given to Reset: "/data/group/sub/r3.Result" becomes
    // "sub/r3.Result".
    EXPECT_EQ(model.data(model.index(3, group::gcFile)).toString(),
              QStringLiteral("sub/r3.Result"));
    EXPECT_EQ(model.headerData(group::gcFirstScore, Qt::Horizontal).toString(),
              QStringLiteral("Ож ид. П"));
    EXPECT_EQ(model.headerData(group::gcFirstFigure + 3, Qt::Horizontal).toString(),
              QStringLiteral("Ра r"));
    // d of a general life ideal 6 6 6 6 6 6 6 against the real 9 0 4 2 1 13 8;
    // r of the flat ideal is undefined: empty.
    analysis::TRespondent flat = records[1];
    flat.Profile = {6, 6, 6, 6, 6, 6, 6, 9, 0, 4, 2, 1, 13, 8};
    model.Append({flat});
    const int last = model.rowCount() - 1;
    // "11.96" matches √143 ≈ 11.958, where 143 = 3² + 6² + 2² + 4² + 5² + 7² + 2² is the sum of
    // the squared differences between the ideal 6s and the real scores.
    EXPECT_EQ(model.data(model.index(last, group::gcFirstFigure)).toString(),
              QStringLiteral("11.96"));
    // A constant ideal gives no correlation, so the cell is an empty string rather than a number.
    EXPECT_EQ(model.data(model.index(last, group::gcFirstFigure + 1)).toString(), QString());
    model.Reset("/elsewhere");
    // Resetting to another folder must clear the rows the proxy shows as well.
    EXPECT_EQ(filter.rowCount(), 0);
}

// What the filter and the sort should give, computed plainly from the records.
struct TCase {
    const char* What;
    QString Text;
    QDate From, To;
    int Column; // -1: the order read
    Qt::SortOrder Order;
};

// Computes the rows a filter and sort should show, as indices into records in read order, for
// comparison with ShownRows.
std::vector<int> Expected(const std::vector<analysis::TRespondent>& records, const TCase& c) {
    std::vector<int> rows;
    // Both the search text and the fields are case-folded, so "ПЕТРОВ" finds "петрова" and
    // "ПЕТРОВ".
    const std::string text = c.Text.toCaseFolded().toStdString();
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        const analysis::TRespondent& r = records[static_cast<std::size_t>(i)];
        // Joining the fields with "\n" keeps a search from matching across the end of one field
        // and the start of the next.
        const std::string haystack =
            QString::fromStdString(r.Id.Code + "\n" + r.Id.Name + "\n" + r.File)
                .toCaseFolded()
                .toStdString();
        // An empty text keeps every record.
        if (!text.empty() && haystack.find(text) == std::string::npos) {
            continue;
        }
        const QDate date =
            QDate::fromString(QString::fromStdString(r.Id.Tested.substr(0, 10)), Qt::ISODate);
        // With either bound set, a record without a valid date is dropped. Both bounds are
        // inclusive. With neither set, the date is not checked.
        if ((!c.From.isNull() || !c.To.isNull()) &&
            (!date.isValid() || (!c.From.isNull() && date < c.From) ||
             (!c.To.isNull() && date > c.To))) {
            continue;
        }
        rows.push_back(i);
    }
    // Sorted stably in either direction: equal rows keep the order read.
    const auto before = [&](int a, int b) {
        const analysis::TRespondent& x = records[static_cast<std::size_t>(a)];
        const analysis::TRespondent& y = records[static_cast<std::size_t>(b)];
        // Each sphere has two figure columns, d then r. The offset divided by 2 picks the sphere
        // and its parity picks D or R: gcFirstFigure + 3 is sphere 1, R.
        if (c.Column >= group::gcFirstFigure) {
            // d and r of each sphere; an undefined r before every defined one.
            const auto figure = [&c](const analysis::TRespondent& r) -> std::optional<double> {
                const analysis::TSphereFigures sphere =
                    analysis::FiguresOf(r.Profile)[(c.Column - group::gcFirstFigure) / 2];
                return (c.Column - group::gcFirstFigure) % 2 == 0 ? sphere.D : sphere.R;
            };
            const std::optional<double> fx = figure(x), fy = figure(y);
            // An undefined figure sorts before every defined one. Two undefined figures compare
            // equal, so they keep the order read.
            return fy.has_value() && (!fx.has_value() || *fx < *fy);
        }
        if (c.Column >= group::gcFirstScore) {
            const auto score = static_cast<std::size_t>(c.Column - group::gcFirstScore);
            // Score columns compare the raw score at offset Column - gcFirstScore.
            return x.Profile[score] < y.Profile[score];
        }
        // Codes and dates compare as strings. Every code here has three digits, and ISO dates sort
        // in time order. An empty date sorts first.
        return c.Column == group::gcCode ? x.Id.Code < y.Id.Code : x.Id.Tested < y.Id.Tested;
    };
    // A Column of -1 means no sort, so the rows stay in the order read.
    if (c.Column >= 0) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            // Descending order swaps the arguments instead of reversing the result, so the stable
            // sort still keeps equal rows in the order read.
            return c.Order == Qt::AscendingOrder ? before(a, b) : before(b, a);
        });
    }
    return rows;
}

TEST(GroupFilterModel, ShowsTheRowsAPlainComputationGives) {
    const std::vector<analysis::TRespondent> records = Respondents(120);
    const TCase cases[] = {
        {"everything in the order read", {}, {}, {}, -1, Qt::AscendingOrder},
        {"a name in another case", QStringLiteral("ПЕТРОВ"), {}, {}, -1, Qt::AscendingOrder},
        {"a code", QStringLiteral("137"), {}, {}, -1, Qt::AscendingOrder},
        {"a folder of the file", QStringLiteral("sub/"), {}, {}, -1, Qt::AscendingOrder},
        {"nothing matches", QStringLiteral("zzz"), {}, {}, -1, Qt::AscendingOrder},
        {"dates from March", {}, QDate(2024, 3, 1), {}, -1, Qt::AscendingOrder},
        {"dates up to June", {}, {}, QDate(2024, 6, 15), -1, Qt::AscendingOrder},
        {"one month", {}, QDate(2024, 5, 1), QDate(2024, 5, 31), -1, Qt::AscendingOrder},
        {"by a score", {}, {}, {}, group::gcFirstScore + 5, Qt::AscendingOrder},
        {"by a score, descending", {}, {}, {}, group::gcFirstScore + 12, Qt::DescendingOrder},
        {"by the last score, filtered",
         QStringLiteral("сидоров"),
         {},
         {},
         group::gcFirstScore + 31,
         Qt::AscendingOrder},
        {"by code", {}, {}, {}, group::gcCode, Qt::AscendingOrder},
        {"by gl_d", {}, {}, {}, group::gcFirstFigure, Qt::AscendingOrder},
        {"by gl_r, descending", {}, {}, {}, group::gcFirstFigure + 1, Qt::DescendingOrder},
        {"by ws_r", {}, {}, {}, group::gcFirstFigure + 3, Qt::AscendingOrder},
        {"by test date, dates filtered",
         {},
         QDate(2024, 2, 1),
         {},
         group::gcTested,
         Qt::AscendingOrder},
    };
    for (const TCase& c : cases) {
        // A fresh model and filter for each case, so no filter or sort carries over from the case
        // before.
        group::TGroupTableModel model;
        group::TGroupFilterModel filter(&model);
        model.Reset("/data/group");
        model.Append(records);
        filter.SetText(c.Text);
        filter.SetDateRange(c.From, c.To);
        filter.sort(c.Column, c.Order);
        EXPECT_EQ(filter.ShownRows(), Expected(records, c)) << c.What;
    }
}

// Reading a folder: every record in it and below in name order, each failure
// as one line naming the file, batches that add up, and a cancel that stops.
TEST(ReadRecordFolder, DeliversEveryRecordAndEachFailureOnce) {
    const testsupport::TTempFolder temporary;
    const fs::path& folder = temporary.Path();
    std::mt19937 random(3);
    for (int i = 0; i < 12; ++i) {
        const std::string code = std::to_string(500 + i);
        // Even i goes to a/ and odd i to b/, with codes 500 to 511. The lower-case ".result"
        // ending must still count as a record.
        toolsupport::WriteAll(folder / (i % 2 ? "b" : "a") / ("r" + code + ".result"),
                              toolsupport::RecordText("Код: " + code +
                                                          "  Имя: X  Дата ПФО: "
                                                          "01.02.2024 10:00:00",
                                                      toolsupport::RandomProfile(random)));
    }
    toolsupport::WriteAll(folder / "bad.Result", "short\r\n");
    toolsupport::WriteAll(folder / "readme.txt", "not a record");

    std::vector<group::TLoadBatch> batches;
    // False lets the read run through to the end.
    const std::atomic<bool> keepGoing{false};
    study::ReadRecordFolder(folder.string(), keepGoing, std::chrono::milliseconds(0),
                            [&](group::TLoadBatch&& b) { batches.push_back(std::move(b)); });
    std::vector<std::string> codes;
    std::vector<group::TLoadFailure> failures;
    for (const group::TLoadBatch& b : batches) {
        // Total is 13: the 12 records plus bad.Result, but not readme.txt.
        EXPECT_EQ(b.Total, 13U);
        for (const auto& r : b.Records) {
            codes.push_back(r.Id.Code);
        }
        failures.insert(failures.end(), b.Failures.begin(), b.Failures.end());
    }
    EXPECT_EQ(batches.back().Done, 13U);
    ASSERT_EQ(codes.size(), 12U);
    // Name order puts "a" before "b" before "bad.Result", so the first record is i = 0, code 500.
    EXPECT_EQ(codes.front(), "500"); // a/ before b/ before bad.Result
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].File, (folder / "bad.Result").string());
    // The failure message must not contain the path, which is already carried in File.
    EXPECT_EQ(failures[0].Message.find(failures[0].File), std::string::npos)
        << "the message repeats the file: " << failures[0].Message;

    std::atomic<bool> cancel{false};
    std::size_t delivered = 0;
    study::ReadRecordFolder(folder.string(), cancel, std::chrono::milliseconds(0),
                            [&](group::TLoadBatch&& b) {
                                delivered = b.Done;
                                // The cancel is set during the first batch, so a read that checks
                                // it stops after reporting a single file done.
                                cancel = true;
                            });
    EXPECT_EQ(delivered, 1U);
}

// A record whose identification line is read in part is in the group, with
// the parts that were read, and listed once with what was not understood.
TEST(ReadRecordFolder, ARecordReadInPartIsListedWithWhatWasNotRead) {
    const testsupport::TTempFolder temporary;
    const fs::path& folder = temporary.Path();
    std::mt19937 random(5);
    // 31 February is no date. The record is still kept with its code, but with an empty Tested and
    // one failure listed.
    toolsupport::WriteAll(folder / "a.Result",
                          toolsupport::RecordText("Код: 77  Имя: X  Дата ПФО: 31.02.2011 10:00:00",
                                                  toolsupport::RandomProfile(random)));
    toolsupport::WriteAll(folder / "b.Result",
                          toolsupport::RecordText("Код: 78  Имя: Y  Дата ПФО: 28.02.2011 10:00",
                                                  toolsupport::RandomProfile(random)));
    std::vector<analysis::TRespondent> records;
    std::vector<group::TLoadFailure> listed;
    // The temporary flag lives until the end of the call, which runs to completion here.
    study::ReadRecordFolder(folder.string(), std::atomic<bool>{false}, std::chrono::milliseconds(0),
                            [&](group::TLoadBatch&& b) {
                                records.insert(records.end(), b.Records.begin(), b.Records.end());
                                listed.insert(listed.end(), b.Failures.begin(), b.Failures.end());
                            });
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].Id.Code, "77");
    EXPECT_EQ(records[0].Id.Tested, "");
    EXPECT_EQ(records[1].Id.Tested, "2011-02-28 10:00:00");
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].File, (folder / "a.Result").string());
    EXPECT_EQ(listed[0].Message, "test date \"31.02.2011 10:00:00\" is not a date");
}

} // namespace
