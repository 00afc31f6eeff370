// Where one respondent's scores stand in a local reference group: the
// group's n, mean and sd of each score, the respondent's z, linear T,
// percentile rank (mid-point definition), normalised T, sten and Crawford and
// Howell's (1998) estimate of the share of the population below the score.
// A reference group is the records a psychologist chose, not norms.
#pragma once

#include "record/Record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace analysis {

// One score's standing. Undefined figures are empty: ref_sd when n < 2; z, t,
// sten and ch_below when n < 2 or ref_sd = 0; everything but n when n = 0.
struct TScoreStanding {
    double Value = 0;
    std::size_t RefN = 0;
    std::optional<double> RefMean, RefSd;
    std::optional<double> Z, T;    // T = 50 + 10 z
    std::optional<double> Pr;      // 100 (below + equal / 2) / n
    std::optional<double> NormalT; // 50 + 10 Φ⁻¹((below + equal / 2 + 0.5) / (n + 1))
    std::optional<int> Sten;       // min(10, max(1, ⌊2z + 6⌋))
    std::optional<double> ChBelow; // 100 F(n−1)((v − mean) / (sd √((n + 1) / n)))
};

using TStanding = std::array<TScoreStanding, record::kProfileSize>;

// The values of a reference group, sorted once per score, so that one
// respondent's standing costs a binary search per score.
class TReferenceValues {
public:
    TReferenceValues() = default;
    explicit TReferenceValues(std::span<const record::TMotivationalProfile> members);

    std::size_t Count() const { return members_.size(); }
    const record::TMotivationalProfile& Member(std::size_t index) const { return members_[index]; }

    // The standing of `profile`'s scores. `excluded`, when given, is the
    // member that is the respondent's own record: it is left out of the group.
    TStanding StandingOf(const record::TMotivationalProfile& profile,
                         std::optional<std::size_t> excluded = std::nullopt) const;

private:
    std::vector<record::TMotivationalProfile> members_;
    std::array<std::vector<std::int32_t>, record::kProfileSize> sorted_;
    // Exact sums of each score and of its squares.
    std::array<std::int64_t, record::kProfileSize> sum_{}, sumSquares_{};
};

// Standing of a value among `n` values of which `below` are smaller and `equal`
// the same, with the values' exact sum and sum of squares: the figures above
// for one score. Exposed for the tests.
TScoreStanding ScoreStanding(std::int32_t value, std::size_t n, std::size_t below,
                             std::size_t equal, std::int64_t sum, std::int64_t sumSquares);

} // namespace analysis
