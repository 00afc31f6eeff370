// What line 1 of a results record says of the respondent.
#pragma once

#include <string>
#include <string_view>

namespace record {

// Line 1's code, name and test date, as UTF-8, from a line of the shape
// "Код: CODE  Имя: NAME  Дата ПФО: DATE". Each part is read on its own:
// - the code and the name are the text between their label and the next
//   label, and stay empty where their label is missing or no label follows
//   (the text to the end of the line could hold the other parts);
// - the date, after the last "  Дата ПФО: ", is "DD.MM.YYYY h:mm:ss",
//   "DD.MM.YYYY h:mm" (the hour of one or two digits) or "DD.MM.YYYY"; Tested
//   is then "YYYY-MM-DD hh:mm:ss" (seconds 00 where they are missing) or
//   "YYYY-MM-DD", which statistics programs read as a date whatever their
//   locale. A date that does not exist, or is outside the years 1900 to 9999,
//   leaves Tested empty.
// Unread says in English what of the line was not understood (a label
// missing, the date and why it is none), parts joined by "; "; it is empty
// when the line was read in full.
struct TIdentification {
    std::string Code;
    std::string Name;
    std::string Tested;
    std::string Unread;
};
TIdentification ParseIdentification(std::string_view utf8Line);

} // namespace record
