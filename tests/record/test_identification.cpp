// Line 1 of a results record read into the respondent's code, name and test
// date, each part on its own, and what of the line was not understood.
#include "record/Identification.h"

#include <gtest/gtest.h>

namespace {

using record::TIdentification;

// The text Unread holds for a line that lacks a label or has them out of order.
std::string NotTheShape(const std::string& line) {
    return "identification line \"" + line + "\" is not \"Код: …  Имя: …  Дата ПФО: …\"";
}

TEST(Identification, LineOneShapes) {
    struct TCase {
        std::string Line;
        TIdentification Expected;
    };
    const std::string noDate = "Код: 11111  Имя: Иванов";
    const std::string leadingBlank = " Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011 10:01:17";
    const std::string singleSpaces = "Код: 11111 Имя: Иванов Дата ПФО: 22.06.2011 10:01:17";
    const std::string noName = "Код: 11111  Дата ПФО: 22.06.2011";
    const std::string other = "Результаты ответов на вопросы анкеты";
    const TCase cases[] = {
        {"Код: 11111  Имя: Ковылин-Ярский Т.Н.  Дата ПФО: 22.06.2011 10:01:17",
         {"11111", "Ковылин-Ярский Т.Н.", "2011-06-22 10:01:17", ""}},
        // a one-digit hour, an empty name, a name with a comma and a double space
        {"Код: 7  Имя:   Дата ПФО: 01.02.2003 9:05:06", {"7", "", "2003-02-01 09:05:06", ""}},
        {"Код: A-1  Имя: Петров,  Иван  Дата ПФО: 31.12.1999 23:59:59",
         {"A-1", "Петров,  Иван", "1999-12-31 23:59:59", ""}},
        // A date with minutes only, or without a time, is read as such.
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011 10:01",
         {"11111", "Иванов", "2011-06-22 10:01:00", ""}},
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011 9:01",
         {"11111", "Иванов", "2011-06-22 09:01:00", ""}},
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011", {"11111", "Иванов", "2011-06-22", ""}},
        // The calendar's edges: the first year a workbook holds, leap days.
        {"Код: 1  Имя: И  Дата ПФО: 01.01.1900 00:00:00", {"1", "И", "1900-01-01 00:00:00", ""}},
        {"Код: 1  Имя: И  Дата ПФО: 29.02.2000 0:00", {"1", "И", "2000-02-29 00:00:00", ""}},
        {"Код: 1  Имя: И  Дата ПФО: 29.02.2024", {"1", "И", "2024-02-29", ""}},
        // A date that does not exist is no date; the code and name stay.
        {"Код: 11111  Имя: Иванов  Дата ПФО: 31.02.2011 10:00:00",
         {"11111", "Иванов", "", "test date \"31.02.2011 10:00:00\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 29.02.1900 10:00:00",
         {"1", "И", "", "test date \"29.02.1900 10:00:00\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 01.13.2011 10:00:00",
         {"1", "И", "", "test date \"01.13.2011 10:00:00\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 00.12.2011",
         {"1", "И", "", "test date \"00.12.2011\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 22.06.2011 24:00:00",
         {"1", "И", "", "test date \"22.06.2011 24:00:00\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 22.06.2011 10:60",
         {"1", "И", "", "test date \"22.06.2011 10:60\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 22.06.2011 10:00:60",
         {"1", "И", "", "test date \"22.06.2011 10:00:60\" is not a date"}},
        {"Код: 1  Имя: И  Дата ПФО: 31.12.1899 23:59:59",
         {"1", "И", "", "test date \"31.12.1899 23:59:59\" is before the year 1900"}},
        // A date in another form: the code and name stay.
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22/06/2011 10:01:17",
         {"11111", "Иванов", "",
          "test date \"22/06/2011 10:01:17\" is not in the form DD.MM.YYYY hh:mm:ss"}},
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011 10:01:17 ",
         {"11111", "Иванов", "",
          "test date \"22.06.2011 10:01:17 \" is not in the form DD.MM.YYYY hh:mm:ss"}},
        {"Код: 5  Имя: Ёлкин  Дата ПФО: 5.5.2005 5:05:05",
         {"5", "Ёлкин", "",
          "test date \"5.5.2005 5:05:05\" is not in the form DD.MM.YYYY hh:mm:ss"}},
        {"Код: 5  Имя: Ёлкин  Дата ПФО: 22.06.2011 10:1:17",
         {"5", "Ёлкин", "",
          "test date \"22.06.2011 10:1:17\" is not in the form DD.MM.YYYY hh:mm:ss"}},
        {"Код: 5  Имя: Ёлкин  Дата ПФО: ",
         {"5", "Ёлкин", "", "test date \"\" is not in the form DD.MM.YYYY hh:mm:ss"}},
        // A label missing: each part that its labels still mark off is read;
        // a code or a name is never read up to the end of the line, where
        // wrong separators would leave the rest of the line in it.
        {noDate, {"11111", "", "", NotTheShape(noDate)}},
        {noName, {"11111", "", "2011-06-22", NotTheShape(noName)}},
        {leadingBlank, {"", "Иванов", "2011-06-22 10:01:17", NotTheShape(leadingBlank)}},
        {singleSpaces, {"", "", "", NotTheShape(singleSpaces)}},
        {"Код: 11111", {"", "", "", NotTheShape("Код: 11111")}},
        {"", {"", "", "", NotTheShape("")}},
        {other, {"", "", "", NotTheShape(other)}},
        // Both faults at once: told together, in one text.
        {" Код: 1  Имя: И  Дата ПФО: 31.04.2011",
         {"", "И", "",
          NotTheShape(" Код: 1  Имя: И  Дата ПФО: 31.04.2011") +
              "; test date \"31.04.2011\" is not a date"}},
    };
    for (const TCase& c : cases) {
        const TIdentification id = record::ParseIdentification(c.Line);
        EXPECT_EQ(id.Code, c.Expected.Code) << c.Line;
        EXPECT_EQ(id.Name, c.Expected.Name) << c.Line;
        EXPECT_EQ(id.Tested, c.Expected.Tested) << c.Line;
        EXPECT_EQ(id.Unread, c.Expected.Unread) << c.Line;
    }
}

} // namespace
