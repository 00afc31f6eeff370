#include "platform/TextEncoding.h"
#include "record/Record.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <span>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using platform::Cp1251ToUtf8;
using platform::Utf8ToCp1251;
namespace fs = std::filesystem;

// The message of the exception `action` throws, or nothing when it returns.
template <typename Exception, typename Action> std::optional<std::string> FailureOf(Action action) {
    // Only Exception is caught; any other exception leaves FailureOf and fails the test on its
    // own.
    try {
        action();
    } catch (const Exception& e) {
        return std::string(e.what());
    }
    // A returning action thus compares unequal to any expected message.
    return std::nullopt;
}

TEST(SampleRecord, HoldsNineteenWindows1251Lines) {
    const record::TRecordLines& sample = record::SampleRecord();
    ASSERT_EQ(sample.size(), 19u);
    EXPECT_EQ(Cp1251ToUtf8(sample[1]),
              "Код: 11111  Имя: Ковылин-Ярский Т.Н.  Дата ПФО: 22.06.2011 10:01:17");
    EXPECT_EQ(sample[5], "");
    EXPECT_EQ(sample[15], "");
    // Fixed columns count bytes: one byte per Cyrillic letter.
    for (int line = 8; line <= 14; ++line) {
        EXPECT_EQ(sample[static_cast<std::size_t>(line)].size(), 26u) << line;
    }
    // Four four-byte fields: "  10", "   4", "   8", "   8".
    EXPECT_EQ(sample[18], "  10   4   8   8");
}

TEST(ScaleLabels, AreTheFirstTwoCharactersOfTheScaleLines) {
    const auto& labels = record::ScaleLabels();
    const char* const expected[] = {" П", " К", " С", " О", " Д", "ДР", "ОД"};
    // Each label is also the first two bytes of its scale line, sample index i + 8.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].size(), 2u);
        EXPECT_EQ(Cp1251ToUtf8(labels[i]), expected[i]);
        EXPECT_EQ(record::SampleRecord()[i + 8].substr(0, 2), labels[i]);
        EXPECT_EQ(record::ScaleLabelsUtf8()[i], expected[i]);
    }
}

TEST(ParseProfile, SampleGivesItsThirtyTwoScores) {
    EXPECT_EQ(record::ParseProfile(record::SampleRecord()), testsupport::kSampleProfile);
}

TEST(ProfilePart, NamesTheColumnsOfTheRecord) {
    // Each part read back from its own column of the sample (lines 9-15, the
    // fields at columns 6, 12, 18 and 24) or from line 19.
    const record::TRecordLines& sample = record::SampleRecord();
    // Field positions are 1-based columns; column 6 with length 3 reads bytes 6–8.
    const record::TMotivationalProfile parsed = record::ParseProfile(sample);
    using record::TProfilePart;
    const std::pair<TProfilePart, int> columns[] = {{TProfilePart::GeneralIdeal, 6},
                                                    {TProfilePart::GeneralReal, 12},
                                                    {TProfilePart::WorkIdeal, 18},
                                                    {TProfilePart::WorkReal, 24}};
    std::size_t covered = 0;
    for (const auto& [part, column] : columns) {
        const std::span<const std::int32_t> scores = record::ProfilePart(parsed, part);
        ASSERT_EQ(scores.size(), 7u);
        for (std::size_t k = 0; k < scores.size(); ++k) {
            // Score k of a part comes from sample index 8 + k.
            EXPECT_EQ(scores[k], record::ParseField(sample[8 + k], column, 3))
                << "part " << static_cast<int>(part) << ", scale " << k;
        }
        covered += scores.size();
    }
    const std::span<const std::int32_t> emotional =
        record::ProfilePart(parsed, TProfilePart::Emotional);
    EXPECT_EQ(std::vector<std::int32_t>(emotional.begin(), emotional.end()),
              (std::vector<std::int32_t>{10, 4, 8, 8}));
    covered += emotional.size();
    // 4 parts × 7 scales + 4 emotional scores = 32.
    EXPECT_EQ(covered, parsed.size()) << "the parts cover every score once";

    // A part of another table of scores, written through.
    std::array<double, record::kProfileSize> means{};
    // ProfilePart takes any kProfileSize array and gives a writable span into it; score 6 of
    // WorkReal lands at PartOffset(WorkReal) + 6.
    record::ProfilePart(means, TProfilePart::WorkReal)[6] = 2.5;
    EXPECT_EQ(means[record::PartOffset(TProfilePart::WorkReal) + 6], 2.5);
}

struct FieldCase {
    const char* line; // UTF-8, converted to Windows-1251
    int position;
    int length;
    std::optional<std::int32_t> value; // nothing: the conversion fails
    // Empty for accepted cases; for failures it is the field as taken, cut short where the line
    // ends.
    const char* failingText;           // the %s of the failure message
};

TEST(ParseField, FollowsTheTextToIntegerRules) {
    // Accepted: leading blanks, a sign, hex after '$' or "0x", and the full signed 32-bit range;
    // "-$80000000" reaches INT32_MIN, while "$FFFFFFFF" is refused rather than wrapped.
    const FieldCase cases[] = {
        {" П     6     6     8     7", 6, 3, 6, ""},
        {" С     8     6     8    12", 24, 3, 12, ""},
        {"  10   4   8   8", 1, 4, 10, ""},
        {"  10   4   8   8", 13, 4, 8, ""},
        {"x   -7", 4, 3, -7, ""},
        {"x  +15", 4, 3, 15, ""},
        {"$1F", 1, 3, 31, ""},
        {"0x1f", 1, 4, 31, ""},
        {" -$A", 1, 4, -10, ""},
        {"2147483647", 1, 10, 2147483647, ""},
        {"-2147483648", 1, 11, INT32_MIN, ""},
        {"-$80000000", 1, 10, INT32_MIN, ""},
        // Failures: a blank after the digits, no digits, stray characters.
        {" 6     ", 1, 3, std::nullopt, " 6 "},
        {"   ", 1, 3, std::nullopt, "   "},
        {"  -", 1, 3, std::nullopt, "  -"},
        {"  $", 1, 3, std::nullopt, "  $"},
        {"0x", 1, 2, std::nullopt, "0x"},
        {"1 2", 1, 3, std::nullopt, "1 2"},
        {"- 5", 1, 3, std::nullopt, "- 5"},
        {"12a", 1, 3, std::nullopt, "12a"},
        {"$1G", 1, 3, std::nullopt, "$1G"},
        {"  П", 1, 3, std::nullopt, "  П"},
        // A line that ends early: a short field, or an empty one.
        {" П     6     6     8", 24, 3, std::nullopt, ""},
        {" П     6     6     8   1", 24, 3, 1, ""},
        {" П     6     6     8    ", 24, 3, std::nullopt, " "},
        {" П     6     6     8   ", 24, 3, std::nullopt, ""},
        // Outside the signed 32-bit range: no wrap-around.
        {"2147483648", 1, 10, std::nullopt, "2147483648"},
        {"-2147483649", 1, 11, std::nullopt, "-2147483649"},
        {"$FFFFFFFF", 1, 9, std::nullopt, "$FFFFFFFF"},
        {"99999999999999999999", 1, 20, std::nullopt, "99999999999999999999"},
    };
    // In the early-end cases the first line is 20 bytes, so column 24 is past its end and the
    // field is empty; a 24-byte line gives the one-byte field "1", a 23-byte one an empty field
    // again.
    for (const FieldCase& c : cases) {
        // Positions count Windows-1251 bytes, so each UTF-8 case text is converted before reading;
        // "П" then takes one byte.
        const std::string line = Utf8ToCp1251(c.line);
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.position));
        if (c.value) {
            EXPECT_EQ(record::ParseField(line, c.position, c.length), *c.value);
        } else {
            EXPECT_EQ(FailureOf<platform::EConvertError>(
                          [&] { record::ParseField(line, c.position, c.length); }),
                      "'" + std::string(c.failingText) + "' is not a valid integer value");
        }
    }
}

TEST(ParseProfile, StopsAtTheFirstBadFieldInReadingOrder) {
    record::TRecordLines lines = record::SampleRecord();
    lines[18] = "  10   X   8   8";
    // '1 0' fails because of the blank between its digits.
    lines[12] = Utf8ToCp1251(" Д     3     9     3   1 0");
    EXPECT_EQ(FailureOf<platform::EConvertError>([&] { record::ParseProfile(lines); }),
              "line 13, columns 24–26: '1 0' is not a valid integer value");
}

// A scale score's field is the last three bytes of its six-byte column: a
// number that reaches into the blanks before it is wider than its field and
// is refused, never read from its last three characters. The emotional
// scores' fields are their whole columns.
TEST(ParseProfile, ANumberWiderThanItsFieldIsRefused) {
    struct TCase {
        int line; // 0-based
        const char* text;
        const char* failure; // nothing: the profile reads, with `scores`
        std::vector<std::pair<int, std::int32_t>> scores; // element, value
    };
    // In " П  -100     6     8     7" the field, columns 6–8, holds "100", but the '-' in column 5
    // belongs to the number, so the whole column 3–8 is refused rather than read as 100.
    const TCase cases[] = {
        {8,
         " П  -100     6     8     7",
         "line 9, columns 3–8: '  -100' is wider than its field (columns 6–8)",
         {}},
        {8,
         " П     6     6     8  1000",
         "line 9, columns 21–26: '  1000' is wider than its field (columns 24–26)",
         {}},
        {9,
         " К     9 12345     6     3",
         "line 10, columns 9–14: ' 12345' is wider than its field (columns 12–14)",
         {}},
        {14,
         "ОД     8     9     4+12345",
         "line 15, columns 21–26: '+12345' is wider than its field (columns 24–26)",
         {}},
        // Any character but a blank, a tab too.
        {10,
         " С     8     6\t    8    12",
         "line 11, columns 15–20: '\t    8' is wider than its field (columns 18–20)",
         {}},
        // Three characters fill the field; blanks before them are fine.
        {8, " П   -99   999   +12     7", nullptr, {{0, -99}, {7, 999}, {14, 12}, {21, 7}}},
        {14, "ОД     8     9     4   -13", nullptr, {{27, -13}}},
        {18, "-100   410001234", nullptr, {{28, -100}, {29, 4}, {30, 1000}, {31, 1234}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        record::TRecordLines lines = record::SampleRecord();
        lines[static_cast<std::size_t>(c.line)] = Utf8ToCp1251(c.text);
        if (c.failure != nullptr) {
            EXPECT_EQ(FailureOf<platform::EConvertError>([&] { record::ParseProfile(lines); }),
                      c.failure);
            continue;
        }
        // For "-100   410001234" the four-byte fields are "-100", "   4", "1000" and "1234",
        // filling elements 28–31.
        const record::TMotivationalProfile profile = record::ParseProfile(lines);
        for (const auto& [element, value] : c.scores) {
            // Only the listed elements are checked; the rest keep the sample's scores.
            EXPECT_EQ(profile[static_cast<std::size_t>(element)], value) << element;
        }
    }
}

TEST(ProfileFieldPlace, NamesEveryScoresLineColumnsAndHeading) {
    const struct {
        int element;
        // Line is 1-based; ColumnStart opens the whole column, FirstColumn opens the field that is
        // read, Length is the field's width.
        int line, columnStart, first, length;
        const char* name;
    } cases[] = {
        {0, 9, 3, 6, 3, "П Ож-Ид"},      {7, 9, 9, 12, 3, "П Ож-Ре"},
        {19, 14, 15, 18, 3, "ДР Рб-Ид"}, {27, 15, 21, 24, 3, "ОД Рб-Ре"},
        {28, 19, 1, 1, 4, "Эа"},         {31, 19, 13, 13, 4, "Фс"},
    };
    for (const auto& c : cases) {
        const record::TFieldPlace place = record::ProfileFieldPlace(c.element);
        EXPECT_EQ(place.Line, c.line) << c.element;
        EXPECT_EQ(place.ColumnStart, c.columnStart) << c.element;
        EXPECT_EQ(place.FirstColumn, c.first) << c.element;
        EXPECT_EQ(place.Length, c.length) << c.element;
        EXPECT_EQ(place.Name, c.name) << c.element;
    }
    // Every place holds its score in the sample, and no two columns overlap.
    const record::TMotivationalProfile scores = record::ParseProfile(record::SampleRecord());
    std::set<std::pair<int, int>> used;
    for (int element = 0; element < record::kProfileSize; ++element) {
        const record::TFieldPlace place = record::ProfileFieldPlace(element);
        // place.Line is 1-based, hence the - 1 to index the sample.
        EXPECT_EQ(record::ParseField(record::SampleRecord()[place.Line - 1], place.FirstColumn,
                                     place.Length),
                  scores[element])
            << element;
        // Marks every byte from the column start to the field's end; inserting a line and column
        // already taken returns false, so any overlap fails.
        for (int column = place.ColumnStart; column < place.FirstColumn + place.Length; ++column) {
            EXPECT_TRUE(used.insert({place.Line, column}).second) << element;
        }
    }
}

// Every score's name is what the sample record shows around its field: the
// scale's letter that leads its line and the heading of its column (" Ож-Ид"
// in line 8 over a scale's six columns, "  Эа" in line 18 over an emotional
// score's four).
TEST(ProfileFieldPlace, NameIsTheSamplesLetterAndHeadingOfTheField) {
    const record::TRecordLines& sample = record::SampleRecord();
    // Drops leading blanks after conversion, so " П" gives "П".
    const auto trimmed = [](const std::string& cp1251) {
        const std::string text = Cp1251ToUtf8(cp1251);
        return text.substr(text.find_first_not_of(' '));
    };
    for (int element = 0; element < record::kProfileSize; ++element) {
        const record::TFieldPlace place = record::ProfileFieldPlace(element);
        const auto start = static_cast<std::size_t>(place.ColumnStart - 1);
        std::string expected;
        if (element < 4 * record::kScaleCount) {
            const std::string& line = sample[static_cast<std::size_t>(place.Line - 1)];
            expected = trimmed(line.substr(0, 2)) + " " + trimmed(sample[7].substr(start, 6));
        } else {
            expected = trimmed(sample[17].substr(start, 4));
        }
        EXPECT_EQ(place.Name, expected) << element;
    }
}

class RecordFileTest : public ::testing::Test {
protected:
    // Binary mode keeps the given line ends byte for byte; the full path is returned for loading.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Puts lineEnd after every line, the last included.
    static std::string SampleText(const char* lineEnd) {
        std::string text;
        for (const std::string& line : record::SampleRecord()) {
            text += line + lineEnd;
        }
        return text;
    }
    testsupport::TTempFolder temp_;
    // Members initialise in declaration order, so temp_ exists before its path is read here.
    const fs::path folder_ = temp_.Path();
};

TEST_F(RecordFileTest, ReadsCrLfAndLfFilesAlike) {
    const std::string crlf = Write("crlf.Result", SampleText("\r\n"));
    const std::string lf = Write("11111.Milman.Result", SampleText("\n"));
    // No line end after the last line, and empty lines after it, are fine too.
    std::string trailing = SampleText("\r\n");
    // Removes the final "\r\n", leaving the last line unterminated.
    trailing.resize(trailing.size() - 2);
    const std::string noEnd = Write("no-end.Result", trailing);
    // The extra blank lines mix LF and CRLF ends.
    const std::string blankTail = Write("blank-tail.Result", SampleText("\n") + "\n\r\n\n");

    const record::TLoadedRecord sample = record::LoadSampleRecord();
    for (const std::string& path : {crlf, lf, noEnd, blankTail}) {
        SCOPED_TRACE(path);
        const record::TLoadedRecord record = record::LoadRecordFile(path);
        EXPECT_EQ(record.Lines, record::SampleRecord());
        EXPECT_EQ(record.Profile, sample.Profile);
    }
    // Only the ".Result" ending is cut; the other dot stays in the base name.
    EXPECT_EQ(record::LoadRecordFile(lf).BaseName, "11111.Milman");
    EXPECT_EQ(record::LoadRecordFile(crlf).BaseName, "crlf");
    EXPECT_EQ(sample.BaseName, "11111.Milman");
}

TEST_F(RecordFileTest, JoinedSampleIsTheFileTheBuildWrites) {
    const std::string text = record::JoinRecordText(record::SampleRecord());
    EXPECT_EQ(text.substr(0, 2), Utf8ToCp1251("Ре"));
    EXPECT_EQ(text.substr(text.size() - 18), "  10   4   8   8\r\n");
    EXPECT_EQ(record::SplitRecordText(text, "x"), record::SampleRecord());
}

TEST_F(RecordFileTest, MalformedFilesFailNamingTheProblem) {
    const std::string good = SampleText("\r\n");
    std::string badField = good;
    badField.replace(badField.find("  10   4"), 8, "  1O   4");
    std::string wideField = good;
    const std::string line13 = Utf8ToCp1251(" Д     3     9     3    10");
    // The '-' before 100 falls in column 17, outside the field 18–20 of its column 15–20.
    wideField.replace(wideField.find(line13), line13.size(),
                      Utf8ToCp1251(" Д     3     9  -100    10"));
    std::string binary = good;
    // Offsets 40–42 lie inside the sample text; each planted byte is expected to be reported, with
    // its value and offset, as making the file not text.
    binary[40] = '\0';
    std::string escape = good;
    escape[41] = '\x1B';
    std::string loneCr = good;
    loneCr[42] = '\r';
    // Adding kMaxRecordFileSize newline bytes to a whole record takes the file past the size
    // limit.
    const std::string large = good + std::string(record::kMaxRecordFileSize, '\n');

    enum class Kind { NotARecord, Field };
    struct Case {
        std::string name;
        std::string bytes;
        Kind kind;
        std::string reason; // after "Cannot open file <path>: "
    };
    const Case cases[] = {
        {"empty.Result", "", Kind::NotARecord, "the file has 0 lines, a results record has 19"},
        {"short.Result", good.substr(0, good.find("\r\n  10")), Kind::NotARecord,
         "the file has 18 lines, a results record has 19"},
        {"extra.Result", good + "\r\nmore\r\n", Kind::NotARecord,
         "text after the 19 lines of a results record (line 21)"},
        {"binary.Result", binary, Kind::NotARecord, "not a text file (byte 0x00 at offset 40)"},
        {"escape.Result", escape, Kind::NotARecord, "not a text file (byte 0x1B at offset 41)"},
        {"cr.Result", loneCr, Kind::NotARecord, "not a text file (byte 0x0D at offset 42)"},
        {"large.Result", large, Kind::NotARecord, "the file has more than 65536 bytes"},
        {"field.Result", badField, Kind::Field,
         "line 19, columns 1–4: '  1O' is not a valid integer value"},
        {"wide.Result", wideField, Kind::Field,
         "line 13, columns 15–20: '  -100' is wider than its field (columns 18–20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        // Set only by one of the two handlers; if loading returns, it stays empty and the ASSERT
        // ends the case.
        std::optional<record::TRecordFailure> failure;
        std::string message;
        try {
            record::LoadRecordFile(path);
        } catch (const record::ENotARecordError& e) {
            EXPECT_EQ(c.kind, Kind::NotARecord);
            failure = e.Failure();
            message = e.what();
        } catch (const record::ERecordFieldError& e) {
            EXPECT_EQ(c.kind, Kind::Field);
            failure = e.Failure();
            message = e.what();
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Path, path);
        EXPECT_EQ(failure->Reason, c.reason);
        // The message is always "Cannot open file ", the path, ": " and the reason.
        EXPECT_EQ(message, "Cannot open file " + path + ": " + c.reason);
    }
}

// A record saved as UTF-8 is refused as such, whatever else is wrong with it,
// and never read as Windows-1251 (which would show mojibake as its data).
TEST_F(RecordFileTest, AUtf8RecordIsRefusedNamingTheEncoding) {
    std::string utf8;
    for (const std::string& line : record::SampleRecord()) {
        // The same nineteen lines re-encoded as UTF-8 with CRLF ends.
        utf8 += Cp1251ToUtf8(line) + "\r\n";
    }
    const std::string kBom = "\xEF\xBB\xBF";
    const std::pair<const char*, std::string> cases[] = {
        {"utf8.Result", utf8},
        {"bom.Result", kBom + utf8},
        {"lf.Result", Cp1251ToUtf8(SampleText("\n"))},
        // Not nineteen lines either: the encoding is what to fix first.
        {"note.Result", "Заметка\nо записи\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = Write(name, bytes);
        // Even the two-line note gets the encoding reason rather than a line count.
        EXPECT_EQ(FailureOf<record::ENotARecordError>([&] { record::LoadRecordFile(path); }),
                  "Cannot open file " + path +
                      ": the file is UTF-8 text; results records are Windows-1251");
    }
}

// Only UTF-8 with Cyrillic letters is refused: Windows-1251 records (the
// sample) and pure ASCII ones still read.
TEST_F(RecordFileTest, Windows1251AndAsciiRecordsAreNotTakenForUtf8) {
    record::TRecordLines ascii = record::SampleRecord();
    ascii[0] = "Results";
    ascii[1] = "Code: 7  Name: Smith J.  Date: 22.06.2011 10:01:17";
    // High bytes become 'X', keeping each line's length so no column moves; digits are untouched,
    // so the scores read stay the sample's.
    for (int line = 6; line <= 17; ++line) {
        std::string& text = ascii[static_cast<std::size_t>(line)];
        for (char& c : text) {
            c = static_cast<unsigned char>(c) >= 0x80 ? 'X' : c;
        }
    }
    record::TRecordLines cyrillicOnly = record::SampleRecord();
    // Windows-1251 "РЈ" (0xD0 0xA3) alone is a valid UTF-8 letter, but the
    // sample's other lines are not UTF-8: the file as a whole decides.
    cyrillicOnly[0] = "\xD0\xA3";
    const record::TMotivationalProfile sample = record::LoadSampleRecord().Profile;
    for (const auto& [name, lines] :
         std::initializer_list<std::pair<const char*, record::TRecordLines>>{
             {"sample.Result", record::SampleRecord()},
             {"ascii.Result", ascii},
             {"cyrillic-only.Result", cyrillicOnly}}) {
        SCOPED_TRACE(name);
        const record::TLoadedRecord record =
            record::LoadRecordFile(Write(name, record::JoinRecordText(lines)));
        EXPECT_EQ(record.Lines, lines);
        // Every variant reads to the sample's profile.
        EXPECT_EQ(record.Profile, sample);
    }
}

TEST_F(RecordFileTest, UnreadableFilesFailNamingTheFile) {
    const std::string missing = (folder_ / "missing.Result").string();
    const std::string directory = (folder_ / "folder.Result").string();
    fs::create_directories(directory);
    // A missing path reports the system's error text; a directory is refused as not a regular
    // file.
    for (const auto& [path, reason] : {std::pair{missing, "No such file or directory"},
                                       std::pair{directory, "not a regular file"}}) {
        SCOPED_TRACE(path);
        try {
            record::LoadRecordFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const record::ENotARecordError& e) {
            // The more general ERecordError is expected here, not ENotARecordError.
            ADD_FAILURE() << "a file that cannot be read is not told as no record: " << e.what();
        } catch (const record::ERecordError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path + ": " + reason);
            EXPECT_EQ(e.Failure().Path, path);
            EXPECT_EQ(e.Failure().Reason, reason);
        }
    }
}

TEST_F(RecordFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = (folder_ / "fifo.Result").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO with no writer can block, so loading runs on its own thread with a ten-second
    // limit.
    auto loading = std::async(std::launch::async, [&] {
        return FailureOf<record::ERecordError>([&] { record::LoadRecordFile(fifo); });
    });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening for writing lets the waiting open return; otherwise the future's destructor
        // would wait on the blocked thread for ever.
        std::ofstream unblock(fifo); // let the blocked open return
        FAIL() << "opening a FIFO waited for a writer";
    }
    EXPECT_EQ(loading.get(), "Cannot open file " + fifo + ": not a regular file");
}

TEST_F(RecordFileTest, AFileWithoutReadPermissionFailsNamingTheFile) {
    // Permissions do not stop root from reading, so the expected failure would not happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads a file whatever its permissions say";
    }
    const std::string locked = Write("locked.Result", SampleText("\n"));
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(FailureOf<record::ERecordError>([&] { record::LoadRecordFile(locked); }),
              "Cannot open file " + locked + ": Permission denied");
}

TEST_F(RecordFileTest, FileNamesThatAreNotUtf8AreOpenedByTheirBytes) {
    // 0xE9 on its own is not valid UTF-8; the path must still open, and the base name keeps the
    // byte.
    const std::string latin1 = Write("latin1_\xE9.Result", SampleText("\r\n"));
    EXPECT_EQ(record::LoadRecordFile(latin1).BaseName, "latin1_\xE9");
}

TEST(RecordFileName, EndsInResultInAnyCase) {
    // A record name needs something before an ending matching ".Result" with ASCII letters in any
    // case; only the last path component counts, and a non-record name comes back whole as its
    // base name.
    const std::tuple<const char*, bool, const char*> cases[] = {
        // path, is a record name, base name
        {"/a/b/11111.Milman.Result", true, "11111.Milman"},
        {"x.result", true, "x"},
        {"x.RESULT", true, "x"},
        {"dir/x.rEsUlT", true, "x"},
        {"Иванов.Result", true, "Иванов"},
        {"/a/.Result", false, ".Result"},
        {".result", false, ".result"},
        {"x.Result.txt", false, "x.Result.txt"},
        {"x.Results", false, "x.Results"},
        {"xResult", false, "xResult"},
        {"a.Result/x.txt", false, "x.txt"},
        {"x.Resul\xD4", false, "x.Resul\xD4"}, // no case folding beyond ASCII
    };
    for (const auto& [path, isRecord, base] : cases) {
        EXPECT_EQ(record::IsRecordFileName(path), isRecord) << path;
        EXPECT_EQ(record::RecordBaseName(path), base) << path;
    }
}

TEST_F(RecordFileTest, LoadedRecordsAreNamedWithoutTheirEndingInAnyCase) {
    // LoadRecordFile cuts the ending whatever its case, as RecordBaseName does.
    EXPECT_EQ(record::LoadRecordFile(Write("upper.RESULT", SampleText("\r\n"))).BaseName, "upper");
    EXPECT_EQ(record::LoadRecordFile(Write("lower.result", SampleText("\r\n"))).BaseName, "lower");
}

} // namespace
