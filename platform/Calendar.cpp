/*
 * Parses the fixed-width date and time texts the program accepts into TDateTimeFields, and
 * separately judges whether those fields name a moment it can write. A caller therefore parses
 * with ReadDateTimeFields first and validates with DateTimeProblem second.
 */
#include "platform/Calendar.h"

namespace platform {
namespace {

// The number spelt by `text`, all of it digits; empty for anything else.
std::optional<int> Digits(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "h:mm:ss" or "h:mm", the hour of one or two digits, into `fields`.
bool ReadTime(std::string_view time, TDateTimeFields& fields) {
    // The colon must sit at index 1 or 2, which limits the hour to one or two characters; no colon
    // gives npos and fails.
    const std::size_t colon = time.find(':');
    if (colon != 1 && colon != 2) {
        return false;
    }
    const std::string_view rest = time.substr(colon + 1);
    // After the colon, only "mm" (2 characters) or "mm:ss" (5, with a colon at index 2) is
    // accepted; without seconds, Second stays 0.
    const bool seconds = rest.size() == 5 && rest[2] == ':';
    if (rest.size() != 2 && !seconds) {
        return false;
    }
    const auto hour = Digits(time.substr(0, colon));
    const auto minute = Digits(rest.substr(0, 2));
    const auto second = seconds ? Digits(rest.substr(3)) : std::optional<int>(0);
    if (!hour || !minute || !second) {
        return false;
    }
    fields.Hour = *hour;
    fields.Minute = *minute;
    fields.Second = *second;
    return true;
}

} // namespace

std::optional<TDateTimeFields> ReadDateTimeFields(std::string_view text, bool yearFirstToo) {
    // Ten characters is the shortest date, and this check keeps the separator indices 2, 4, 5 and
    // 7 inside the text.
    if (text.size() < 10) {
        return std::nullopt;
    }
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    if (text[2] == '.' && text[5] == '.') {
        day = Digits(text.substr(0, 2));
        month = Digits(text.substr(3, 2));
        year = Digits(text.substr(6, 4));
    } else if (yearFirstToo && text[4] == '-' && text[7] == '-') {
        year = Digits(text.substr(0, 4));
        month = Digits(text.substr(5, 2));
        day = Digits(text.substr(8, 2));
    }
    if (!year || !month || !day) {
        return std::nullopt;
    }
    TDateTimeFields fields{*year, *month, *day, std::nullopt, 0, 0};
    // Anything past the date must be a blank at index 10 followed by a time; a lone trailing blank
    // hands ReadTime an empty text, which fails.
    if (text.size() > 10 && (text[10] != ' ' || !ReadTime(text.substr(11), fields))) {
        return std::nullopt;
    }
    return fields;
}

std::string DateTimeProblem(const TDateTimeFields& f) {
    // Hour, minute and second are range-checked only when a time was read; Digits never yields
    // negatives, so upper bounds suffice.
    if (!IsCalendarDate(f.Year, f.Month, f.Day) ||
        (f.Hour && (*f.Hour > 23 || f.Minute > 59 || f.Second > 59))) {
        return "is not a date";
    }
    if (f.Year < kFirstDateYear) {
        return "is before the year " + std::to_string(kFirstDateYear);
    }
    return {};
}

} // namespace platform
