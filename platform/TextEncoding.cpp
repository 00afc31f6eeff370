/*
 * Converts between Windows-1251 and UTF-8 through one fixed 128-entry table for the upper half of
 * the byte range. Decoding is a direct lookup in that table; encoding goes through a map built
 * from the same table on first use. Every UTF-8 scan relies on Utf8SequenceLength, which accepts
 * only well-formed sequences. The converters, the list of unencodable characters and the two
 * escapers differ only in how they treat a sequence of length 0. All table entries lie below
 * U+10000, so no character here ever needs more than three UTF-8 bytes.
 */
#include "platform/TextEncoding.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace platform {
namespace {

// The Unicode code points of the Windows-1251 bytes 0x80 to 0xFF; 0x98 is
// unassigned (0). The bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0: А to Я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0: а to я
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

// U+FFFD is written as the three bytes EF BF BD; it stands for the one unassigned byte, 0x98.
constexpr char16_t kReplacementCharacter = 0xFFFD;

// Handles only code points below U+10000, taking one to three bytes; every value passed in is
// ASCII, a table entry or U+FFFD. Example: U+0410 gives 0xC0 | 0x10 = D0, then 0x80 | 0x10 = 90.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of the well-formed UTF-8 sequence `bytes` of `length` bytes.
char32_t DecodeUtf8(std::string_view bytes, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
    };
    if (length == 1) {
        return byte(0);
    }
    // The lead byte carries 7 - length data bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. Example: D0 90 gives (0x10 << 6) | 0x10 = U+0410.
    char32_t c = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return c;
}

// The Windows-1251 byte of each code point that has one, built once.
class TEncodeTable {
public:
    // Maps each assigned upper-half code point back to its byte. The zero entry at 0x98 is skipped
    // so that U+0000 never maps to it, and ASCII is handled in Find without the map.
    TEncodeTable() {
        for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
            if (kHighHalf[i] != 0) {
                bytes_.emplace(kHighHalf[i], static_cast<char>(0x80 + i));
            }
        }
    }
    // The byte, or none.
    std::optional<char> Find(char32_t c) const {
        if (c < 0x80) {
            return static_cast<char>(c);
        }
        const auto it = bytes_.find(c);
        return it == bytes_.end() ? std::nullopt : std::optional<char>(it->second);
    }

private:
    std::map<char32_t, char> bytes_;
};

// Built once, on the first call, and shared by every later encoding call.
const TEncodeTable& EncodeTable() {
    static const TEncodeTable table;
    return table;
}

// How many bytes a sequence that is no well-formed character takes up: as
// many as its first byte announces, up to the first byte that cannot continue
// it, and at least one.
std::size_t MalformedLength(std::string_view bytes) {
    // Example: E2 82 41 announces three bytes, but 0x41 cannot continue a sequence, so two bytes
    // are skipped and 41 is then read as ASCII. A lone continuation byte counts as one.
    const auto lead = static_cast<unsigned char>(bytes.front());
    std::size_t skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut short at the end is capped at the bytes that remain, so the caller never
    // removes past the end.
    skip = std::min(skip, bytes.size());
    for (std::size_t i = 1; i < skip; ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            return i;
        }
    }
    return skip;
}

// "\xHH", two capital hex digits.
void AppendHexEscape(std::string& text, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    text += "\\x";
    // Example: byte 0xE9 appends \xE9, with the high nibble E first and the low nibble 9 second.
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
}

} // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string utf8;
    // Each byte becomes at most three UTF-8 bytes. Twice the input size covers Cyrillic, which
    // takes two; the string still grows if needed.
    utf8.reserve(cp1251.size() * 2);
    for (const char byte : cp1251) {
        const auto b = static_cast<unsigned char>(byte);
        // The 0x98 entry is 0, which the next line turns into U+FFFD. A zero byte below 0x80 stays
        // U+0000.
        const char16_t c = b < 0x80 ? b : kHighHalf[b - 0x80];
        AppendUtf8(utf8, b >= 0x80 && c == 0 ? kReplacementCharacter : c);
    }
    return utf8;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string cp1251;
    cp1251.reserve(utf8.size());
    while (!utf8.empty()) {
        // A malformed stretch is measured by MalformedLength, so a broken multi-byte sequence
        // yields one '?', not one per byte.
        const std::size_t length = Utf8SequenceLength(utf8);
        const std::optional<char> byte =
            length == 0 ? std::nullopt : EncodeTable().Find(DecodeUtf8(utf8, length));
        cp1251 += byte.value_or('?');
        utf8.remove_prefix(length == 0 ? MalformedLength(utf8) : length);
    }
    return cp1251;
}

std::vector<std::string> CharactersWithoutCp1251(std::string_view utf8) {
    std::vector<std::string> missing;
    while (!utf8.empty()) {
        const std::size_t length = Utf8SequenceLength(utf8);
        const std::size_t taken = length == 0 ? MalformedLength(utf8) : length;
        const std::string_view character = utf8.substr(0, taken);
        utf8.remove_prefix(taken);
        // A malformed stretch is kept as its raw bytes and always counts as missing. Duplicates
        // are found by a linear search over the characters collected so far.
        const bool held = length != 0 && EncodeTable().Find(DecodeUtf8(character, length));
        if (!held && std::find(missing.begin(), missing.end(), character) == missing.end()) {
            missing.emplace_back(character);
        }
    }
    return missing;
}

// Returns 0 when the lead is a continuation byte, C0, C1 or F5 to FF, and when the input ends
// before the sequence does. bytes must not be empty.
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
        // E0 needs a second byte of at least A0 to rule out overlong three-byte forms. ED caps it
        // at 9F to exclude surrogates: ED A0 80 would be U+D800 and is refused.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs a second byte of at least 90 to rule out overlong four-byte forms. F4 caps it
        // at 8F so that nothing above U+10FFFF passes.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size check comes first so that reading byte(1) stays inside bytes.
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
            // Only the first byte is escaped and the scan resumes at the next one, so a valid
            // character right after a stray byte is kept intact.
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
        // C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F.
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0;
        if (length == 0 || c0 || c1) {
            // length is 0 for malformed input, and the max turns that into one escaped byte. A C1
            // control escapes both of its bytes: C2 9B becomes \xC2\x9B.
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
