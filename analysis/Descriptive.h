// Descriptive figures of the 32 scores over a group: n, mean, sd, min,
// median and max of each, kept as counts per distinct score so that memory
// does not grow with the number of records.
#pragma once

#include "record/Record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace analysis {

// The mean and the spread of one sample, as every table states them: the mean
// as R takes it (summed in extended precision, then corrected by the mean of
// the deviations from that first estimate) and the squared deviations summed
// in extended precision, both over the values in ascending order, so that the
// same values give the same digits in every table, whatever order they came in.
struct TMoments {
    std::size_t N = 0;
    std::optional<double> Mean;     // n >= 1; undefined on overflow
    std::optional<double> Variance; // n >= 2, with n - 1; undefined on overflow
    double SumOfSquares = 0.0;      // 0 below two values, infinite on overflow

    std::optional<double> Sd() const; // the square root of Variance
};

// The moments of `values`, which are finite numbers.
TMoments Moments(std::vector<double> values);

// The figures of each score column over the records added so far.
class TScoreStatistics {
public:
    void Add(const record::TMotivationalProfile& profile);

    std::size_t Count() const { return count_; }
    // Undefined for an empty set (nullopt); Sd also for a single record.
    std::optional<double> Mean(std::size_t column) const;
    std::optional<double> Sd(std::size_t column) const; // with n - 1
    std::optional<double> Median(std::size_t column) const;
    std::optional<std::int32_t> Min(std::size_t column) const;
    std::optional<std::int32_t> Max(std::size_t column) const;

    // The group's mean of every score (zeros for an empty set).
    std::array<double, record::kProfileSize> Means() const;

private:
    TMoments MomentsOf(std::size_t column) const;

    std::size_t count_ = 0;
    std::array<std::map<std::int32_t, std::size_t>, record::kProfileSize> histograms_;
};

} // namespace analysis
