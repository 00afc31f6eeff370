// What line 1 of a results record says of the respondent.
#pragma once

#include <string>
#include <string_view>

namespace record {

// Line 1's code, name and test date, as UTF-8. All three are empty unless the
// line has the shape "Код: CODE  Имя: NAME  Дата ПФО: DD.MM.YYYY hh:mm:ss";
// Tested is then "YYYY-MM-DD hh:mm:ss", which statistics programs read as a
// date and time whatever their locale.
struct TIdentification {
    std::string Code;
    std::string Name;
    std::string Tested;
};
TIdentification ParseIdentification(std::string_view utf8Line);

} // namespace record
