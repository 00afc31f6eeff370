// The reliability table of --rci: one row per score to judge, with the
// score's SD and its reliability r_xx, as the user gives them.
#pragma once

#include "analysis/History.h"

#include <array>
#include <optional>
#include <string>

namespace milman_report {

// Reads `path`, a CSV table (see CsvReader.h) with the columns score, sd and
// rxx (others are ignored, and so are rows with every field empty); score is
// a column name of scores.csv, sd and rxx numbers with a decimal point (or a
// decimal comma in a table separated by semicolons). An empty sd takes the
// score's SD in `groupSds`, a reference group's, where it has one. Fails with
// ECsvError or platform::EFOpenError naming the file, and for a table whose
// row names an unknown score, a score twice, or figures that cannot judge a
// change, the row and the reason.
using TGroupSds = std::array<std::optional<double>, record::kProfileSize>;
analysis::TReliabilities ReadReliabilities(const std::string& path, const TGroupSds& groupSds = {});

} // namespace milman_report
