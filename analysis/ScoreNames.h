// The names of the 32 scores in tables, as the record names them
// (record/ScoreNames.h): the ASCII column names that statistics programs take
// as variable names, the Russian labels that say what each score is, and the
// short names of a page's table rows.
#pragma once

#include "record/ScoreNames.h"

namespace analysis {

using record::ScoreColumnNames;
using record::ScoreLabels;
using record::ScoreShortLabels;

} // namespace analysis
