// The proleptic Gregorian calendar, and the years of the dates the program
// reads and writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The years a date may have: a workbook counts its days from 1900, and a
// year of four digits ends at 9999. SPSS files hold all of them too.
inline constexpr int kFirstDateYear = 1900;
inline constexpr int kLastDateYear = 9999;

constexpr bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of `month` (1 to 12) in `year`.
constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Whether day, month and year name a day of the calendar (any year).
constexpr bool IsCalendarDate(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// The numbers of a date and time as a text spells them; Hour is nullopt for
// a date alone.
struct TDateTimeFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    std::optional<int> Hour;
    int Minute = 0;
    int Second = 0;
};

// Reads "DD.MM.YYYY" (and, with `yearFirstToo`, "YYYY-MM-DD"), then nothing,
// or a blank and "h:mm:ss" or "h:mm" (the hour of one or two digits). Empty
// for another shape; the numbers are not checked against the calendar.
std::optional<TDateTimeFields> ReadDateTimeFields(std::string_view text, bool yearFirstToo);

// Why the fields name no moment the program writes: "is not a date" (no such
// day, hour, minute or second) or "is before the year 1900"; empty when they
// name one.
std::string DateTimeProblem(const TDateTimeFields& fields);

} // namespace platform
