// What milman-report tells on standard error: the wording of a record left
// out, the closing summary, the time-left estimate and the lines themselves.
#include "record/Record.h"
#include "tools/milman-report/Console.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

using milman_report::TTimeLeft;

TEST(Console, RecordFailuresAreWordedByWhatWentWrong) {
    const std::string path = "in/x.Result";
    const record::ENotARecordError notARecord(
        {path, "the file has 3 lines, a results record has 19"});
    const record::ERecordFieldError field(
        {path, "line 9, columns 6–8: 'abc' is not a valid integer value"});
    const record::ERecordError unreadable(record::TRecordFailure{path, "Permission denied"});
    const std::runtime_error naming("Cannot create file out/x.pdf: Is a directory (in/x.Result)");
    const std::runtime_error other("Stream write error");
    const std::pair<const std::exception*, std::string> cases[] = {
        {&notARecord, "in/x.Result: not a results record: the file has 3 lines, a results record "
                      "has 19"},
        {&field, "in/x.Result: line 9, columns 6–8: 'abc' is not a valid integer value"},
        // As every list of files not read words it, the group window's too.
        {&unreadable, "in/x.Result: cannot be opened: Permission denied"},
        {&naming, "Cannot create file out/x.pdf: Is a directory (in/x.Result)"},
        {&other, "in/x.Result: Stream write error"},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(milman_report::RecordFailure(path, *error), expected);
    }
}

TEST(Console, SummaryCountsInWords) {
    EXPECT_EQ(milman_report::SummaryText(3, "written", 2, 0),
              "3 records written, 2 left out, 0 files skipped");
    EXPECT_EQ(milman_report::SummaryText(1, "read", 0, 1),
              "1 record read, 0 left out, 1 file skipped");
}

// A run whose first batch of records took long (start-up), then a steady
// pace: the estimate waits for the pace and then is close to the truth,
// where the mean since the start would have been many times too high.
TEST(TimeLeft, LeavesTheSlowStartOutOfThePace) {
    constexpr std::size_t kTotal = 2000;
    constexpr double kStartUp = 12.0; // the first batch done
    constexpr double kPace = 80.0;    // records a second after it
    constexpr std::size_t kBatch = 32;
    TTimeLeft left(kTotal);
    EXPECT_EQ(left.SecondsLeft(), std::nullopt);
    bool estimated = false;
    for (std::size_t done = kBatch; done < kTotal; done += kBatch) {
        const double seconds = kStartUp + static_cast<double>(done - kBatch) / kPace;
        left.Update(done, seconds);
        const bool settled = done - kBatch >= TTimeLeft::kSettledRecords &&
                             seconds - kStartUp >= TTimeLeft::kSettledSeconds;
        if (!settled) {
            EXPECT_EQ(left.SecondsLeft(), std::nullopt) << done;
            continue;
        }
        estimated = true;
        const double truth = static_cast<double>(kTotal - done) / kPace;
        ASSERT_TRUE(left.SecondsLeft().has_value()) << done;
        EXPECT_NEAR(*left.SecondsLeft(), truth, truth * 0.01) << done;
        EXPECT_NEAR(*left.Pace(), kPace, kPace * 0.01) << done;
    }
    EXPECT_TRUE(estimated);
    left.Update(kTotal, 40.0);
    EXPECT_EQ(left.SecondsLeft(), 0.0);
}

TEST(TimeLeft, NoPaceFromRecordsThatFinishTogether) {
    TTimeLeft left(1000);
    left.Update(1, 5.0);
    left.Update(64, 5.01); // a whole batch, told record by record
    EXPECT_EQ(left.Pace(), std::nullopt);
    EXPECT_EQ(left.SecondsLeft(), std::nullopt);
    left.Update(96, 6.5);
    EXPECT_NEAR(*left.Pace(), 95 / 1.5, 1e-9);
}

// The lines as written to the stream, through a memory stream.
class ConsoleOutput : public ::testing::Test {
protected:
    ~ConsoleOutput() override {
        std::fclose(stream_);
        std::free(buffer_);
    }
    std::string Text() {
        std::fflush(stream_);
        return {buffer_, size_};
    }
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_ = ::open_memstream(&buffer_, &size_);
};

// The first progress line shows no estimate: one record done says nothing of
// the pace of the rest.
TEST_F(ConsoleOutput, EveryLineStartsWithTheProgramName) {
    milman_report::TConsole console(stream_, true, true, 100);
    console.Progress(1);
    console.Message("in/x.Result: not a results record: why");
    console.Finish(100);
    console.Summary("100 records written, 1 left out, 0 files skipped");
    const std::string text =
        std::regex_replace(Text(), std::regex(R"([0-9]+\.[0-9] records/s)"), "R records/s");
    EXPECT_EQ(text, "milman-report: 1/100 records, R records/s, --:-- left\r\033[K"
                    "milman-report: in/x.Result: not a results record: why\n"
                    "milman-report: 100/100 records, R records/s, 0:00 left\n"
                    "milman-report: 100 records written, 1 left out, 0 files skipped\n");
}

TEST_F(ConsoleOutput, NoProgressAndNoSummaryUnlessAskedFor) {
    milman_report::TConsole console(stream_, false, false, 10);
    console.Progress(5, true);
    console.Finish(10);
    console.Summary("10 records written, 0 left out, 0 files skipped");
    console.Message("a message");
    EXPECT_EQ(Text(), "milman-report: a message\n");
}

// A file name may hold any byte but '/' and NUL. Its control characters reach
// the terminal as "\xHH": no escape sequence (a new window title, a cleared
// line, hidden text) and no line break of its own. Printable text, Cyrillic
// and other UTF-8 included, is written as it stands.
TEST_F(ConsoleOutput, ControlCharactersInAMessageAreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"in/\033]0;owned\007x.Result: gone", "in/\\x1B]0;owned\\x07x.Result: gone"},
        {"a\033[2K\rb", "a\\x1B[2K\\x0Db"},
        {"line\nbreak\ttab", "line\\x0Abreak\\x09tab"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"del\x7F", "del\\x7F"},
        {"c1 \xC2\x9B"
         "31m and \xC2\x85",
         R"(c1 \xC2\x9B31m and \xC2\x85)"},
        {"latin-1 caf\xE9 and a lone \x9B", "latin-1 caf\\xE9 and a lone \\x9B"},
        {"Данные/Иванов И.И.Result: №5 «ок» — ½ €", "Данные/Иванов И.И.Result: №5 «ок» — ½ €"},
        {"no-break\xC2\xA0space, ÿ", "no-break\xC2\xA0space, ÿ"},
    };
    milman_report::TConsole console(stream_, false, false, 0);
    std::string expected;
    for (const auto& [text, shown] : cases) {
        console.Message(text);
        expected += "milman-report: " + shown + "\n";
    }
    milman_report::WriteMessage(stream_, "written \033directly");
    expected += "milman-report: written \\x1Bdirectly\n";
    EXPECT_EQ(Text(), expected);
}

} // namespace
