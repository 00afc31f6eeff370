// Conversion between Windows-1251 bytes (the program's record text) and UTF-8
// (Qt's and the file system's text), by the fixed table of Windows-1251: no
// locale, library or allocation per character is involved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every Windows-1251 byte converts; the one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Characters without a Windows-1251 byte become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1251(std::string_view utf8);

// The characters of utf8 that Windows-1251 lacks, each once, in order of first
// appearance (malformed bytes count as one character each).
std::vector<std::string> CharactersWithoutCp1251(std::string_view utf8);

// The length of the well-formed UTF-8 sequence at the start of `bytes` (no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t Utf8SequenceLength(std::string_view bytes);

// `bytes` as valid UTF-8 text: each byte that is no part of a well-formed
// UTF-8 character becomes the four characters "\xHH" (two capital hex
// digits), so that a file name in another encoding can still be told apart.
std::string EscapeInvalidUtf8(std::string_view bytes);

// `bytes` as a terminal may show them: each byte of a control character (C0,
// 0x00-0x1F; DEL, 0x7F; C1, U+0080-U+009F as UTF-8) and each byte that is no
// part of a well-formed UTF-8 character becomes "\xHH", as EscapeInvalidUtf8
// writes it. A file name can then neither move the cursor, set the window's
// title nor hide the rest of a message; other text, Cyrillic included, stays
// as it is.
std::string EscapeForTerminal(std::string_view bytes);

} // namespace platform
