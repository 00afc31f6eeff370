/*
 * Computes where a score stands in a reference group from three inputs: how many group values lie
 * below the score and at it, and the exact integer sum and sum of squares. TReferenceValues
 * prepares these once per score as a sorted copy and two sums. StandingOf reads them for a profile
 * by binary search and subtracts the respondent's own record when it is a member. It then hands
 * the counts and sums to ScoreStanding.
 */
#include "analysis/Standing.h"

#include "analysis/Distributions.h"

#include <algorithm>
#include <cmath>

namespace analysis {

TScoreStanding ScoreStanding(std::int32_t value, std::size_t n, std::size_t below,
                             std::size_t equal, std::int64_t sum, std::int64_t sumSquares) {
    TScoreStanding standing;
    standing.Value = value;
    standing.RefN = n;
    if (n == 0) {
        return standing;
    }
    const auto count = static_cast<double>(n);
    // Ties count half. Example: the group 10, 12, 12, 15 and value 12 give below 1, equal 2 and
    // midBelow 2, hence Pr 50 and NormalT 50 + 10 Φ⁻¹(2.5 / 5) = 50.
    const auto midBelow = static_cast<double>(below) + static_cast<double>(equal) / 2.0;
    standing.Pr = 100.0 * midBelow / count;
    // The + 0.5 and + 1 keep the probability strictly inside (0, 1) even when midBelow is 0 or n,
    // so the quantile stays finite.
    standing.NormalT = 50.0 + 10.0 * bm::quantile(TNormal(), (midBelow + 0.5) / (count + 1.0));
    // n Σx² − (Σx)² is exact in long double's 64-bit mantissa for any group
    // this program reads (up to about 10⁵ records of four-digit scores).
    const auto nl = static_cast<long double>(n);
    const auto sl = static_cast<long double>(sum);
    standing.RefMean = static_cast<double>(sl / nl);
    if (n < 2) {
        return standing;
    }
    const long double spread = nl * static_cast<long double>(sumSquares) - sl * sl;
    standing.RefSd = static_cast<double>(std::sqrt(spread / (nl * (nl - 1))));
    // A zero spread means every value is equal. RefSd is then set to 0, and the figures that
    // divide by it stay empty.
    if (spread <= 0) {
        return standing;
    }
    const double sd = *standing.RefSd;
    // The deviation is taken as (v n − Σx) / n in long double rather than from the rounded mean.
    const auto deviation = static_cast<double>((static_cast<long double>(value) * nl - sl) / nl);
    const double z = deviation / sd;
    standing.Z = z;
    standing.T = 50.0 + 10.0 * z;
    // Example: z = 0.3 gives ⌊6.6⌋ = 6; z = −3 gives 0, which the clamp raises to 1.
    standing.Sten = static_cast<int>(std::clamp(std::floor(2.0 * z + 6.0), 1.0, 10.0));
    const TStudentsT t(count - 1.0);
    standing.ChBelow =
        Finite(100.0 * bm::cdf(t, deviation / (sd * std::sqrt((count + 1.0) / count))));
    return standing;
}

TReferenceValues::TReferenceValues(std::span<const record::TMotivationalProfile> members)
    : members_(members.begin(), members.end()) {
    for (std::size_t score = 0; score < sorted_.size(); ++score) {
        std::vector<std::int32_t>& values = sorted_[score];
        values.reserve(members_.size());
        for (const record::TMotivationalProfile& member : members_) {
            // The value is widened to 64 bits before squaring, so the square cannot overflow 32
            // bits.
            const std::int64_t v = member[score];
            values.push_back(member[score]);
            sum_[score] += v;
            sumSquares_[score] += v * v;
        }
        std::sort(values.begin(), values.end());
    }
}

TStanding TReferenceValues::StandingOf(const record::TMotivationalProfile& profile,
                                       std::optional<std::size_t> excluded) const {
    TStanding standing;
    for (std::size_t score = 0; score < standing.size(); ++score) {
        const std::vector<std::int32_t>& values = sorted_[score];
        const std::int32_t v = profile[score];
        // The sort in the constructor is what makes equal_range valid; below is the count of
        // values before the first equal one.
        const auto [first, last] = std::equal_range(values.begin(), values.end(), v);
        std::size_t n = values.size();
        auto below = static_cast<std::size_t>(first - values.begin());
        auto equal = static_cast<std::size_t>(last - first);
        std::int64_t sum = sum_[score], sumSquares = sumSquares_[score];
        // An index past the members is ignored. The removed member's value was counted below v, at
        // v or above it, and only the matching count drops. Example: values 10, 12, 12, 15 with
        // own 12 and v 12 leave n 3, below 1 and equal 1.
        if (excluded && *excluded < members_.size()) {
            const std::int64_t own = members_[*excluded][score];
            --n;
            if (own < v) {
                --below;
            } else if (own == v) {
                --equal;
            }
            sum -= own;
            sumSquares -= own * own;
        }
        standing[score] = ScoreStanding(v, n, below, equal, sum, sumSquares);
    }
    return standing;
}

} // namespace analysis
