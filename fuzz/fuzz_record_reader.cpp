// Arbitrary bytes as a results record file. The bytes must either split into
// nineteen lines and parse into a profile, or fail with the record's own
// error or the conversion's: nothing else may escape, and a failure always
// names the file.
#include "platform/Exceptions.h"
#include "record/Record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::string kName = "fuzz.Result";
    record::TRecordLines lines;
    try {
        lines = record::SplitRecordText(bytes, kName);
    } catch (const record::ERecordError& e) {
        if (std::string_view(e.what()).rfind("Cannot open file " + kName + ": ", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    if (lines.size() != static_cast<std::size_t>(record::kRecordLineCount)) {
        std::abort();
    }
    try {
        const record::TMotivationalProfile scores = record::ParseProfile(lines);
        // A record that parses writes back to bytes that read the same.
        if (record::SplitRecordText(record::JoinRecordText(lines), kName) != lines ||
            record::ParseProfile(lines) != scores) {
            std::abort();
        }
    } catch (const platform::EConvertError& e) {
        if (std::string_view(e.what()).rfind("line ", 0) != 0) {
            std::abort();
        }
    }
    return 0;
}
