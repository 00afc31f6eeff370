// What the group window writes: the rows shown as a table file (CSV, xlsx or
// SPSS sav), and the group, comparison or retest page as a PDF file. Every
// file goes through WriteGroupFile, the one place that puts files on disk.
#pragma once

#include "analysis/Groups.h"
#include "group/GroupLoader.h"
#include "tables/Table.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace group {

enum class TGroupFileKind { Csv, Xlsx, Sav, Pdf };

// The table files Export… offers, in the order of its filters, and the ending
// each gives a name that lacks one.
struct TExportType {
    const char* Ending;
    TGroupFileKind Kind;
};
inline constexpr std::array<TExportType, 3> kExportTypes = {{{".csv", TGroupFileKind::Csv},
                                                             {".xlsx", TGroupFileKind::Xlsx},
                                                             {".sav", TGroupFileKind::Sav}}};

struct TGroupFile {
    std::string Path; // the system's bytes
    TGroupFileKind Kind = TGroupFileKind::Csv;
    // A table file's table; a workbook holds them all, one sheet each.
    std::vector<const tables::TTable*> Tables;
    QByteArray Document; // a PDF file's bytes
};

// Writes the file through a temporary file and a rename, with the table
// writers of tables/, as the batch tool does. Throws on failure, naming the file.
void WriteGroupFile(const TGroupFile& file);

// The kind a file name's ending asks for (in any case); Csv for any other.
TGroupFileKind KindOfFileName(const QString& path);

// The file Export… writes for the name typed in its dialog, with `chosen` the
// type the dialog shows: an ending of a table format typed with the name
// (.csv, .xlsx, .sav, in any case) chooses that format ("managers.sav" is an
// SPSS file, not "managers.sav.csv"); any other name gets the chosen type's
// ending.
struct TExportTarget {
    QString Path;
    TGroupFileKind Kind = TGroupFileKind::Csv;
};
TExportTarget ExportTarget(const QString& typed, const TExportType& chosen);

// Writes `records` as a scores table; a workbook also gets their descriptive
// figures as a second sheet. `codesOnly` leaves out names and file paths. A
// record with a text that the kind's cells cannot hold is left out of both
// (analysis::TextsTooLong); returns those records' files and why.
std::vector<TLoadFailure> ExportRecords(const std::string& path, TGroupFileKind kind,
                                        std::span<const analysis::TRespondent> records,
                                        bool codesOnly);

} // namespace group
