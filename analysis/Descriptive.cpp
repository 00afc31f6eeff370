/*
 * Computes means and spreads from runs of equal values. Moments sorts a sample into such runs,
 * while TScoreStatistics keeps a count per score value for each column and hands those counts over
 * in ascending order. Both feed the same three-pass routine, so a column's figures match those of
 * its raw values whatever order the records arrived in.
 */
#include "analysis/Descriptive.h"

#include "analysis/Distributions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {
namespace {

// The moments of the `n` values that `forEach(f)` hands to f as (value, how
// many times) in ascending order of value; the one computation behind every
// mean and sd of the tables. Equal values are taken at once, so that a large
// group costs one step per distinct score.
template <class ForEach> TMoments MomentsOf(std::size_t n, const ForEach& forEach) {
    TMoments moments;
    moments.N = n;
    // An empty sample leaves Mean and Variance undefined and SumOfSquares at 0.
    if (n == 0) {
        return moments;
    }
    const auto count = static_cast<long double>(n);
    long double sum = 0.0L;
    forEach([&](double v, std::size_t times) { sum += v * static_cast<long double>(times); });
    // The second pass adds the mean deviation from this first estimate, which removes part of its
    // rounding error.
    long double mean = sum / count;
    long double deviations = 0.0L;
    forEach([&](double v, std::size_t times) {
        deviations += (v - mean) * static_cast<long double>(times);
    });
    mean += deviations / count;
    moments.Mean = Finite(static_cast<double>(mean));
    // Without a finite mean the squares mean nothing, so an infinite SumOfSquares marks the
    // overflow and Variance stays undefined.
    if (!moments.Mean) {
        moments.SumOfSquares = std::numeric_limits<double>::infinity();
        return moments;
    }
    long double squares = 0.0L;
    forEach([&](double v, std::size_t times) {
        // Each deviation is taken in double against the rounded mean, then summed in long double.
        const double deviation = v - *moments.Mean;
        squares += deviation * deviation * static_cast<long double>(times);
    });
    moments.SumOfSquares = static_cast<double>(squares);
    if (n >= 2) {
        moments.Variance = Finite(moments.SumOfSquares / static_cast<double>(n - 1));
    }
    return moments;
}

} // namespace

std::optional<double> TMoments::Sd() const {
    if (!Variance) {
        return std::nullopt;
    }
    return std::sqrt(*Variance);
}

TMoments Moments(std::vector<double> values) {
    // Sorting puts equal values side by side so that upper_bound finds the end of each run: {3, 1,
    // 3} becomes {1, 3, 3} and is handed over as (1, 1), then (3, 2).
    std::sort(values.begin(), values.end());
    return MomentsOf(values.size(), [&](const auto& take) {
        for (auto run = values.begin(); run != values.end();) {
            const auto end = std::upper_bound(run, values.end(), *run);
            take(*run, static_cast<std::size_t>(end - run));
            run = end;
        }
    });
}

TMoments TScoreStatistics::MomentsOf(std::size_t column) const {
    return analysis::MomentsOf(count_, [&](const auto& take) {
        // at throws std::out_of_range for a column past the last one; the map yields the values in
        // ascending order.
        for (const auto& [value, count] : histograms_.at(column)) {
            take(static_cast<double>(value), count);
        }
    });
}

void TScoreStatistics::Add(const record::TMotivationalProfile& profile) {
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // operator[] creates a zero count the first time a score is seen, then increments it.
        ++histograms_[i][profile[i]];
    }
    ++count_;
}

std::optional<double> TScoreStatistics::Mean(std::size_t column) const {
    return MomentsOf(column).Mean;
}

std::optional<double> TScoreStatistics::Sd(std::size_t column) const {
    return MomentsOf(column).Sd();
}

std::optional<double> TScoreStatistics::Median(std::size_t column) const {
    if (count_ == 0) {
        return std::nullopt;
    }
    // The values at the 0-based ranks (n-1)/2 and n/2: one value for odd n, the
    // two middle ones for even n.
    const std::size_t lowRank = (count_ - 1) / 2;
    const std::size_t highRank = count_ / 2;
    std::optional<std::int32_t> low;
    std::optional<std::int32_t> high;
    // Walks the counts in ascending order until the running total passes each rank. With counts
    // {5: 1, 7: 2, 9: 1} and n = 4, the ranks are 1 and 2; seen reaches 3 at 7, so both values are
    // 7 and the median is 7.
    std::size_t seen = 0;
    for (const auto& [value, count] : histograms_.at(column)) {
        seen += count;
        if (!low && seen > lowRank) {
            low = value;
        }
        if (seen > highRank) {
            high = value;
            break;
        }
    }
    // lowRank never exceeds highRank, so low is set no later than high.
    return (static_cast<double>(*low) + static_cast<double>(*high)) / 2.0;
}

std::optional<std::int32_t> TScoreStatistics::Min(std::size_t column) const {
    if (count_ == 0) {
        return std::nullopt;
    }
    // The map's first and last keys are the smallest and largest scores; the count check keeps an
    // empty map from being dereferenced.
    return histograms_.at(column).begin()->first;
}

std::optional<std::int32_t> TScoreStatistics::Max(std::size_t column) const {
    if (count_ == 0) {
        return std::nullopt;
    }
    return histograms_.at(column).rbegin()->first;
}

std::array<double, record::kProfileSize> TScoreStatistics::Means() const {
    std::array<double, record::kProfileSize> means{};
    for (std::size_t i = 0; i < means.size(); ++i) {
        means[i] = Mean(i).value_or(0.0);
    }
    return means;
}

} // namespace analysis
