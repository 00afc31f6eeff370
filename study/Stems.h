// The stems of a study's files in its output folder: its tables, and the
// pages named after them.
#pragma once

#include <string_view>

namespace study {

// The stems of the table files of a study, in its output folder.
inline constexpr std::string_view kScoresStem = "scores";
inline constexpr std::string_view kSummaryStem = "summary";
inline constexpr std::string_view kCompareStem = "compare";
inline constexpr std::string_view kRetestStem = "retest";
inline constexpr std::string_view kChangesStem = "changes";
inline constexpr std::string_view kUnpairedStem = "retest_unpaired";
inline constexpr std::string_view kHistoryStem = "history";
inline constexpr std::string_view kHistoryChangeStem = "history_change";

} // namespace study
