// A table file of any format: the one place that picks a writer for a format.
#pragma once

#include "tables/Table.h"

#include <string>
#include <vector>

namespace platform {
class TStream;
}

namespace tables {

// Writes `sheets` as a file of `format` onto `stream`: a workbook holds them
// all, one sheet each; CSV and SPSS files hold the first alone. `path` is the
// file's path, beside which a workbook keeps its scratch files (WriteXlsx).
// Fails as the format's writer does.
void WriteTableFile(TTableFormat format, const std::vector<const TTable*>& sheets,
                    platform::TStream& stream, const std::string& path);

} // namespace tables
