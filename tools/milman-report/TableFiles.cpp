#include "tools/milman-report/TableFiles.h"

#include "tables/Csv.h"
#include "tables/Sav.h"
#include "tables/Xlsx.h"

namespace milman_report {

void AddPdf(platform::TAtomicFileSet& files, const std::string& path, const QByteArray& bytes) {
    files.Add(path, [&bytes](platform::TStream& stream) {
        stream.WriteBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
}

void AddCsv(platform::TAtomicFileSet& files, const std::string& path, const tables::TTable& table) {
    files.Add(path, [&table](platform::TStream& stream) { tables::WriteCsv(table, stream); });
}

void AddTableFiles(platform::TAtomicFileSet& files, const report::TOutputFolder& folder,
                   std::string_view stem, const tables::TTable& table, const TFormats& formats,
                   const std::vector<const tables::TTable*>& moreSheets) {
    if (formats.Csv) {
        AddCsv(files, folder.File(stem, "csv"), table);
    }
    if (formats.Xlsx) {
        std::vector<const tables::TTable*> sheets = {&table};
        sheets.insert(sheets.end(), moreSheets.begin(), moreSheets.end());
        const std::string path = folder.File(stem, "xlsx");
        files.Add(path, [&sheets, &path](platform::TStream& stream) {
            tables::WriteXlsx(sheets, stream, path);
        });
    }
    if (formats.Sav) {
        files.Add(folder.File(stem, "sav"),
                  [&table](platform::TStream& stream) { tables::WriteSav(table, stream); });
    }
}

} // namespace milman_report
