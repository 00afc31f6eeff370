/*
 * Builds the three 32-name arrays of the scores, each only once, from fixed tables of scale
 * letters, scale names, sphere-and-side prefixes and emotional-score names. Names fixes the order
 * for all three arrays: the four parts of kParts, each with the seven scales, then the four
 * emotional scores. A given index therefore names the same score in every array.
 */
#include "analysis/ScoreNames.h"

#include <string_view>

namespace analysis {
namespace {

using record::kProfileSize;
using record::kScaleCount;

// Index k in each scale table is the same scale, read by ScoreColumnNames and by ScoreLabels.
constexpr std::array<std::string_view, kScaleCount> kScaleLetters = {"P", "K",  "S", "O",
                                                                     "D", "DR", "OD"};
constexpr std::array<std::string_view, kScaleCount> kScaleNames = {
    "П — поддержание жизнеобеспечения",
    "К — комфорт",
    "С — социальный статус",
    "О — общение",
    "Д — общая активность",
    "ДР — творческая активность",
    "ОД — общественная полезность"};
// The four emotional scores, in Cyrillic letters only so that a search finds
// them (the emotional chart's bars end two of them in a Latin C).
constexpr std::array<std::string_view, record::kEmotionalCount> kEmotionLabels = {"Э-А", "Э-С",
                                                                                  "Ф-А", "Ф-С"};

struct TPartNames {
    std::string_view Column; // prefix of the column name
    std::string_view Label;  // sphere and ideal or real
    std::string_view Short;
};
// This order sets the score indexes: 0–6 general ideal, 7–13 general real, 14–20 work ideal and
// 21–27 work real. The emotional scores follow at 28–31.
constexpr std::array<TPartNames, 4> kParts = {{
    {"gl_ideal_", "Общежитейская сфера, идеал: ", "Ож ид. "},
    {"gl_real_", "Общежитейская сфера, реал: ", "Ож реал. "},
    {"ws_ideal_", "Рабочая (учебная) сфера, идеал: ", "Ра ид. "},
    {"ws_real_", "Рабочая (учебная) сфера, реал: ", "Ра реал. "},
}};
constexpr std::array<std::string_view, record::kEmotionalCount> kEmotionColumns = {"Ea", "Es", "Fa",
                                                                                   "Fs"};

// One name per score: `scale(part, k)` for the 28 scale scores, `emotion(i)`
// for the four emotional ones.
template <class TScale, class TEmotion>
std::array<std::string, kProfileSize> Names(TScale scale, TEmotion emotion) {
    std::array<std::string, kProfileSize> names;
    // i fills all 32 slots only because 4 parts × 7 scales + 4 emotional scores equals
    // kProfileSize; std::array's operator[] checks no bound, so the table sizes must keep adding
    // up.
    std::size_t i = 0;
    for (const TPartNames& part : kParts) {
        for (std::size_t k = 0; k < kScaleCount; ++k) {
            names[i++] = scale(part, k);
        }
    }
    for (std::size_t e = 0; e < kEmotionColumns.size(); ++e) {
        names[i++] = emotion(e);
    }
    return names;
}

} // namespace

const std::array<std::string, kProfileSize>& ScoreColumnNames() {
    // The array is built on the first call and kept in a function-local static, so every call
    // returns a reference to the same array. Example: part ws_real_ with k = 5 gives ws_real_DR,
    // and emotional index 2 gives Fa.
    static const auto names = Names(
        [](const TPartNames& part, std::size_t k) {
            return std::string(part.Column) + std::string(kScaleLetters[k]);
        },
        [](std::size_t e) { return std::string(kEmotionColumns[e]); });
    return names;
}

const std::array<std::string, kProfileSize>& ScoreLabels() {
    static const auto labels =
        Names([](const TPartNames& part,
                 std::size_t k) { return std::string(part.Label) + std::string(kScaleNames[k]); },
              [](std::size_t e) { return std::string(kEmotionLabels[e]); });
    return labels;
}

const std::array<std::string, kProfileSize>& ScoreShortLabels() {
    static const auto labels = Names(
        [](const TPartNames& part, std::size_t k) {
            // The short label reuses the record's own scale label with its leading spaces dropped,
            // placed after the part's short prefix.
            const std::string_view scale = record::ScaleLabelsUtf8()[k];
            const std::size_t first = scale.find_first_not_of(' ');
            return std::string(part.Short) + std::string(scale.substr(first));
        },
        [](std::size_t e) { return std::string(kEmotionLabels[e]); });
    return labels;
}

} // namespace analysis
