// The proleptic Gregorian calendar, and the years of the dates the program
// reads and writes.
#pragma once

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

} // namespace platform
