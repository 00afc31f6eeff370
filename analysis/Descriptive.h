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

namespace analysis {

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
    std::size_t count_ = 0;
    std::array<std::map<std::int32_t, std::size_t>, record::kProfileSize> histograms_;
};

} // namespace analysis
