/*
 * Writes the group window's output files through platform::TAtomicFileSet, either as tables in one
 * format or as a finished document's bytes. ExportTarget settles a typed path's format and ending.
 * ExportRecords leaves out records whose texts are too long for the format and computes the
 * statistics from the rest. It then writes a scores table, adding a summary only for Excel, and
 * returns the records left out with their reasons.
 */
#include "group/GroupExport.h"

#include "analysis/Descriptive.h"
#include "analysis/Tables.h"
#include "platform/AtomicFileSet.h"
#include "platform/Streams.h"
#include "tables/TableFile.h"

namespace group {

void WriteGroupFile(const TGroupFile& file) {
    platform::TAtomicFileSet files;
    // file is captured by reference; it outlives the lambda, since the file set is local to this
    // call.
    files.Add(file.Path, [&file](platform::TStream& stream) {
        // A set Format means tables; otherwise Document holds the bytes.
        if (file.Format) {
            tables::WriteTableFile(*file.Format, file.Tables, stream, file.Path);
        } else {
            stream.WriteBuffer(file.Document.constData(),
                               static_cast<std::size_t>(file.Document.size()));
        }
    });
    files.Commit();
}

TExportTarget ExportTarget(const QString& typed, tables::TTableFormat chosen) {
    // Any known ending typed, in any case, keeps the path and picks its format: "Out.XLSX" gives
    // Xlsx. Otherwise the chosen format's ending is appended after a dot.
    for (const tables::TTableFormat format : tables::kTableFormats) {
        if (typed.endsWith(QLatin1Char('.') + QLatin1String(tables::Ending(format)),
                           Qt::CaseInsensitive)) {
            return {typed, format};
        }
    }
    return {typed + QLatin1Char('.') + QLatin1String(tables::Ending(chosen)), chosen};
}

std::vector<TLoadFailure> ExportRecords(const std::string& path, tables::TTableFormat format,
                                        std::span<const analysis::TRespondent> records,
                                        bool codesOnly) {
    const analysis::TTableOptions options{codesOnly};
    const tables::TTableFormats formats = tables::TTableFormats::Only(format);
    std::vector<TLoadFailure> leftOut;
    std::vector<analysis::TRespondent> written;
    written.reserve(records.size());
    for (const analysis::TRespondent& record : records) {
        // An empty reason means the record fits the format; any other reason leaves it out and
        // goes with its file into the returned list.
        if (std::string why = analysis::TextsTooLong(record, options, formats); why.empty()) {
            written.push_back(record);
        } else {
            leftOut.push_back({record.File, std::move(why)});
        }
    }

    // The summary table refers to the figures, which must outlive it.
    const analysis::TScoreStatistics statistics = analysis::StatisticsOf(written);
    // The scores and the statistics come from the records written, so the summary matches the rows
    // in the file.
    const tables::TTable scores = analysis::ScoresTable(written, options);
    const tables::TTable summary = analysis::SummaryTable(statistics);
    TGroupFile file{path, format, {&scores}, {}};
    // Only an Excel file gets the summary, as a second table; the other formats hold the scores
    // alone.
    if (format == tables::TTableFormat::Xlsx) {
        file.Tables.push_back(&summary);
    }
    WriteGroupFile(file);
    return leftOut;
}

} // namespace group
