/*
 * Builds message text: positional "%s" substitution, an optional ": reason" suffix, and the
 * system's text for an errno value.
 */
#include "platform/Messages.h"

#include <cstring>

namespace platform {

// An argument list that runs short leaves its placeholders empty: "Cannot assign a %s to a %s"
// with only "A" gives "Cannot assign a A to a ". Extra arguments are ignored, and a final lone "%"
// is copied as it stands.
std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string text;
    text.reserve(format.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (next != args.end()) {
                    text += *next++;
                }
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

std::string WithReason(std::string text, std::string_view reason) {
    if (!reason.empty()) {
        text += ": ";
        text += reason;
    }
    return text;
}

std::string SystemErrorText(int error) {
    char buffer[256];
#ifdef _WIN32
    // If strerror_s fails, the text falls back to "error " plus the number.
    return strerror_s(buffer, sizeof buffer, error) == 0 ? buffer
                                                         : "error " + std::to_string(error);
#else
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
#endif
}

} // namespace platform
