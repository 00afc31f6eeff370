// The results record: nineteen lines of Windows-1251 text with the scores in
// fixed columns, the embedded sample record, the seven scale labels, and the
// parse of the 32-integer motivational profile. No Qt: the record stays 8-bit
// bytes here and becomes Unicode only where it is shown.
#pragma once

#include "platform/Exceptions.h"
#include "record/RecordFileName.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace record {

constexpr int kRecordLineCount = 19;
constexpr int kScaleCount = 7;
constexpr int kProfileSize = 32;

// A record file larger than this cannot be a results record.
constexpr std::size_t kMaxRecordFileSize = 64 * 1024;

// Record lines as Windows-1251 bytes, without line ends.
using TRecordLines = std::vector<std::string>;

constexpr int kEmotionalCount = 4;

// The 32 scores in the order of the scores table: the general-life ideal and
// real scores and the work/study ideal and real scores (scales 1 to 7 each),
// then the four emotional scores. Read them by part, never by offset.
using TMotivationalProfile = std::array<std::int32_t, kProfileSize>;

// The named parts of a motivational profile.
enum class TProfilePart { GeneralIdeal, GeneralReal, WorkIdeal, WorkReal, Emotional };
inline constexpr std::array<TProfilePart, 5> kProfileParts = {
    TProfilePart::GeneralIdeal, TProfilePart::GeneralReal, TProfilePart::WorkIdeal,
    TProfilePart::WorkReal, TProfilePart::Emotional};

// Where a part starts among the 32 scores, and how many scores it holds.
constexpr std::size_t PartOffset(TProfilePart part) {
    return static_cast<std::size_t>(part) * kScaleCount;
}
constexpr std::size_t PartSize(TProfilePart part) {
    return part == TProfilePart::Emotional ? kEmotionalCount : kScaleCount;
}

// A part of a profile (or of any per-score table such as the group's means).
template <class T>
std::span<const T> ProfilePart(const std::array<T, kProfileSize>& scores, TProfilePart part) {
    return std::span<const T>(scores).subspan(PartOffset(part), PartSize(part));
}
template <class T>
std::span<T> ProfilePart(std::array<T, kProfileSize>& scores, TProfilePart part) {
    return std::span<T>(scores).subspan(PartOffset(part), PartSize(part));
}

// A file that failed to load as a record, apart from its message: the file as
// named and the reason alone, for a caller that words its own line.
struct TRecordFailure {
    std::string Path;
    std::string Reason;
};

// A record that failed to load: the file cannot be read or is not a results
// record. The message names the file: "Cannot open file <path>: <reason>".
class ERecordError : public platform::Exception {
public:
    using Exception::Exception;
    explicit ERecordError(TRecordFailure failure)
        : Exception("Cannot open file " + failure.Path + ": " + failure.Reason),
          failure_(std::move(failure)) {}
    // Empty for a failure that is about no file.
    const TRecordFailure& Failure() const { return failure_; }

private:
    TRecordFailure failure_;
};

// The file was read, but its bytes are no results record: too long, not text,
// text in another encoding, or other than nineteen lines. The message is
// worded as ERecordError's, so that the desktop program shows it alike.
class ENotARecordError : public ERecordError {
public:
    explicit ENotARecordError(TRecordFailure failure) : ERecordError(std::move(failure)) {}
};

// A field of a record file that does not convert: "Cannot open file <path>:
// line L, columns A–B: '<text>' is not a valid integer value". The reason is
// the part after the path.
class ERecordFieldError : public platform::EConvertError {
public:
    explicit ERecordFieldError(TRecordFailure failure)
        : EConvertError("Cannot open file " + failure.Path + ": " + failure.Reason),
          failure_(std::move(failure)) {}
    const TRecordFailure& Failure() const { return failure_; }

private:
    TRecordFailure failure_;
};

// The record the program carries inside itself: nineteen Windows-1251 lines.
const TRecordLines& SampleRecord();

// The output base name of the embedded sample.
inline constexpr std::string_view kSampleBaseName = "11111.Milman";

// The seven scale labels " П", " К", " С", " О", " Д", "ДР", "ОД" in scale
// order (the Padded names of record/ScoreNames.h): as UTF-8 (the charts' axis
// labels), and as Windows-1251 bytes (as a record holds them).
const std::array<std::string_view, kScaleCount>& ScaleLabelsUtf8();
const std::array<std::string, kScaleCount>& ScaleLabels();

// The platform's text-to-integer conversion: leading blanks skipped, an
// optional sign, "$" or "0x" for hexadecimal digits, nothing after the digits.
// Anything else, and a value outside the signed 32-bit range, fails with
// EConvertError "'<text>' is not a valid integer value" (text as UTF-8).
std::int32_t StrToInt(std::string_view cp1251Text);

// The field of `line` that starts at the 1-based `firstPosition` and spans
// `length` bytes (shorter or empty where the line ends early), converted by
// StrToInt.
std::int32_t ParseField(std::string_view line, int firstPosition, int length);

// Where a score of the motivational profile stands in a record. A scale
// score's field is the last three bytes of its six-byte column, whose first
// three bytes are blanks; an emotional score's field is its whole four-byte
// column.
struct TFieldPlace {
    int Line = 0;        // 1-based line of the record file
    int ColumnStart = 0; // 1-based byte column where the field's column starts
    int FirstColumn = 0; // 1-based byte column of the field
    int Length = 0;      // of the field, in bytes
    std::string Name;    // UTF-8: the scale and the column heading, e.g. "П Ож-Ид"
};
TFieldPlace ProfileFieldPlace(int element);

// Parses the 32 scores of a record in the order Open reads them: lines 8-14
// with their four fields each, then the four fields of line 18. The first field
// that does not convert ends the parse with its conversion failure, which then
// says where the field stands: "line 9, columns 6–8: 'abc' is not a valid
// integer value" (lines and columns 1-based). A character other than a blank
// before a field, within its column, means a number wider than its field,
// which is never read from its last three characters: "line 9, columns 3–8:
// '  -100' is wider than its field (columns 6–8)". Fails with ERecordError
// when `lines` holds fewer than nineteen lines.
TMotivationalProfile ParseProfile(const TRecordLines& lines);

// Splits the bytes of a record file into its nineteen lines. Lines end in
// CR LF or LF; the last line may lack its line end; empty lines after the
// nineteenth are ignored. Fails with ENotARecordError naming `fileName` when
// the bytes exceed kMaxRecordFileSize, hold a control byte other than tab, CR
// (before LF) and LF, are UTF-8 text with Cyrillic letters (a record saved in
// the wrong encoding), or do not make exactly nineteen lines.
TRecordLines SplitRecordText(std::string_view bytes, const std::string& fileName);

// The bytes of a record file: each line followed by CR LF.
std::string JoinRecordText(const TRecordLines& lines);

// A record read and parsed completely; nothing of it is half-done.
struct TLoadedRecord {
    TRecordLines Lines;
    TMotivationalProfile Profile{};
    std::string BaseName; // the file's name without its ".Result" ending (any case)
};

// Reads the file at `path` (the file name's bytes, as the system takes them),
// splits and parses it. Anything but a regular file is refused without waiting
// (a FIFO would block until a writer came). Fails with ERecordError "Cannot
// open file <path>: <reason>" when the file cannot be read, ENotARecordError
// (worded alike) when it is not a results record, and ERecordFieldError for a
// field that does not convert.
TLoadedRecord LoadRecordFile(const std::string& path);

// The embedded sample, loaded through the same split and parse as a file.
TLoadedRecord LoadSampleRecord();

} // namespace record
