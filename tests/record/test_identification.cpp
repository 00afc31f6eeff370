// Line 1 of a results record read into the respondent's code, name and test
// date.
#include "record/Identification.h"

#include <gtest/gtest.h>

namespace {

using record::TIdentification;

TEST(Identification, LineOneShapes) {
    struct TCase {
        const char* Line;
        TIdentification Expected;
    };
    const TCase cases[] = {
        {"Код: 11111  Имя: Ковылин-Ярский Т.Н.  Дата ПФО: 22.06.2011 10:01:17",
         {"11111", "Ковылин-Ярский Т.Н.", "2011-06-22 10:01:17"}},
        // a one-digit hour, an empty name, a name with a comma and a double space
        {"Код: 7  Имя:   Дата ПФО: 01.02.2003 9:05:06", {"7", "", "2003-02-01 09:05:06"}},
        {"Код: A-1  Имя: Петров,  Иван  Дата ПФО: 31.12.1999 23:59:59",
         {"A-1", "Петров,  Иван", "1999-12-31 23:59:59"}},
        // other shapes: all three empty
        {"", {}},
        {"Результаты ответов на вопросы анкеты", {}},
        {"Код: 11111  Имя: Иванов", {}},
        {" Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011 10:01:17", {}},
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011", {}},
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22/06/2011 10:01:17", {}},
        {"Код: 11111  Имя: Иванов  Дата ПФО: 22.06.2011 10:01:17 ", {}},
    };
    for (const TCase& c : cases) {
        const TIdentification id = record::ParseIdentification(c.Line);
        EXPECT_EQ(id.Code, c.Expected.Code) << c.Line;
        EXPECT_EQ(id.Name, c.Expected.Name) << c.Line;
        EXPECT_EQ(id.Tested, c.Expected.Tested) << c.Line;
    }
}

} // namespace
