// A table as an SPSS data file.
#pragma once

#include "tables/Table.h"

#include <cstddef>

namespace platform {
class TStream;
}

namespace tables {

// The table as an SPSS system file (.sav, UTF-8, compressed rows). Each column
// is a variable of its name, labelled with its Label:
// - Number: numeric, scale measure, shown with as many decimals as its values
//   need (at most 3); empty cells and numbers that are not finite are
//   system-missing.
// - Text: a string as wide in bytes as its longest value (a first pass over
//   the rows finds it), nominal measure. Numbers in a text column are written
//   as their shortest text.
// - DateTime: numeric in DATETIME20 format (seconds since 1582-10-14), scale
//   measure; a date alone is its midnight; empty cells are system-missing.
//
// Fails with platform::EStreamError: a text in a Number column, a text in a
// DateTime column that ParseDateTime does not take, a text longer than
// kSavTextLimit bytes, a column name that is not a valid variable name, or
// any failure of the writing; a failure of the stream itself comes as the
// stream threw it.
void WriteSav(const TTable& table, platform::TStream& stream);

// Whether this build writes SPSS files. The Windows build has no SPSS writer:
// there WriteSav fails with kSavUnavailable.
bool SavAvailable();
inline constexpr const char* kSavUnavailable =
    "SPSS files (.sav) are written only by the Linux build of the program";

} // namespace tables
