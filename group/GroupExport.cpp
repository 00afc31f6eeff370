#include "group/GroupExport.h"

#include "analysis/Descriptive.h"
#include "analysis/Tables.h"
#include "platform/AtomicFileSet.h"
#include "platform/Streams.h"
#include "tables/Csv.h"
#include "tables/Sav.h"
#include "tables/Xlsx.h"

namespace group {

void WriteGroupFile(const TGroupFile& file) {
    platform::TAtomicFileSet files;
    files.Add(file.Path, [&file](platform::TStream& stream) {
        switch (file.Kind) {
        case TGroupFileKind::Csv:
            tables::WriteCsv(*file.Tables.at(0), stream);
            break;
        case TGroupFileKind::Xlsx:
            tables::WriteXlsx(file.Tables, stream, file.Path);
            break;
        case TGroupFileKind::Sav:
            tables::WriteSav(*file.Tables.at(0), stream);
            break;
        case TGroupFileKind::Pdf:
            stream.WriteBuffer(file.Document.constData(),
                               static_cast<std::size_t>(file.Document.size()));
            break;
        }
    });
    files.Commit();
}

TGroupFileKind KindOfFileName(const QString& path) {
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        return TGroupFileKind::Xlsx;
    }
    if (path.endsWith(QStringLiteral(".sav"), Qt::CaseInsensitive)) {
        return TGroupFileKind::Sav;
    }
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        return TGroupFileKind::Pdf;
    }
    return TGroupFileKind::Csv;
}

TExportTarget ExportTarget(const QString& typed, const TExportType& chosen) {
    for (const TExportType& type : kExportTypes) {
        if (typed.endsWith(QLatin1String(type.Ending), Qt::CaseInsensitive)) {
            return {typed, type.Kind};
        }
    }
    return {typed + QLatin1String(chosen.Ending), chosen.Kind};
}

std::vector<TLoadFailure> ExportRecords(const std::string& path, TGroupFileKind kind,
                                        std::span<const analysis::TRespondent> records,
                                        bool codesOnly) {
    const analysis::TTableOptions options{codesOnly};
    const tables::TTableFormats formats{kind == TGroupFileKind::Csv, kind == TGroupFileKind::Xlsx,
                                        kind == TGroupFileKind::Sav};
    std::vector<TLoadFailure> leftOut;
    std::vector<analysis::TRespondent> written;
    written.reserve(records.size());
    for (const analysis::TRespondent& record : records) {
        if (std::string why = analysis::TextsTooLong(record, options, formats); why.empty()) {
            written.push_back(record);
        } else {
            leftOut.push_back({record.File, std::move(why)});
        }
    }

    // The summary table refers to the figures, which must outlive it.
    const analysis::TScoreStatistics statistics = analysis::StatisticsOf(written);
    const tables::TTable scores = analysis::ScoresTable(written, options);
    const tables::TTable summary = analysis::SummaryTable(statistics);
    TGroupFile file{path, kind, {&scores}, {}};
    if (kind == TGroupFileKind::Xlsx) {
        file.Tables.push_back(&summary);
    }
    WriteGroupFile(file);
    return leftOut;
}

} // namespace group
