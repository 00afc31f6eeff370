#include "analysis/RankDistributions.h"

#include <algorithm>
#include <cmath>

namespace analysis {
namespace {

// The two-sided p value from the counts of a statistic symmetric about
// `centre`: the tail on the statistic's side of the centre, doubled. R's
// wilcox.test takes P(S <= s) at or below the centre and P(S >= s) above it;
// the statistic is a whole number, rounded here the way R's distribution
// functions round theirs.
double TwoSidedP(const std::vector<double>& counts, double statistic, double centre) {
    const auto last = static_cast<double>(counts.size() - 1);
    const double s = std::clamp(std::floor(statistic + 1e-7), 0.0, last);
    const auto index = static_cast<std::size_t>(s);
    long double total = 0.0L;
    long double tail = 0.0L;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        total += counts[i];
        if (statistic > centre ? i >= index : i <= index) {
            tail += counts[i];
        }
    }
    return std::min(static_cast<double>(2.0L * tail / total), 1.0);
}

} // namespace

std::vector<double> MannWhitneyCounts(std::size_t m, std::size_t n) {
    // The counts are the coefficients of the Gaussian binomial
    //   [m + n choose m](q) = prod over i = 1 .. m of (1 - q^(n + i)) / (1 - q^i),
    // built factor by factor: dividing by (1 - q^i) is a running sum with
    // stride i, multiplying by (1 - q^(n + i)) a subtraction. Both sizes play
    // the same role, so the smaller one counts the factors.
    const std::size_t factors = std::min(m, n);
    const std::size_t other = std::max(m, n);
    const std::size_t top = m * n;
    const std::size_t half = top / 2;
    std::vector<double> counts(top + 1, 0.0);
    counts[0] = 1.0;
    // Only the lower half is computed, and each coefficient there depends only
    // on lower ones. Above the middle the running sums grow far past the
    // result and the subtraction loses every digit; below it the counts stay
    // within a few units in the last place of the exact ones (checked for
    // every pair of sizes below 50). The upper half is the lower one's mirror,
    // as U and m n - U are equally likely.
    for (std::size_t i = 1; i <= factors; ++i) {
        for (std::size_t u = i; u <= half; ++u) {
            counts[u] += counts[u - i];
        }
        for (std::size_t u = half; u >= other + i; --u) {
            counts[u] -= counts[u - other - i];
        }
    }
    for (std::size_t u = half + 1; u <= top; ++u) {
        counts[u] = counts[top - u];
    }
    return counts;
}

double MannWhitneyExactP(double u, std::size_t m, std::size_t n) {
    const auto centre = static_cast<double>(m) * static_cast<double>(n) / 2.0;
    return TwoSidedP(MannWhitneyCounts(m, n), u, centre);
}

std::vector<double> SignedRankCounts(std::size_t n) {
    const std::size_t top = n * (n + 1) / 2;
    std::vector<double> counts(top + 1, 0.0);
    counts[0] = 1.0;
    // Adding rank k to the ranks 1 .. k - 1: every sum v either leaves k
    // negative or takes it from v - k.
    for (std::size_t k = 1; k <= n; ++k) {
        for (std::size_t v = k * (k + 1) / 2; v >= k; --v) {
            counts[v] += counts[v - k];
        }
    }
    return counts;
}

double SignedRankExactP(double v, std::size_t n) {
    const auto nd = static_cast<double>(n);
    return TwoSidedP(SignedRankCounts(n), v, nd * (nd + 1.0) / 4.0);
}

} // namespace analysis
