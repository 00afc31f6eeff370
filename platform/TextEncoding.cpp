#include "platform/TextEncoding.h"

#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace platform {
namespace {

struct IconvCloser {
    void operator()(void* cd) const { ::iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts text between two encodings; a byte sequence the source encoding
// does not define, or a character the target lacks, becomes `replacement`.
std::string Convert(std::string_view input, const char* to, const char* from,
                    std::string_view replacement) {
    const iconv_t handle = ::iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr)
        throw EConvertError(WithReason(
            std::string("Cannot convert text from ") + from + " to " + to, SystemErrorText(errno)));
    }
    const std::unique_ptr<void, IconvCloser> closer(handle);

    std::string output;
    output.reserve(input.size() * 2);
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(handle, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: skip one source byte, or one whole UTF-8
            // sequence when the source is UTF-8, and put the replacement.
            std::size_t skip = 1;
            if (std::string_view(from) == "UTF-8") {
                const auto lead = static_cast<unsigned char>(*in);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (skip > inLeft) {
                    skip = inLeft;
                }
                for (std::size_t i = 1; i < skip; ++i) {
                    if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
                        skip = i;
                        break;
                    }
                }
            }
            in += skip;
            inLeft -= skip;
            output.append(replacement);
            ::iconv(handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return output;
}

// "\xHH", two capital hex digits.
void AppendHexEscape(std::string& text, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    text += "\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
}

} // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
    return Convert(cp1251, "UTF-8", "CP1251", "\xEF\xBF\xBD");
}

std::string Utf8ToCp1251(std::string_view utf8) {
    return Convert(utf8, "CP1251", "UTF-8", "?");
}

std::vector<std::string> CharactersWithoutCp1251(std::string_view utf8) {
    std::vector<std::string> missing;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, utf8.size() - i);
        const std::string_view character = utf8.substr(i, length);
        i += length;
        if (lead < 0x80) {
            continue; // ASCII: Windows-1251 holds it
        }
        if (Utf8ToCp1251(character) == "?" &&
            std::find(missing.begin(), missing.end(), character) == missing.end()) {
            missing.emplace_back(character);
        }
    }
    return missing;
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's bounds, which rule out
    unsigned char high = 0xBF; // overlong forms, surrogates and beyond U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string EscapeInvalidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            AppendHexEscape(text, bytes.front());
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

std::string EscapeForTerminal(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        const auto lead = static_cast<unsigned char>(bytes.front());
        const bool c0 = length == 1 && (lead < 0x20 || lead == 0x7F);
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0;
        if (length == 0 || c0 || c1) {
            const std::size_t escaped = std::max<std::size_t>(length, 1);
            for (std::size_t i = 0; i < escaped; ++i) {
                AppendHexEscape(text, bytes[i]);
            }
            bytes.remove_prefix(escaped);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

} // namespace platform
