#include "record/Identification.h"

#include <optional>

namespace record {
namespace {

constexpr std::string_view kCodeLabel = "Код: ";
constexpr std::string_view kNameLabel = "  Имя: ";
constexpr std::string_view kTestedLabel = "  Дата ПФО: ";

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// "DD.MM.YYYY hh:mm:ss" (the hour may have one digit) as "YYYY-MM-DD hh:mm:ss";
// nullopt for any other text.
std::optional<std::string> IsoDateTime(std::string_view text) {
    if (text.size() < 18 || text[2] != '.' || text[5] != '.' || text[10] != ' ') {
        return std::nullopt;
    }
    const std::string_view day = text.substr(0, 2);
    const std::string_view month = text.substr(3, 2);
    const std::string_view year = text.substr(6, 4);
    std::string_view time = text.substr(11);
    if (time.size() == 7) {
        // one-digit hour
    } else if (time.size() != 8) {
        return std::nullopt;
    }
    const std::size_t firstColon = time.size() - 6;
    if (time[firstColon] != ':' || time[firstColon + 3] != ':') {
        return std::nullopt;
    }
    const std::string_view hour = time.substr(0, firstColon);
    const std::string_view minute = time.substr(firstColon + 1, 2);
    const std::string_view second = time.substr(firstColon + 4, 2);
    if (!AllDigits(day) || !AllDigits(month) || !AllDigits(year) || !AllDigits(hour) ||
        !AllDigits(minute) || !AllDigits(second)) {
        return std::nullopt;
    }
    std::string iso;
    iso.append(year).append("-").append(month).append("-").append(day).append(" ");
    if (hour.size() == 1) {
        iso += '0';
    }
    iso.append(hour).append(":").append(minute).append(":").append(second);
    return iso;
}

} // namespace

TIdentification ParseIdentification(std::string_view line) {
    if (line.substr(0, kCodeLabel.size()) != kCodeLabel) {
        return {};
    }
    const std::size_t nameAt = line.find(kNameLabel, kCodeLabel.size());
    const std::size_t testedAt = line.rfind(kTestedLabel);
    if (nameAt == std::string_view::npos || testedAt == std::string_view::npos ||
        testedAt < nameAt + kNameLabel.size()) {
        return {};
    }
    const std::optional<std::string> tested =
        IsoDateTime(line.substr(testedAt + kTestedLabel.size()));
    if (!tested) {
        return {};
    }
    TIdentification id;
    id.Code = std::string(line.substr(kCodeLabel.size(), nameAt - kCodeLabel.size()));
    id.Name =
        std::string(line.substr(nameAt + kNameLabel.size(), testedAt - nameAt - kNameLabel.size()));
    id.Tested = *tested;
    return id;
}

} // namespace record
