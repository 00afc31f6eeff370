#include "analysis/ProfileFigures.h"

#include <cmath>
#include <cstddef>

namespace analysis {
namespace {

TSphereFigures SphereFigures(std::span<const std::int32_t> ideal,
                             std::span<const std::int32_t> real) {
    // Every sum is of integers, so it is exact; the figures follow from them
    // with one rounding each, and a flat profile is recognised exactly.
    constexpr auto k = static_cast<std::int64_t>(record::kScaleCount);
    TSphereFigures figures;
    std::int64_t sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0, sumGap2 = 0;
    for (std::size_t i = 0; i < figures.Gap.size(); ++i) {
        const std::int64_t x = ideal[i], y = real[i];
        figures.Gap[i] = static_cast<std::int32_t>(y - x);
        sumX += x;
        sumY += y;
        sumXX += x * x;
        sumYY += y * y;
        sumXY += x * y;
        sumGap2 += (y - x) * (y - x);
    }
    // k² S², k² S_x S_y r: the squared deviations and their cross-product, times k.
    const std::int64_t ax = k * sumXX - sumX * sumX;
    const std::int64_t ay = k * sumYY - sumY * sumY;
    const std::int64_t cxy = k * sumXY - sumX * sumY;
    const auto kd = static_cast<double>(k);
    figures.D = std::sqrt(static_cast<double>(sumGap2));
    figures.Level = static_cast<double>((sumY - sumX) * (sumY - sumX)) / kd;
    const double rootX = std::sqrt(static_cast<double>(ax));
    const double rootY = std::sqrt(static_cast<double>(ay));
    figures.Spread = (rootY - rootX) * (rootY - rootX) / kd;
    if (ax > 0 && ay > 0) {
        const double root = std::sqrt(static_cast<double>(ax) * static_cast<double>(ay));
        figures.R = static_cast<double>(cxy) / root;
        figures.Shape = 2.0 * (root - static_cast<double>(cxy)) / kd;
    }
    return figures;
}

} // namespace

TProfileFigures FiguresOf(const record::TMotivationalProfile& profile) {
    TProfileFigures figures;
    for (std::size_t s = 0; s < figures.size(); ++s) {
        figures[s] = SphereFigures(record::ProfilePart(profile, kIdealParts[s]),
                                   record::ProfilePart(profile, kRealParts[s]));
    }
    return figures;
}

} // namespace analysis
