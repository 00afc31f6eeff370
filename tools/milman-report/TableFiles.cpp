#include "tools/milman-report/TableFiles.h"

#include "analysis/Csv.h"
#include "analysis/Sav.h"
#include "analysis/Xlsx.h"

namespace batch {

void AddPdf(platform::TAtomicFileSet& files, const std::string& path, const QByteArray& bytes) {
    files.Add(path, [&bytes](platform::TStream& stream) {
        stream.WriteBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
}

void AddCsv(platform::TAtomicFileSet& files, const std::string& path,
            const analysis::TTable& table) {
    files.Add(path, [&table](platform::TStream& stream) { analysis::WriteCsv(table, stream); });
}

void AddTableFiles(platform::TAtomicFileSet& files, const report::TOutputFolder& folder,
                   std::string_view stem, const analysis::TTable& table, const TFormats& formats,
                   const std::vector<const analysis::TTable*>& moreSheets) {
    if (formats.Csv) {
        AddCsv(files, folder.File(stem, "csv"), table);
    }
    if (formats.Xlsx) {
        std::vector<const analysis::TTable*> sheets = {&table};
        sheets.insert(sheets.end(), moreSheets.begin(), moreSheets.end());
        const std::string path = folder.File(stem, "xlsx");
        files.Add(path, [&sheets, &path](platform::TStream& stream) {
            analysis::WriteXlsx(sheets, stream, path);
        });
    }
    if (formats.Sav) {
        files.Add(folder.File(stem, "sav"),
                  [&table](platform::TStream& stream) { analysis::WriteSav(table, stream); });
    }
}

} // namespace batch
