/*
 * Tests the conversions between Windows-1251 and UTF-8 and the listing of characters Windows-1251
 * cannot hold. Fixed cases pin round trips, replacements and duplicates. A helper around glibc's
 * iconv then acts as a second converter that follows the same replacement rules. Against it are
 * compared every byte, every code point below 0x11000 outside the surrogates, and 2000 seeded
 * random strings.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using platform::Cp1251ToUtf8;
using platform::Utf8ToCp1251;

TEST(TextEncoding, EveryAssignedByteRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) {
            continue;
        }
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << "byte " << b;
    }
}

TEST(TextEncoding, KnownTextAndReplacements) {
    struct Case {
        std::string cp1251;
        std::string utf8;
    };
    const Case cases[] = {
        {"\xDD-\xC0", "Э-А"},
        {"\xCA\xEE\xE4: 11111", "Код: 11111"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
    }
    // An undefined byte becomes the three-byte replacement sequence; the other way, a character
    // without a Windows-1251 byte becomes a single '?'.
    EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xADz"), "a?z"); // a CJK character
    // Each invalid piece gives one '?': 0xFF announces four bytes but 0xD0 cannot continue it, so
    // one byte is dropped; 0xD0 then announces two but 'z' cannot continue, so again one.
    EXPECT_EQ(Utf8ToCp1251("a\xFF\xD0z"), "a??z");    // malformed bytes
}

TEST(TextEncoding, NamesTheCharactersWindows1251Lacks) {
    using platform::CharactersWithoutCp1251;
    EXPECT_TRUE(CharactersWithoutCp1251("Код: 11111 «Ёж» №5 – ok?").empty());
    // Each missing character is listed once, in order of first appearance: the second ü and the
    // second Ω add nothing.
    EXPECT_EQ(CharactersWithoutCp1251("aüΩü日本Ω"),
              (std::vector<std::string>{"ü", "Ω", "日", "本"}));
}

namespace {

// Deleter letting a unique_ptr<void> close the iconv handle on every way out of IconvConvert.
struct IconvCloser {
    void operator()(void* cd) const { ::iconv_close(static_cast<iconv_t>(cd)); }
};

// glibc's iconv as an independent judge of the table: a sequence the source
// does not define, or a character the target lacks, becomes `replacement`;
// a malformed UTF-8 sequence is skipped as far as its lead byte announces,
// up to the first byte that cannot continue it.
std::string IconvConvert(std::string_view input, const char* to, const char* from,
                         std::string_view replacement) {
    const iconv_t handle = ::iconv_open(to, from);
    // A failed open is reported without stopping the test.
    EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1)); // NOLINT(performance-no-int-to-ptr)
    const std::unique_ptr<void, IconvCloser> closer(handle);
    std::string output;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(handle, &in, &inLeft, &out, &outLeft);
        // Whatever iconv produced before stopping is kept, on success and on error alike.
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        // E2BIG only means the buffer filled, so the loop goes round with an empty one; any other
        // error leaves `in` at an input sequence that could not be converted.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            std::size_t skip = 1;
            if (std::string_view(from) == "UTF-8") {
                const auto lead = static_cast<unsigned char>(*in);
                // The lead byte gives the sequence length, clipped to the bytes left; e.g. lead
                // 0xE4 gives 3.
                skip = std::min<std::size_t>(lead >= 0xF0   ? 4
                                             : lead >= 0xE0 ? 3
                                             : lead >= 0xC0 ? 2
                                                            : 1,
                                             inLeft);
                // The skip is shortened to the first byte that is not a continuation byte
                // (10xxxxxx), so the next sequence is not swallowed.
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

} // namespace

// The built-in table against iconv: every byte one way, every character of
// the Basic Multilingual Plane and some beyond the other way, and random byte
// strings full of malformed sequences.
TEST(TextEncoding, AgreesWithIconv) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1251ToUtf8(byte), IconvConvert(byte, "UTF-8", "CP1251", "\xEF\xBF\xBD"))
            << "byte " << b;
    }
    std::u32string characters;
    // Surrogates are left out because UTF-32 cannot carry them as characters.
    for (char32_t c = 1; c < 0x11000; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            characters += c;
        }
    }
    // With an empty replacement this turns every code point in `characters` into UTF-8 in one
    // string.
    const std::string everyCharacter =
        IconvConvert(std::string(reinterpret_cast<const char*>(characters.data()),
                                 characters.size() * sizeof(char32_t)),
                     "UTF-8", "UTF-32LE", "");
    EXPECT_EQ(Utf8ToCp1251(everyCharacter), IconvConvert(everyCharacter, "CP1251", "UTF-8", "?"));

    // A fixed seed makes every run test the same 2000 strings.
    std::mt19937 random(1251);
    std::uniform_int_distribution<int> pick(0, 255);
    const std::string pieces[] = {"\xD0\x96", "\xE2\x80\x94", "\xF0\x9F\x98\x80", "a",
                                  "\xED\xA0\x80"};
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        for (int j = 0; j < 12; ++j) {
            const int p = pick(random);
            // About half the picks are a random byte and half one of five fixed pieces; e.g. p =
            // 130 gives pieces[0].
            text += p < 128 ? std::string(1, static_cast<char>(pick(random))) : pieces[p % 5];
        }
        // ASSERT stops at the first mismatch; the message shows the input with its invalid bytes
        // escaped.
        ASSERT_EQ(Utf8ToCp1251(text), IconvConvert(text, "CP1251", "UTF-8", "?"))
            << platform::EscapeInvalidUtf8(text);
    }
}
