/*
 * Hands the tables to the CSV, xlsx or SPSS writer for `format`. Only the xlsx writer gets every
 * sheet and the path; the others get the first sheet.
 */
#include "tables/TableFile.h"

#include "tables/Csv.h"
#include "tables/Sav.h"
#include "tables/Xlsx.h"

namespace tables {

void WriteTableFile(TTableFormat format, const std::vector<const TTable*>& sheets,
                    platform::TStream& stream, const std::string& path) {
    switch (format) {
    case TTableFormat::Csv:
        // at(0) throws std::out_of_range when `sheets` is empty, here and for Sav.
        WriteCsv(*sheets.at(0), stream);
        break;
    case TTableFormat::Xlsx:
        WriteXlsx(sheets, stream, path);
        break;
    case TTableFormat::Sav:
        WriteSav(*sheets.at(0), stream);
        break;
    }
}

} // namespace tables
