// The figures of one respondent's profile in each sphere: how far the real
// profile lies from the ideal one (Cronbach and Gleser's distance d), and how
// d² splits into a difference of level, of spread and of shape. Descriptive
// numbers only: nothing here judges them.
#pragma once

#include "record/Record.h"

#include <array>
#include <cstdint>
#include <optional>

namespace analysis {

struct TSphereFigures {
    // real − ideal for each scale, in the charts' order (P, K, S, O, D, DR, OD)
    std::array<std::int32_t, record::kScaleCount> Gap{};
    double D = 0;      // √Σ gap²
    double Level = 0;  // k (M_real − M_ideal)²
    double Spread = 0; // k (S_real − S_ideal)², S with divisor k
    double Shape = 0;  // 2k S_ideal S_real (1 − r); 0 when r is undefined
    // Pearson's r of the seven (ideal, real) pairs; undefined when either
    // profile is flat.
    std::optional<double> R;
};

// The two spheres in the order of the profile: general life, then work/study.
inline constexpr std::array<record::TProfilePart, 2> kIdealParts = {
    record::TProfilePart::GeneralIdeal, record::TProfilePart::WorkIdeal};
inline constexpr std::array<record::TProfilePart, 2> kRealParts = {
    record::TProfilePart::GeneralReal, record::TProfilePart::WorkReal};

using TProfileFigures = std::array<TSphereFigures, 2>;

// Level, spread and shape add up to d² up to rounding.
TProfileFigures FiguresOf(const record::TMotivationalProfile& profile);

} // namespace analysis
