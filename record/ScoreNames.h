// What the 32 scores are called, wherever the programs name them: the ASCII
// column names of the tables, the Russian labels and short names, the
// charts' titles and labels and the headings of a results record. Every other
// place takes the names from here. No Qt.
#pragma once

#include "record/Record.h"

#include <array>
#include <string>
#include <string_view>

namespace record {

// A sphere of the motivational profile.
struct TSphereNames {
    std::string_view Column; // leads its scores' column names: "gl"
    std::string_view Label;  // leads its scores' labels: "Общежитейская сфера"
    std::string_view Short;  // "Ож": its scores' short names, a page's columns
    std::string_view Title; // its profile chart's title, and the page's: "Общежитейская (Ож)"
    std::string_view Heading; // in a record's column headings: "Ож" of "Ож-Ид"
};
// In the profile's order: general life, then work/study.
inline constexpr std::array<TSphereNames, 2> kSphereNames = {{
    {"gl", "Общежитейская сфера", "Ож", "Общежитейская (Ож)", "Ож"},
    {"ws", "Рабочая (учебная) сфера", "Ра", "Рабочая - Учебная (Ра)", "Рб"},
}};

// The ideal or the real profile of a sphere.
struct TProfileNames {
    std::string_view Column;  // "ideal"
    std::string_view Label;   // "идеал"
    std::string_view Short;   // "ид."
    std::string_view Heading; // in a record's column headings: "Ид" of "Ож-Ид"
};
// In each sphere's order: ideal, then real.
inline constexpr std::array<TProfileNames, 2> kProfileNames = {{
    {"ideal", "идеал", "ид.", "Ид"},
    {"real", "реал", "реал.", "Ре"},
}};

// One of the seven scales.
struct TScaleNames {
    std::string_view Column; // in column names: "P"
    std::string_view Letter; // "П"
    // The letter right-aligned in two places, as a record's rows and the
    // charts' axes show it: " П".
    std::string_view Padded;
    std::string_view Name; // "П — поддержание жизнеобеспечения"
};
// In the charts' order.
inline constexpr std::array<TScaleNames, kScaleCount> kScaleNames = {{
    {"P", "П", " П", "П — поддержание жизнеобеспечения"},
    {"K", "К", " К", "К — комфорт"},
    {"S", "С", " С", "С — социальный статус"},
    {"O", "О", " О", "О — общение"},
    {"D", "Д", " Д", "Д — общая активность"},
    {"DR", "ДР", "ДР", "ДР — творческая активность"},
    {"OD", "ОД", "ОД", "ОД — общественная полезность"},
}};

// One of the four emotional scores.
struct TEmotionNames {
    std::string_view Column; // "Ea"
    // "Э-А": Cyrillic letters only, so that a search finds it, for labels and
    // the pages.
    std::string_view Label;
    // The emotional chart's bar: the second and the fourth end in a Latin C.
    std::string_view Bar;
    std::string_view Heading; // its column's heading in a record: "Эа"
};
inline constexpr std::array<TEmotionNames, kEmotionalCount> kEmotionNames = {{
    {"Ea", "Э-А", "Э-А", "Эа"},
    {"Es", "Э-С", "Э-C", "Эс"},
    {"Fa", "Ф-А", "Ф-А", "Фа"},
    {"Fs", "Ф-С", "Ф-C", "Фс"},
}};
// The title of the emotional scores' chart and of their block on a page.
inline constexpr std::string_view kEmotionalTitle = "Эмоциональное поведение";

// The names of each of the 32 scores, in profile order.
// gl_ideal_P ... ws_real_OD, Ea, Es, Fa, Fs: ASCII, usable as variable names.
const std::array<std::string, kProfileSize>& ScoreColumnNames();
// The sphere, ideal or real, and the scale, e.g. "Общежитейская сфера, идеал:
// П — поддержание жизнеобеспечения"; the emotional scores' Label.
const std::array<std::string, kProfileSize>& ScoreLabels();
// Short names for a page's table rows, e.g. "Ож ид. П", "Ра реал. ДР", "Э-А".
const std::array<std::string, kProfileSize>& ScoreShortLabels();

} // namespace record
