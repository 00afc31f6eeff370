/*
 * Turns the bytes of a results record into its nineteen Windows-1251 lines and its 32 scores.
 * SplitRecordText rejects files that are too long, contain control bytes, or are UTF-8 Cyrillic
 * text, then cuts the bytes into lines. ParseProfile finds each score's fixed field through
 * ProfileFieldPlace and converts it with StrToInt. LoadRecordFile runs read, split and parse in
 * that order and adds the path to a field failure. The embedded sample is stored as UTF-8,
 * converted to Windows-1251 once, and rejoined so that it goes through the same split and parse.
 */
#include "record/Record.h"

#include "platform/Descriptor.h"
#include "platform/TextEncoding.h"
#include "record/ScoreNames.h"

#include <cstdio>

namespace record {
namespace {

// The sample as written in this source (UTF-8); SampleRecord() converts it once.
constexpr std::array<std::string_view, kRecordLineCount> kSampleUtf8 = {
    "Результаты ответов на вопросы анкеты Мильмана",
    "Код: 11111  Имя: Ковылин-Ярский Т.Н.  Дата ПФО: 22.06.2011 10:01:17",
    "Время изучения инструкции   11.08 sec",
    "Окончание теста: 10:02:32",
    "Время выполнения теста  1.1 мин",
    "",
    "Мотивационная структура",
    "Шк Ож-Ид Ож-Ре Рб-Ид Рб-Ре",
    " П     6     6     8     7",
    " К     9     6     6     3",
    " С     8     6     8    12",
    " О     8     7     6     7",
    " Д     3     9     3    10",
    "ДР     8     4    11     6",
    "ОД     8     9     4     8",
    "",
    "Дополнительные шкалы",
    "  Эа  Эс  Фа  Фс",
    "  10   4   8   8",
};

// Built at compile time as views into the Padded names, so the returned array and its views stay
// valid for the whole program.
constexpr std::array<std::string_view, kScaleCount> kScaleLabelsUtf8 = [] {
    std::array<std::string_view, kScaleCount> labels{};
    for (std::size_t k = 0; k < labels.size(); ++k) {
        labels[k] = kScaleNames[k].Padded;
    }
    return labels;
}();

// The offending bytes are converted to UTF-8, so every conversion message carries UTF-8 text
// whatever encoding the record used.
[[noreturn]] void ThrowNotInteger(std::string_view cp1251Text) {
    throw platform::EConvertError("'" + platform::Cp1251ToUtf8(cp1251Text) +
                                  "' is not a valid integer value");
}

[[noreturn]] void ThrowCannotOpen(const std::string& fileName, const std::string& reason) {
    throw ERecordError(TRecordFailure{fileName, reason});
}

[[noreturn]] void ThrowNotARecord(const std::string& fileName, const std::string& reason) {
    throw ENotARecordError(TRecordFailure{fileName, reason});
}

// Whether `bytes` are UTF-8 text with Cyrillic letters (U+0400–U+04FF, lead
// bytes 0xD0–0xD3): a record saved in the wrong encoding. Windows-1251
// Cyrillic is as good as never valid UTF-8 (its lower-case letters would be
// lead bytes wanting continuation bytes after them), and pure ASCII has no
// Cyrillic, so both are read as records.
bool IsUtf8Cyrillic(std::string_view bytes) {
    bool cyrillic = false;
    // A zero sequence length ends the scan with false, so one invalid byte anywhere makes the
    // whole file count as not UTF-8. For example, 'Ж' encoded as D0 96 is a two-byte sequence with
    // lead D0, which sets the flag.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = platform::Utf8SequenceLength(bytes.substr(i));
        if (length == 0) {
            return false;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        cyrillic = cyrillic || (length == 2 && lead >= 0xD0 && lead <= 0xD3);
        i += length;
    }
    return cyrillic;
}

// Gives -1 for a non-hex character; StrToInt also rejects digits at or above the base, so 'a'
// fails in decimal.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "columns A–B" and "line L, columns A–B", as the parse's failures name a
// place (1-based).
std::string ColumnRange(int first, int last) {
    return "columns " + std::to_string(first) + "–" + std::to_string(last);
}
std::string LineColumns(int line, int first, int last) {
    return "line " + std::to_string(line) + ", " + ColumnRange(first, last);
}

// Fails when a character other than a blank stands before the field of
// `place` within its column: the number there is wider than its field.
void CheckFieldWidth(std::string_view line, const TFieldPlace& place) {
    // For element 0 the column starts at byte 3 and the field at byte 6, so bytes 3–5 must be
    // blanks. A line ending before the column, or an emotional field (whose column start equals
    // its field start, leaving an empty prefix), passes.
    const auto start = static_cast<std::size_t>(place.ColumnStart - 1);
    const auto field = static_cast<std::size_t>(place.FirstColumn - 1);
    if (start >= line.size() ||
        line.substr(start, field - start).find_first_not_of(' ') == std::string_view::npos) {
        return;
    }
    // With the same numbers, last is 6+3-1 = 8, so the message quotes bytes 3–8 and names the
    // field as 6–8.
    const int last = place.FirstColumn + place.Length - 1;
    const std::string_view column =
        line.substr(start, static_cast<std::size_t>(last - place.ColumnStart + 1));
    throw platform::EConvertError(LineColumns(place.Line, place.ColumnStart, last) + ": '" +
                                  platform::Cp1251ToUtf8(column) + "' is wider than its field (" +
                                  ColumnRange(place.FirstColumn, last) + ")");
}

} // namespace

// The static local is built on the first call only; later calls return the same lines.
const TRecordLines& SampleRecord() {
    static const TRecordLines lines = [] {
        TRecordLines converted;
        converted.reserve(kSampleUtf8.size());
        for (std::string_view line : kSampleUtf8) {
            converted.push_back(platform::Utf8ToCp1251(line));
        }
        return converted;
    }();
    return lines;
}

const std::array<std::string_view, kScaleCount>& ScaleLabelsUtf8() {
    return kScaleLabelsUtf8;
}

const std::array<std::string, kScaleCount>& ScaleLabels() {
    static const std::array<std::string, kScaleCount> labels = [] {
        std::array<std::string, kScaleCount> converted;
        for (std::size_t i = 0; i < converted.size(); ++i) {
            converted[i] = platform::Utf8ToCp1251(kScaleLabelsUtf8[i]);
        }
        return converted;
    }();
    return labels;
}

// Only the ' ' character is skipped before the sign. Trailing blanks, an empty field and a sign or
// prefix with no digits after it all fail, because no digit is left to read or a blank is not a
// digit.
std::int32_t StrToInt(std::string_view cp1251Text) {
    std::size_t i = 0;
    const std::size_t n = cp1251Text.size();
    while (i < n && cp1251Text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (cp1251Text[i] == '+' || cp1251Text[i] == '-')) {
        negative = cp1251Text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && cp1251Text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && cp1251Text[i] == '0' &&
               (cp1251Text[i + 1] == 'x' || cp1251Text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == n) {
        ThrowNotInteger(cp1251Text);
    }
    // The magnitude may reach 2^31 for a negative number; anything beyond
    // fails rather than wrapping around.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = HexDigit(cp1251Text[i]);
        if (digit < 0 || digit >= base) {
            ThrowNotInteger(cp1251Text);
        }
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) {
            ThrowNotInteger(cp1251Text);
        }
    }
    if (!negative && magnitude == kLimit) {
        ThrowNotInteger(cp1251Text);
    }
    // -2^31 fits in int32, so negating before the cast cannot overflow.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// substr clips the length at the line's end. A field starting past the end is empty, so StrToInt
// fails on it.
std::int32_t ParseField(std::string_view line, int firstPosition, int length) {
    const auto start = static_cast<std::size_t>(firstPosition - 1);
    const std::string_view field = start < line.size()
                                       ? line.substr(start, static_cast<std::size_t>(length))
                                       : std::string_view();
    return StrToInt(field);
}

TFieldPlace ProfileFieldPlace(int element) {
    TFieldPlace place;
    if (element >= 4 * kScaleCount) {
        const int i = element - 4 * kScaleCount;
        place.Line = kRecordLineCount;
        place.FirstColumn = place.ColumnStart = 4 * i + 1;
        place.Length = 4;
        place.Name = std::string(kEmotionNames[static_cast<std::size_t>(i)].Heading);
        return place;
    }
    const int scale = element % kScaleCount;
    const int column = element / kScaleCount;
    place.Line = scale + 9;
    place.ColumnStart = 3 + 6 * column;
    place.FirstColumn = place.ColumnStart + 3;
    place.Length = 3;
    // The columns go through the spheres, ideal then real in each: "Ож-Ид".
    const TSphereNames& sphere = kSphereNames[static_cast<std::size_t>(column / 2)];
    const TProfileNames& profile = kProfileNames[static_cast<std::size_t>(column % 2)];
    place.Name = std::string(kScaleNames[static_cast<std::size_t>(scale)].Letter) + " " +
                 std::string(sphere.Heading) + "-" + std::string(profile.Heading);
    return place;
}

TMotivationalProfile ParseProfile(const TRecordLines& lines) {
    if (lines.size() < static_cast<std::size_t>(kRecordLineCount)) {
        throw ERecordError("A results record has " + std::to_string(kRecordLineCount) +
                           " lines, not " + std::to_string(lines.size()));
    }
    // Open's reading order: line by line through the four columns, then the
    // emotional scores.
    std::array<int, kProfileSize> order{};
    std::size_t next = 0;
    // For scale k the elements are k, k+7, k+14 and k+21, left to right on one line. The failure
    // reported is therefore the earliest line's leftmost bad field, while each score is still
    // stored at its element index.
    for (int k = 0; k < kScaleCount; ++k) {
        for (int column = 0; column < 4; ++column) {
            order[next++] = k + column * kScaleCount;
        }
    }
    for (int i = 0; i < 4; ++i) {
        order[next++] = 4 * kScaleCount + i;
    }
    TMotivationalProfile profile{};
    for (const int element : order) {
        const TFieldPlace place = ProfileFieldPlace(element);
        const std::string& line = lines[static_cast<std::size_t>(place.Line - 1)];
        // This check stands outside the try because its message already names its place; inside,
        // it would be prefixed a second time.
        CheckFieldWidth(line, place);
        try {
            profile[static_cast<std::size_t>(element)] =
                ParseField(line, place.FirstColumn, place.Length);
        } catch (const platform::EConvertError& e) {
            throw platform::EConvertError(
                LineColumns(place.Line, place.FirstColumn, place.FirstColumn + place.Length - 1) +
                ": " + e.what());
        }
    }
    return profile;
}

TRecordLines SplitRecordText(std::string_view bytes, const std::string& fileName) {
    // The size is checked before the byte scan, so an oversized file is never scanned.
    if (bytes.size() > kMaxRecordFileSize) {
        ThrowNotARecord(fileName,
                        "the file has more than " + std::to_string(kMaxRecordFileSize) + " bytes");
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool lineEnd =
            c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n');
        // A CR not followed by LF counts as a control byte, as do DEL and every byte below 0x20
        // except tab. Bytes from 0x80 up pass, since Windows-1251 letters live there.
        if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", c);
            ThrowNotARecord(fileName, std::string("not a text file (byte ") + hex + " at offset " +
                                          std::to_string(i) + ")");
        }
    }

    if (IsUtf8Cyrillic(bytes)) {
        ThrowNotARecord(fileName, "the file is UTF-8 text; results records are Windows-1251");
    }

    TRecordLines lines;
    std::size_t start = 0;
    // A final LF ends the loop with start equal to the size, so it adds no empty line. Empty input
    // yields zero lines and the count failure below.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = next;
    }

    // Lines beyond the nineteenth are checked before the count, and resize then drops them. They
    // are accepted only if empty.
    for (std::size_t i = kRecordLineCount; i < lines.size(); ++i) {
        if (!lines[i].empty()) {
            ThrowNotARecord(fileName, "text after the " + std::to_string(kRecordLineCount) +
                                          " lines of a results record (line " +
                                          std::to_string(i + 1) + ")");
        }
    }
    if (lines.size() < static_cast<std::size_t>(kRecordLineCount)) {
        const std::string count = std::to_string(lines.size());
        ThrowNotARecord(fileName, "the file has " + count +
                                      (lines.size() == 1 ? " line" : " lines") +
                                      ", a results record has " + std::to_string(kRecordLineCount));
    }
    lines.resize(kRecordLineCount);
    return lines;
}

std::string JoinRecordText(const TRecordLines& lines) {
    // CR LF follows every line, including the last, and SplitRecordText reads this back as the
    // same nineteen lines.
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

TLoadedRecord LoadRecordFile(const std::string& path) {
    const platform::TReadableFile file = platform::OpenRegularFile(
        path, [&path](const std::string& reason) { ThrowCannotOpen(path, reason); });
    // Read one byte more than a record may have, so that a longer file is seen
    // whatever its reported size.
    std::string bytes(kMaxRecordFileSize + 1, '\0');
    const std::size_t done =
        platform::ReadFully(file.Fd.Get(), bytes.data(), bytes.size(), [&path](int error) {
            ThrowCannotOpen(path, platform::SystemErrorText(error));
        });
    // Shrinks the buffer to the bytes actually read, so a file over the limit keeps its extra byte
    // for SplitRecordText to reject.
    bytes.resize(done);

    TLoadedRecord record;
    record.Lines = SplitRecordText(bytes, path);
    // Only conversion failures get the path attached here. ParseProfile's line-count error cannot
    // arise, because SplitRecordText already guarantees nineteen lines.
    try {
        record.Profile = ParseProfile(record.Lines);
    } catch (const platform::EConvertError& e) {
        throw ERecordFieldError(TRecordFailure{path, e.what()});
    }
    record.BaseName = RecordBaseName(path);
    return record;
}

// The sample is rejoined and split so it passes the same byte checks as a file. There is no catch,
// so a failure propagates unchanged.
TLoadedRecord LoadSampleRecord() {
    TLoadedRecord record;
    record.Lines = SplitRecordText(JoinRecordText(SampleRecord()), "(sample)");
    record.Profile = ParseProfile(record.Lines);
    record.BaseName = std::string(kSampleBaseName);
    return record;
}

} // namespace record
