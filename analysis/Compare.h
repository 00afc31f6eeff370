// Two independent groups and two sessions of the same people, compared on one
// score: Welch's t test and the Mann-Whitney U test, the paired t test and the
// Wilcoxon signed-rank test, effect sizes, and Holm's adjustment of a family of
// p values. The p values follow the rules of R's t.test and wilcox.test with
// their defaults: two-sided, exact rank distributions below 50 values when
// there are no ties (and no zero differences), else the normal approximation
// with the tie correction of the variance and a continuity correction.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace analysis {

// A figure that is undefined for the data (too few values, no variance) is
// nullopt, never NaN or infinity. A group with a value that is not finite
// leaves every figure undefined.
struct TGroupComparison {
    std::size_t NA = 0;
    std::size_t NB = 0;
    std::optional<double> MeanA, SdA, MeanB, SdB; // sd with n - 1
    std::optional<double> Diff;                   // MeanA - MeanB
    std::optional<double> DiffCiLow, DiffCiHigh;  // Welch's 95 % interval of Diff
    std::optional<double> WelchT, WelchDf, WelchP;
    std::optional<double> MwU; // A's rank sum minus NA (NA + 1) / 2
    std::optional<double> MwP;
    bool MwExact = false;
    // Both need at least 2 records in each group.
    std::optional<double> CohenD;  // Diff / pooled sd (weights n - 1)
    std::optional<double> HedgesG; // CohenD (1 - 3 / (4 (NA + NB) - 9))
    // Empty when every figure is defined; else why some are not, in plain
    // words, e.g. "group A has fewer than 2 records".
    std::string Undefined;
};
TGroupComparison CompareGroups(std::span<const double> a, std::span<const double> b);

// The differences are second - first, pair by pair.
struct TPairedComparison {
    std::size_t NPairs = 0;
    std::optional<double> Mean1, Mean2, MeanDiff, SdDiff;
    std::optional<double> DiffCiLow, DiffCiHigh; // the paired t test's 95 % interval
    std::optional<double> T, Df, P;
    std::optional<double> WilcoxonV; // sum of the ranks of the positive differences
    std::optional<double> WilcoxonP;
    bool WilcoxonExact = false;
    std::optional<double> Dz; // MeanDiff / SdDiff
    std::string Undefined;
};
// `first` and `second` have the same size (else std::invalid_argument). The
// means of the sessions need one pair, the t test and d_z two; the signed-rank
// test drops the zero differences and needs one nonzero difference for its p
// value (its V is 0 when every difference is zero).
TPairedComparison ComparePaired(std::span<const double> first, std::span<const double> second);

// Holm's step-down adjustment of a family of p values, as R's p.adjust(p,
// "holm"): undefined values are left out of the family and stay undefined.
std::vector<std::optional<double>> HolmAdjust(std::span<const std::optional<double>> p);

} // namespace analysis
