// Records written from typed-in scores: read back through the record's own
// parse exactly as typed, and refused, with the reason, when they cannot be.
#include "platform/TextEncoding.h"
#include "record/Identification.h"
#include "record/TypedRecord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::Cp1251ToUtf8;
using record::TDateTime;
using record::TTypedRecord;

const TDateTime kEntered{2024, 3, 5, 14, 7, 9};

// The message TypedRecordLines fails with, or nothing when it writes.
std::optional<std::string> Refusal(const TTypedRecord& typed, const TDateTime& entered = kEntered) {
    // Only ETypedRecordError is caught, so any other exception escapes and fails the calling test
    // instead of passing for a refusal.
    try {
        record::TypedRecordLines(typed, entered);
    } catch (const record::ETypedRecordError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Like Refusal, but for the file name; the name returned on success is dropped, since only the
// refusal text is compared.
std::optional<std::string> FileNameRefusal(const std::string& code) {
    try {
        record::TypedRecordFileName(code);
    } catch (const record::ETypedRecordError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The test date defaults to a value-initialized TDateTime; tests that never reach the date check
// pass one only when the date must read back.
TTypedRecord Typed(std::string code, std::string name, const TDateTime& tested = {}) {
    TTypedRecord typed;
    typed.Code = std::move(code);
    typed.Name = std::move(name);
    typed.Tested = tested;
    for (std::size_t i = 0; i < typed.Profile.size(); ++i) {
        // Field 0 gets -99, which is FieldMin(0), field 1 gets -92, and so on, so no two fields
        // share a score and a swapped field changes what ParseProfile returns.
        typed.Profile[i] = static_cast<std::int32_t>(i) * 7 - 99; // all different
    }
    return typed;
}

// Writes `typed` as a file's bytes, splits them as a file is split, and checks
// that the scores and line 1's parts read back as typed.
void ExpectReadsBack(const TTypedRecord& typed, const std::string& testedIso) {
    // Only the entry time kEntered is passed here, so the test date checked below comes from
    // typed.Tested alone.
    const record::TRecordLines written = record::TypedRecordLines(typed, kEntered);
    // Joining to file bytes and splitting again checks what a saved file would hold, not just the
    // lines kept in memory.
    const record::TRecordLines lines =
        record::SplitRecordText(record::JoinRecordText(written), "typed.Result");
    EXPECT_EQ(record::ParseProfile(lines), typed.Profile);
    const record::TIdentification id = record::ParseIdentification(Cp1251ToUtf8(lines[1]));
    EXPECT_EQ(id.Code, typed.Code);
    EXPECT_EQ(id.Name, typed.Name);
    EXPECT_EQ(id.Tested, testedIso);
    EXPECT_EQ(id.Unread, "");
}

TEST(TypedRecord, LinesAreTheRecordsShape) {
    TTypedRecord typed = Typed("11111", "Ковылин-Ярский Т.Н.", {2011, 6, 22, 10, 1, 17});
    // The sample's own scores are typed in, so every line that depends only on the scores must
    // match the sample byte for byte.
    typed.Profile = record::LoadSampleRecord().Profile;
    const record::TRecordLines lines = record::TypedRecordLines(typed, kEntered);
    const record::TRecordLines& sample = record::SampleRecord();
    ASSERT_EQ(lines.size(), sample.size());
    // The sample's scores typed in give the sample's lines, but for the three
    // lines that say how the scores came.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < 2 || i > 4) {
            EXPECT_EQ(lines[i], sample[i]) << "line " << i;
        }
    }
    EXPECT_EQ(Cp1251ToUtf8(lines[2]), "Баллы введены вручную");
    // The entry date is written as dd.mm.yyyy hh:mm:ss from kEntered, so 2024-03-05 14:07:09
    // becomes 05.03.2024 14:07:09.
    EXPECT_EQ(Cp1251ToUtf8(lines[3]), "Дата ввода: 05.03.2024 14:07:09");
    EXPECT_EQ(lines[4], "");
}

TEST(TypedRecord, EveryFieldReadsBackAtItsExtremes) {
    TTypedRecord low = Typed("1", "И", {1900, 1, 1, 0, 0, 0});
    TTypedRecord high = Typed("1", "И", {9999, 12, 31, 23, 59, 59});
    // Each field gets its own bounds from FieldMin and FieldMax, so the widths differ by field.
    for (std::size_t i = 0; i < low.Profile.size(); ++i) {
        low.Profile[i] = record::FieldMin(i);
        high.Profile[i] = record::FieldMax(i);
    }
    // 1900-01-01 and 9999-12-31 are the first and last moments inside the years that
    // DatesThatDoNotExistAreRefused accepts.
    ExpectReadsBack(low, "1900-01-01 00:00:00");
    ExpectReadsBack(high, "9999-12-31 23:59:59");
    // Each score different from its neighbours, so that a score written to
    // the wrong field shows.
    ExpectReadsBack(Typed("A-1", "Пётр", {2000, 2, 29, 9, 5, 6}), "2000-02-29 09:05:06");
}

TEST(TypedRecord, AScoreOnePastItsFieldIsRefused) {
    // These pin a few bounds outright: field 0 runs from -99, field 27 up to 999, field 28 from
    // -999 and field 31 up to 9999.
    EXPECT_EQ(record::FieldMin(0), -99);
    EXPECT_EQ(record::FieldMax(27), 999);
    EXPECT_EQ(record::FieldMin(28), -999);
    EXPECT_EQ(record::FieldMax(31), 9999);
    for (std::size_t i = 0; i < record::TMotivationalProfile{}.size(); ++i) {
        const std::string name = record::ProfileFieldPlace(static_cast<int>(i)).Name;
        const std::string doesNotFit = " does not fit its field (" +
                                       std::to_string(record::FieldMin(i)) + " to " +
                                       std::to_string(record::FieldMax(i)) + ")";
        // One below the minimum and one above the maximum, so both edges of every field are
        // refused with the field's name and range.
        for (const std::int32_t value : {record::FieldMin(i) - 1, record::FieldMax(i) + 1}) {
            TTypedRecord typed = Typed("1", "И");
            typed.Profile[i] = value;
            std::string expected = "score " + name + ": ";
            expected += std::to_string(value);
            expected += doesNotFit;
            EXPECT_EQ(Refusal(typed), expected);
        }
    }
    TTypedRecord typed = Typed("1", "И");
    // The literal message pins field 0's name and its range -99 to 999 independently of FieldMin,
    // FieldMax and ProfileFieldPlace.
    typed.Profile[0] = 1000;
    EXPECT_EQ(Refusal(typed), "score П Ож-Ид: 1000 does not fit its field (-99 to 999)");
}

TEST(TypedRecord, CodesAndNamesThatReadBack) {
    const TDateTime tested{2011, 6, 22, 10, 1, 17};
    const std::string iso = "2011-06-22 10:01:17";
    struct TCase {
        std::string Code, Name;
    };
    const TCase cases[] = {
        {"11111", "Ёё№«»—"},         // the edge of Windows-1251's Cyrillic and signs
        {"", ""},                    // empty parts stay empty
        {"1 ", " Иванов  Иван "},    // blanks at the ends and double blanks inside
        {"x", "А  Дата ПФО: 1.1.1"}, // the date's label inside the name
        {"x", "Б  Имя: В"},          // the name's label inside the name
        {"x  Имя", "Г"},             // a code that holds the label's words
        {"€‰", "‘’“”•–™"},           // Windows-1251's punctuation
    };
    for (const TCase& c : cases) {
        // The trace names the failing case, since one test runs every pair through
        // ExpectReadsBack.
        SCOPED_TRACE(c.Code + " / " + c.Name);
        ExpectReadsBack(Typed(c.Code, c.Name, tested), iso);
    }
}

TEST(TypedRecord, CodesAndNamesThatCannotBeWritten) {
    struct TCase {
        std::string Code, Name, Message;
    };
    const TCase cases[] = {
        {"1", "Ĉu", "name: the character 'Ĉ' has no Windows-1251 form"},
        {"1", "Müller Ω", "name: the character 'ü' has no Windows-1251 form"},
        {"日本", "И", "code: the character '日' has no Windows-1251 form"},
        {"1", "И\xFF", "name: the character '\\xFF' has no Windows-1251 form"},
        {"1\n2", "И", "code: holds a line break (U+000A)"},
        {"1", "И\r", "name: holds a line break (U+000D)"},
        {"1", "И\xC2\x85", "name: holds a line break (U+0085)"},
        {"1", "И\tК", "name: holds a control character (U+0009)"},
        {"1\x7F", "И", "code: holds a control character (U+007F)"},
        {"1", "\xC2\x9B", "name: holds a control character (U+009B)"},
        // The code ends where the name's label first stands.
        {"1  Имя: 2", "И",
         "code: \"1  Имя: 2\" would be read back as \"1\" (it holds a part of "
         "the label \"  Имя: \")"},
        {"1  Имя:", "И",
         "code: \"1  Имя:\" would be read back as \"1\" (it holds a part of "
         "the label \"  Имя: \")"},
    };
    for (const TCase& c : cases) {
        // Each message names the part at fault, code or name. A byte that is not UTF-8, like 0xFF,
        // is shown as '\xFF'. LF, CR and NEL count as line breaks, while TAB, DEL and U+009B count
        // as other control characters. "x  Имя" in CodesAndNamesThatReadBack is written, so a code
        // holding the label's words is refused only when it holds "  Имя:".
        EXPECT_EQ(Refusal(Typed(c.Code, c.Name)), c.Message) << c.Code << " / " << c.Name;
    }
}

TEST(TypedRecord, DatesThatDoNotExistAreRefused) {
    const TTypedRecord fine = Typed("1", "И");
    // 1900 is a century not divisible by 400 and 2023 is not a leap year, so neither has 29
    // February; the rest break the month, the day or the clock's ranges, including a negative
    // hour.
    const TDateTime badDates[] = {
        {1900, 2, 29, 10, 0, 0}, {2023, 2, 29, 10, 0, 0}, {2011, 4, 31, 10, 0, 0},
        {2011, 13, 1, 10, 0, 0}, {2011, 0, 1, 10, 0, 0},  {2011, 1, 0, 10, 0, 0},
        {2011, 1, 1, 24, 0, 0},  {2011, 1, 1, 0, 60, 0},  {2011, 1, 1, 0, 0, 60},
        {2011, 1, 1, -1, 0, 0},
    };
    for (const TDateTime& date : badDates) {
        TTypedRecord typed = fine;
        typed.Tested = date;
        const std::optional<std::string> refused = Refusal(typed);
        ASSERT_TRUE(refused.has_value());
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with "test date: ".
        EXPECT_EQ(refused->rfind("test date: ", 0), 0u) << *refused;
        EXPECT_NE(refused->find(" is not a date"), std::string::npos) << *refused;
        // The same bad date given as the entry time is refused under "entry date: ", so both dates
        // get the same check.
        EXPECT_EQ(Refusal(fine, date)->rfind("entry date: ", 0), 0u);
    }
    TTypedRecord early = fine;
    early.Tested = {1899, 12, 31, 23, 59, 59};
    // Years outside 1900 to 9999 get their own message. The date is still shown as dd.mm.yyyy, and
    // a five-digit year is written in full, as in 01.01.10000.
    EXPECT_EQ(Refusal(early), "test date: 31.12.1899 23:59:59 is outside the years 1900 to 9999");
    early.Tested = {10000, 1, 1, 0, 0, 0};
    EXPECT_EQ(Refusal(early), "test date: 01.01.10000 00:00:00 is outside the years 1900 to 9999");
    early.Tested = {2011, 2, 30, 0, 0, 0};
    // 30.02.2011 is inside the years, so it falls through to "is not a date".
    EXPECT_EQ(Refusal(early), "test date: 30.02.2011 00:00:00 is not a date");
}

TEST(TypedRecordFileName, IsTheCodeAndResultOrARefusalNamingTheFile) {
    EXPECT_EQ(record::TypedRecordFileName("11111"), "11111.Result");
    EXPECT_EQ(record::TypedRecordFileName("Иванов И.И. 2"), "Иванов И.И. 2.Result");
    // Only a code that is exactly "." or ".." is refused as a folder; "..a" is a plain name.
    EXPECT_EQ(record::TypedRecordFileName("..a"), "..a.Result");
    struct TCase {
        std::string Code, Message;
    };
    // Refusals quote the would-be file name with each control byte escaped as \xNN, so "a\nb" is
    // quoted as a\x0Ab.
    const TCase cases[] = {
        {"", "record file \".Result\": the code is empty"},
        {".", R"(record file "..Result": the code "." names a folder, not a respondent)"},
        {"..", R"(record file "...Result": the code ".." names a folder, not a respondent)"},
        {"a/b", "record file \"a/b.Result\": the code holds a slash"},
        {"../x", "record file \"../x.Result\": the code holds a slash"},
        {"a\nb", R"(record file "a\x0Ab.Result": the code holds a line break)"},
        {"a\r", R"(record file "a\x0D.Result": the code holds a line break)"},
        {std::string("a\0b", 3), "record file \"a\\x00b.Result\": the code holds a control "
                                 "character (U+0000)"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FileNameRefusal(c.Code), c.Message);
    }
}

} // namespace
