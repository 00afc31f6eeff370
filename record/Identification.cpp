#include "record/Identification.h"

#include "platform/Calendar.h"

#include <optional>

namespace record {
namespace {

constexpr std::string_view kCodeLabel = "Код: ";
constexpr std::string_view kNameLabel = "  Имя: ";
constexpr std::string_view kTestedLabel = "  Дата ПФО: ";

// The unsigned decimal number `text` spells, all of it digits; nullopt for
// anything else.
std::optional<int> Number(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string TwoDigits(int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// The numbers of a date and time as line 1 writes them; Hour is nullopt for
// a date alone.
struct TDateFields {
    int Day = 0, Month = 0, Year = 0;
    std::optional<int> Hour;
    int Minute = 0, Second = 0;
};

// "h:mm:ss" or "h:mm", the hour of one or two digits.
bool ReadTime(std::string_view time, TDateFields& fields) {
    const std::size_t colon = time.find(':');
    if (colon != 1 && colon != 2) {
        return false;
    }
    const std::string_view rest = time.substr(colon + 1);
    const bool seconds = rest.size() == 5 && rest[2] == ':';
    if (rest.size() != 2 && !seconds) {
        return false;
    }
    const auto hour = Number(time.substr(0, colon));
    const auto minute = Number(rest.substr(0, 2));
    const auto second = seconds ? Number(rest.substr(3)) : std::optional<int>(0);
    if (!hour || !minute || !second) {
        return false;
    }
    fields.Hour = *hour;
    fields.Minute = *minute;
    fields.Second = *second;
    return true;
}

// "DD.MM.YYYY", then nothing or a blank and a time; nullopt for another
// shape. The numbers are not checked against the calendar here.
std::optional<TDateFields> ReadDateFields(std::string_view text) {
    if (text.size() < 10 || text[2] != '.' || text[5] != '.') {
        return std::nullopt;
    }
    const auto day = Number(text.substr(0, 2));
    const auto month = Number(text.substr(3, 2));
    const auto year = Number(text.substr(6, 4));
    if (!day || !month || !year) {
        return std::nullopt;
    }
    TDateFields fields{*day, *month, *year, std::nullopt, 0, 0};
    if (text.size() > 10 && (text[10] != ' ' || !ReadTime(text.substr(11), fields))) {
        return std::nullopt;
    }
    return fields;
}

// The test date as "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD"; empty, with the
// reason in `unread`, when `text` is no date.
std::string IsoDate(std::string_view text, std::string& unread) {
    const std::string quoted = "test date \"" + std::string(text) + "\"";
    const std::optional<TDateFields> f = ReadDateFields(text);
    if (!f) {
        unread = quoted + " is not in the form DD.MM.YYYY hh:mm:ss";
        return {};
    }
    if (!platform::IsCalendarDate(f->Year, f->Month, f->Day) ||
        (f->Hour && (*f->Hour > 23 || f->Minute > 59 || f->Second > 59))) {
        unread = quoted + " is not a date";
        return {};
    }
    if (f->Year < platform::kFirstDateYear) {
        unread = quoted + " is before the year " + std::to_string(platform::kFirstDateYear);
        return {};
    }
    std::string iso(text.substr(6, 4));
    iso += "-" + TwoDigits(f->Month) + "-" + TwoDigits(f->Day);
    if (f->Hour) {
        iso += " " + TwoDigits(*f->Hour) + ":" + TwoDigits(f->Minute) + ":" + TwoDigits(f->Second);
    }
    return iso;
}

void AddUnread(std::string& unread, const std::string& part) {
    if (!part.empty()) {
        unread += (unread.empty() ? "" : "; ") + part;
    }
}

} // namespace

TIdentification ParseIdentification(std::string_view line) {
    constexpr auto npos = std::string_view::npos;
    // Where each label stands, in the order the parts come; npos where it is
    // missing. The name's label is its first after the code's (a name may
    // hold two blanks), the date's its last after the name's.
    const std::size_t codeAt = line.substr(0, kCodeLabel.size()) == kCodeLabel ? 0 : npos;
    const std::size_t codeEnd = codeAt == npos ? 0 : kCodeLabel.size();
    const std::size_t nameAt = line.find(kNameLabel, codeEnd);
    const std::size_t nameEnd = nameAt == npos ? codeEnd : nameAt + kNameLabel.size();
    std::size_t testedAt = line.rfind(kTestedLabel);
    if (testedAt != npos && testedAt < nameEnd) {
        testedAt = npos;
    }

    TIdentification id;
    if (codeAt == npos || nameAt == npos || testedAt == npos) {
        id.Unread = "identification line \"" + std::string(line) +
                    "\" is not \"Код: …  Имя: …  Дата ПФО: …\"";
    }
    const std::size_t afterCode = nameAt != npos ? nameAt : testedAt;
    if (codeAt != npos && afterCode != npos) {
        id.Code = std::string(line.substr(codeEnd, afterCode - codeEnd));
    }
    if (nameAt != npos && testedAt != npos) {
        id.Name = std::string(line.substr(nameEnd, testedAt - nameEnd));
    }
    if (testedAt != npos) {
        std::string dateUnread;
        id.Tested = IsoDate(line.substr(testedAt + kTestedLabel.size()), dateUnread);
        AddUnread(id.Unread, dateUnread);
    }
    return id;
}

} // namespace record
