#include "record/ScoreNames.h"

namespace record {
namespace {

// The name of each score: for the 28 scale scores, in the profile's order,
// the sphere's name `sphere`, `between`, the profile's name `profile`,
// `before` and the scale's name `scale`; for the four emotional ones their
// name `emotion`.
std::array<std::string, kProfileSize>
Names(std::string_view TSphereNames::*sphere, std::string_view between,
      std::string_view TProfileNames::*profile, std::string_view before,
      std::string_view TScaleNames::*scale, std::string_view TEmotionNames::*emotion) {
    std::array<std::string, kProfileSize> names;
    std::size_t i = 0;
    for (const TSphereNames& s : kSphereNames) {
        for (const TProfileNames& p : kProfileNames) {
            for (const TScaleNames& k : kScaleNames) {
                names[i++] = std::string(s.*sphere) + std::string(between) +
                             std::string(p.*profile) + std::string(before) + std::string(k.*scale);
            }
        }
    }
    for (const TEmotionNames& e : kEmotionNames) {
        names[i++] = std::string(e.*emotion);
    }
    return names;
}

} // namespace

const std::array<std::string, kProfileSize>& ScoreColumnNames() {
    static const auto names = Names(&TSphereNames::Column, "_", &TProfileNames::Column, "_",
                                    &TScaleNames::Column, &TEmotionNames::Column);
    return names;
}

const std::array<std::string, kProfileSize>& ScoreLabels() {
    static const auto labels = Names(&TSphereNames::Label, ", ", &TProfileNames::Label, ": ",
                                     &TScaleNames::Name, &TEmotionNames::Label);
    return labels;
}

const std::array<std::string, kProfileSize>& ScoreShortLabels() {
    static const auto labels = Names(&TSphereNames::Short, " ", &TProfileNames::Short, " ",
                                     &TScaleNames::Letter, &TEmotionNames::Label);
    return labels;
}

} // namespace record
