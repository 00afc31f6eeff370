#include "record/Identification.h"

#include "platform/Calendar.h"

#include <optional>

namespace record {
namespace {

constexpr std::string_view kCodeLabel = "Код: ";
constexpr std::string_view kNameLabel = "  Имя: ";
constexpr std::string_view kTestedLabel = "  Дата ПФО: ";

std::string TwoDigits(int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// The test date as "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD"; empty, with the
// reason in `unread`, when `text` is no date.
std::string IsoDate(std::string_view text, std::string& unread) {
    const std::string quoted = "test date \"" + std::string(text) + "\"";
    const std::optional<platform::TDateTimeFields> f = platform::ReadDateTimeFields(text, false);
    if (!f) {
        unread = quoted + " is not in the form DD.MM.YYYY hh:mm:ss";
        return {};
    }
    if (const std::string problem = platform::DateTimeProblem(*f); !problem.empty()) {
        unread = quoted + " " + problem;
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
