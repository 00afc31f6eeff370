// The names of the 32 scores in tables: the ASCII column names that statistics
// programs take as variable names, and the Russian labels that say what each
// score is.
#pragma once

#include "record/Record.h"

#include <array>
#include <string>

namespace analysis {

// gl_ideal_P ... ws_real_OD, Ea, Es, Fa, Fs, in profile order.
const std::array<std::string, record::kProfileSize>& ScoreColumnNames();

// The sphere, ideal or real, and the scale, e.g. "Общежитейская сфера, идеал:
// П — поддержание жизнеобеспечения"; the four emotional scores "Э-А", "Э-С",
// "Ф-А", "Ф-С", in Cyrillic letters only.
const std::array<std::string, record::kProfileSize>& ScoreLabels();

// Short Russian names for a page's table rows, e.g. "Ож ид. П", "Ра реал. ДР", "Э-А".
const std::array<std::string, record::kProfileSize>& ScoreShortLabels();

} // namespace analysis
