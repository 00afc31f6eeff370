#include "tests/support/RecordFiles.h"

#include "platform/TextEncoding.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace testsupport {

void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string RecordText(const std::string& line1, const record::TMotivationalProfile& p) {
    record::TRecordLines lines = record::SampleRecord();
    lines[1] = platform::Utf8ToCp1251(line1);
    using record::TProfilePart;
    const auto part = [&p](TProfilePart which) { return record::ProfilePart(p, which); };
    for (std::size_t k = 0; k < static_cast<std::size_t>(record::kScaleCount); ++k) {
        char fields[64];
        // Each scale line is its label followed by four six-character fields, three spaces and
        // then the score right-aligned in three. The fields run general ideal, general real, work
        // ideal, work real, so a score of 6 becomes five spaces and 6.
        std::snprintf(fields, sizeof fields, "   %3d   %3d   %3d   %3d",
                      part(TProfilePart::GeneralIdeal)[k], part(TProfilePart::GeneralReal)[k],
                      part(TProfilePart::WorkIdeal)[k], part(TProfilePart::WorkReal)[k]);
        lines[k + 8] = record::ScaleLabels()[k] + fields;
    }
    const auto e = part(TProfilePart::Emotional);
    char emotional[64];
    // The four emotional scores go in four-character fields: 10, 4, 8, 8 give "  10   4   8   8".
    std::snprintf(emotional, sizeof emotional, "%4d%4d%4d%4d", e[0], e[1], e[2], e[3]);
    lines[18] = emotional;
    return record::JoinRecordText(lines);
}

record::TMotivationalProfile RandomProfile(std::mt19937& random) {
    // Both ends are included, so 0 and 13 are drawn too.
    std::uniform_int_distribution<int> score(0, 13);
    record::TMotivationalProfile p{};
    for (auto& s : p) {
        s = score(random);
    }
    return p;
}

} // namespace testsupport
