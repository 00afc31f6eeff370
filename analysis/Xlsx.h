// Tables as an xlsx workbook.
#pragma once

#include "analysis/Table.h"

#include <vector>

namespace platform {
class TStream;
}

namespace analysis {

// The tables as one workbook, a sheet per table named by its Title, in order.
// Each sheet opens with a bold header row of the column names, frozen, with an
// autofilter over the used range. Numbers are numeric cells, text is always a
// string (never a formula, whatever it begins with), DateTime cells are date
// and time cells shown as "yyyy-mm-dd hh:mm:ss"; empty cells and numbers that
// are not finite stay blank. Columns are as wide as their longest text, up to
// 60 characters. Rows are written as they come, so that a large table is not
// held in memory; the workbook is assembled in an anonymous memory file and
// then copied into `stream`.
//
// Fails with platform::EStreamError: a sheet name that a workbook cannot
// have (longer than 31 characters, a repeated name, one of []:*?/\), a text
// in a DateTime column that is not "YYYY-MM-DD hh:mm:ss", more rows than a
// sheet holds, or any failure of the writing itself.
void WriteXlsx(const std::vector<const TTable*>& sheets, platform::TStream& stream);

} // namespace analysis
