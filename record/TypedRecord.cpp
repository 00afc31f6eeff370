#include "record/TypedRecord.h"

#include "platform/Calendar.h"
#include "platform/TextEncoding.h"
#include "record/Identification.h"

#include <cstdio>
#include <string_view>

namespace record {
namespace {

constexpr std::size_t kFirstScaleLine = 8;
constexpr std::size_t kEmotionalLine = 18;

// "dd.mm.yyyy hh:mm:ss", as line 1 and the entry line show a date.
std::string DateText(const TDateTime& date) {
    char text[96]; // six numbers of any int value
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", date.Day, date.Month,
                  date.Year, date.Hour, date.Minute, date.Second);
    return text;
}

// "2011-06-22 10:01:17", as ParseIdentification gives the test date back.
std::string IsoText(const TDateTime& date) {
    char text[96]; // six numbers of any int value
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.Year, date.Month,
                  date.Day, date.Hour, date.Minute, date.Second);
    return text;
}

// Fails unless `date` is a day of the calendar in the years that line 1 holds
// (four digits, and none before the first year a workbook counts) and a time
// of that day. `what` names the date in the message.
void CheckDate(const TDateTime& date, std::string_view what) {
    const bool time = date.Hour >= 0 && date.Hour <= 23 && date.Minute >= 0 && date.Minute <= 59 &&
                      date.Second >= 0 && date.Second <= 59;
    if (!time || !platform::IsCalendarDate(date.Year, date.Month, date.Day)) {
        throw ETypedRecordError(std::string(what) + ": " + DateText(date) + " is not a date");
    }
    if (date.Year < platform::kFirstDateYear || date.Year > platform::kLastDateYear) {
        throw ETypedRecordError(std::string(what) + ": " + DateText(date) +
                                " is outside the years " +
                                std::to_string(platform::kFirstDateYear) + " to " +
                                std::to_string(platform::kLastDateYear));
    }
}

// "U+000A", four hex digits at least.
std::string CodePoint(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

// Fails when `text` holds a control character: C0 (line breaks and tabs
// among them), DEL, or C1 (U+0080 to U+009F). A record's line holds none.
void CheckNoControls(std::string_view text, std::string_view what) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            const unsigned value = c1 ? static_cast<unsigned char>(text[i + 1]) : byte;
            const bool lineBreak = byte == '\n' || byte == '\r' || (c1 && value == 0x85);
            throw ETypedRecordError(std::string(what) + ": holds " +
                                    (lineBreak ? "a line break" : "a control character") + " (" +
                                    CodePoint(value) + ")");
        }
    }
}

// Fails when `text` (UTF-8) holds a control character or a character that
// Windows-1251 lacks, naming the first such (a malformed byte as "\xHH").
void CheckLineText(std::string_view text, std::string_view what) {
    CheckNoControls(text, what);
    const std::vector<std::string> missing = platform::CharactersWithoutCp1251(text);
    if (!missing.empty()) {
        throw ETypedRecordError(std::string(what) + ": the character '" +
                                platform::EscapeInvalidUtf8(missing.front()) +
                                "' has no Windows-1251 form");
    }
}

void CheckScores(const TMotivationalProfile& profile) {
    for (std::size_t element = 0; element < profile.size(); ++element) {
        const std::int32_t value = profile[element];
        if (value < FieldMin(element) || value > FieldMax(element)) {
            throw ETypedRecordError("score " + ProfileFieldPlace(static_cast<int>(element)).Name +
                                    ": " + std::to_string(value) + " does not fit its field (" +
                                    std::to_string(FieldMin(element)) + " to " +
                                    std::to_string(FieldMax(element)) + ")");
        }
    }
}

// Line 1 as UTF-8. ParseIdentification marks the code off by the first
// "  Имя: " after it and the name by the last "  Дата ПФО: ", so a code that
// holds such a label (or ends in a part of one) would be read back otherwise:
// the line is read back here, and refused unless it gives what was typed.
std::string IdentificationLine(const TTypedRecord& typed) {
    std::string line =
        "Код: " + typed.Code + "  Имя: " + typed.Name + "  Дата ПФО: " + DateText(typed.Tested);
    const TIdentification back = ParseIdentification(line);
    if (back.Code != typed.Code) {
        throw ETypedRecordError("code: \"" + typed.Code + "\" would be read back as \"" +
                                back.Code + "\" (it holds a part of the label \"  Имя: \")");
    }
    if (back.Name != typed.Name || back.Tested != IsoText(typed.Tested)) {
        throw ETypedRecordError("line 1 \"" + line + "\" would not be read back as typed");
    }
    return line;
}

std::string ScaleLine(const TMotivationalProfile& profile, std::size_t scale) {
    std::string line = ScaleLabels()[scale];
    for (const TProfilePart part : kProfileParts) {
        if (part == TProfilePart::Emotional) {
            continue;
        }
        char column[16];
        std::snprintf(column, sizeof column, "   %3d", ProfilePart(profile, part)[scale]);
        line += column;
    }
    return line;
}

std::string EmotionalLine(const TMotivationalProfile& profile) {
    std::string line;
    for (const std::int32_t score : ProfilePart(profile, TProfilePart::Emotional)) {
        char column[16];
        std::snprintf(column, sizeof column, "%4d", score);
        line += column;
    }
    return line;
}

} // namespace

std::int32_t FieldMin(std::size_t element) {
    return element >= PartOffset(TProfilePart::Emotional) ? kEmotionalFieldMin : kScaleFieldMin;
}

std::int32_t FieldMax(std::size_t element) {
    return element >= PartOffset(TProfilePart::Emotional) ? kEmotionalFieldMax : kScaleFieldMax;
}

TRecordLines TypedRecordLines(const TTypedRecord& typed, const TDateTime& entered) {
    CheckScores(typed.Profile);
    CheckLineText(typed.Code, "code");
    CheckLineText(typed.Name, "name");
    CheckDate(typed.Tested, "test date");
    CheckDate(entered, "entry date");

    // Line 0 and the headings stay as the sample has them; the lines of the
    // testing program's timing say instead that the scores were typed in.
    TRecordLines lines = SampleRecord();
    lines[1] = platform::Utf8ToCp1251(IdentificationLine(typed));
    lines[2] = platform::Utf8ToCp1251("Баллы введены вручную");
    lines[3] = platform::Utf8ToCp1251("Дата ввода: " + DateText(entered));
    lines[4].clear();
    for (std::size_t scale = 0; scale < static_cast<std::size_t>(kScaleCount); ++scale) {
        lines[kFirstScaleLine + scale] = ScaleLine(typed.Profile, scale);
    }
    lines[kEmotionalLine] = EmotionalLine(typed.Profile);
    return lines;
}

std::string TypedRecordFileName(const std::string& code) {
    std::string file = code + ".Result";
    const auto refuse = [&file](const std::string& reason) {
        throw ETypedRecordError("record file \"" + platform::EscapeForTerminal(file) +
                                "\": " + reason);
    };
    if (code.empty()) {
        refuse("the code is empty");
    }
    if (code == "." || code == "..") {
        refuse("the code \"" + code + "\" names a folder, not a respondent");
    }
    if (code.find('/') != std::string::npos) {
        refuse("the code holds a slash");
    }
    for (const char c : code) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            refuse("the code holds a line break");
        }
        if (byte < 0x20 || byte == 0x7F) {
            refuse("the code holds a control character (" + CodePoint(byte) + ")");
        }
    }
    return file;
}

} // namespace record
