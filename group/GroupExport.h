// What the group window writes: the rows shown as a table file (CSV, xlsx or
// SPSS sav), and the group, comparison or retest page as a PDF file. Every
// file goes through WriteGroupFile, the one place that puts files on disk.
#pragma once

#include "analysis/Groups.h"
#include "group/GroupLoader.h"
#include "tables/Table.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace group {

struct TGroupFile {
    std::string Path; // the system's bytes
    // A table file's format, or none for a PDF file.
    std::optional<tables::TTableFormat> Format;
    // A table file's table; a workbook holds them all, one sheet each.
    std::vector<const tables::TTable*> Tables;
    QByteArray Document; // a PDF file's bytes
};

// Writes the file through a temporary file and a rename, with the table
// writers of tables/, as the batch tool does. Throws on failure, naming the file.
void WriteGroupFile(const TGroupFile& file);

// The file Export… writes for the name typed in its dialog, with `chosen` the
// format the dialog shows: an ending of a table format typed with the name
// (.csv, .xlsx, .sav, in any case) chooses that format ("managers.sav" is an
// SPSS file, not "managers.sav.csv"); any other name gets the chosen format's
// ending.
struct TExportTarget {
    QString Path;
    tables::TTableFormat Format = tables::TTableFormat::Csv;
};
TExportTarget ExportTarget(const QString& typed, tables::TTableFormat chosen);

// Writes `records` as a scores table; a workbook also gets their descriptive
// figures as a second sheet. `codesOnly` leaves out names and file paths. A
// record with a text that the format's cells cannot hold is left out of both
// (analysis::TextsTooLong); returns those records' files and why.
std::vector<TLoadFailure> ExportRecords(const std::string& path, tables::TTableFormat format,
                                        std::span<const analysis::TRespondent> records,
                                        bool codesOnly);

} // namespace group
