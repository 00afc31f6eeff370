#include "tools/milman-report/TableFiles.h"

#include "tables/Csv.h"
#include "tables/TableFile.h"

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
    for (const tables::TTableFormat format : tables::kTableFormats) {
        if (!formats.Has(format)) {
            continue;
        }
        std::vector<const tables::TTable*> sheets = {&table};
        if (format == tables::TTableFormat::Xlsx) {
            sheets.insert(sheets.end(), moreSheets.begin(), moreSheets.end());
        }
        const std::string path = folder.File(stem, tables::Ending(format));
        files.Add(path, [format, &sheets, &path](platform::TStream& stream) {
            tables::WriteTableFile(format, sheets, stream, path);
        });
    }
}

} // namespace milman_report
