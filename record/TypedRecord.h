// A results record made from scores typed in (from a paper form, or a row of
// a spreadsheet): the same nineteen Windows-1251 lines that a testing program
// writes, so that every part of the program reads it as any other record.
#pragma once

#include "platform/Exceptions.h"
#include "record/Record.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace record {

// A date and time of the calendar, as line 1 shows it ("dd.mm.yyyy hh:mm:ss").
struct TDateTime {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// What a typed record holds: the code and the name as UTF-8, the test date,
// and the 32 scores in the profile's order (ProfilePart names them).
struct TTypedRecord {
    std::string Code;
    std::string Name;
    TDateTime Tested;
    TMotivationalProfile Profile{};
};

// The values a score's field holds. A scale score's field is the last three
// characters of its six-character column; an emotional score's is its whole
// four-character column.
inline constexpr std::int32_t kScaleFieldMin = -99;
inline constexpr std::int32_t kScaleFieldMax = 999;
inline constexpr std::int32_t kEmotionalFieldMin = -999;
inline constexpr std::int32_t kEmotionalFieldMax = 9999;

// The lowest and highest value the field of profile element `element` (0 to 31)
// holds.
std::int32_t FieldMin(std::size_t element);
std::int32_t FieldMax(std::size_t element);

// The range the charts show; a value outside it is worth a warning, not a
// refusal, since no range of the scales is published.
inline constexpr std::int32_t kChartMin = 0;
inline constexpr std::int32_t kChartMax = 13;

// A typed record that cannot be written as a results record. The message says
// what and why, in English, e.g. "score П Ож-Ид: 1000 does not fit its field
// (-99 to 999)" or "name: the character 'ĉ' has no Windows-1251 form".
class ETypedRecordError : public platform::Exception {
public:
    using Exception::Exception;
};

// The nineteen lines of the record: line 0 and the headings as the sample
// has them; line 1 "Код: <code>  Имя: <name>  Дата ПФО: dd.mm.yyyy hh:mm:ss";
// lines 2 to 4 saying that the scores were entered by hand, and when
// (`entered`); the scale lines with their labels and the scores right-aligned
// in their fields, blanks before them; the emotional line. Read back by
// ParseProfile and ParseIdentification, every field is exactly as given.
// Fails with ETypedRecordError for a score outside its field, a code or name
// that Windows-1251 cannot hold (naming the character), a code or name with a
// line break or another control character, a code that line 1 would not give
// back (one that holds the name's label "  Имя: "), or a date that does not
// exist or is outside the years 1900 to 9999 (which line 1 does not give back).
TRecordLines TypedRecordLines(const TTypedRecord& typed, const TDateTime& entered);

// The file name of the record of `code`: "<code>.Result". Fails with
// ETypedRecordError, naming the file, for a code that is empty, holds a line
// break, another control character or a slash, or is "." or "..".
std::string TypedRecordFileName(const std::string& code);

} // namespace record
