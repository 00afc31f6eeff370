// Tables as an xlsx workbook.
#pragma once

#include "tables/Table.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class TStream;
}

namespace tables {

// The name of the last sheet of a workbook whose tables label their columns:
// one row per labelled column (sheet, column, label), the labels an SPSS
// file of the same table carries.
inline constexpr const char* kCodebookSheet = "Описание столбцов";

// The tables as one workbook, a sheet per table named by its Title, in order,
// then the codebook sheet when any column has a label.
// Each sheet opens with a bold header row of the column names, frozen, with an
// autofilter over the used range. Numbers are numeric cells, text is always a
// string (never a formula, whatever it begins with), DateTime cells are date
// and time cells shown as "yyyy-mm-dd hh:mm:ss" (a date alone as
// "yyyy-mm-dd"); empty cells and numbers that
// are not finite stay blank. Columns are as wide as their longest text, up to
// 60 characters. Rows are written as they come, so that a large table is not
// held in memory; the workbook is assembled in an anonymous memory file and
// then copied into `stream`.
//
// The rows and the package's parts wait in scratch files until then: unnamed
// files in the folder of `scratchBeside`, the output's path (so that they
// take room where the output goes, as its own temporary file does, not in
// the system's temporary folder), or in memory when it is empty. Every read
// and write of them is checked: a scratch file that cannot take its data
// fails the workbook, and nothing reaches `stream`.
//
// Fails with platform::EStreamError: a sheet name that a workbook cannot
// have (longer than 31 characters, a repeated name, one of []:*?/\), a text
// in a DateTime column that ParseDateTime does not take, a text longer than
// kXlsxTextLimit characters, more rows than a sheet holds, or any failure of
// the writing itself (a failure of a scratch file named with its reason).
void WriteXlsx(const std::vector<const TTable*>& sheets, platform::TStream& stream,
               const std::string& scratchBeside = {});

} // namespace tables
