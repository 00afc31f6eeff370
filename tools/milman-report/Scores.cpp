/*
 * Builds scores.csv: a header of the fixed identification columns followed by the score column
 * names, and one row per record that fills the same columns in the same order.
 */
#include "tools/milman-report/Scores.h"

#include "platform/TextEncoding.h"

#include <charconv>
#include <cmath>

namespace batch {

std::string ScoresHeader() {
    std::string header = "file,code,name,tested,identification";
    for (const std::string& name : ScoreColumnNames()) {
        header += ',';
        header += name;
    }
    header += "\r\n";
    return header;
}

std::string ScoresRow(const std::string& recordFile, const profile::TRecordLines& lines,
                      const profile::TMotivationalProfile& profile) {
    // at(1) throws std::out_of_range for a record of fewer than two lines; the line is converted
    // from Windows-1251 because the table is UTF-8.
    const std::string identification = platform::Cp1251ToUtf8(lines.at(1));
    const TIdentification id = ParseIdentification(identification);
    std::string row = CsvField(recordFile);
    // Same order as the header's code, name, tested and identification columns.
    for (const std::string* field : {&id.Code, &id.Name, &id.Tested, &identification}) {
        row += ',';
        row += CsvField(*field);
    }
    // Scores are integers, so no decimal point is written.
    for (std::int32_t score : profile) {
        row += ',';
        row += std::to_string(score);
    }
    row += "\r\n";
    return row;
}

} // namespace batch
