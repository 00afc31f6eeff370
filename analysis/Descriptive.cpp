#include "analysis/Descriptive.h"

#include <cmath>

namespace analysis {

void TScoreStatistics::Add(const record::TMotivationalProfile& profile) {
    for (std::size_t i = 0; i < profile.size(); ++i) {
        ++histograms_[i][profile[i]];
    }
    ++count_;
}

std::optional<double> TScoreStatistics::Mean(std::size_t column) const {
    if (count_ == 0) {
        return std::nullopt;
    }
    double sum = 0.0;
    for (const auto& [value, count] : histograms_.at(column)) {
        sum += static_cast<double>(value) * static_cast<double>(count);
    }
    return sum / static_cast<double>(count_);
}

std::optional<double> TScoreStatistics::Sd(std::size_t column) const {
    if (count_ < 2) {
        return std::nullopt;
    }
    const double mean = *Mean(column);
    double squares = 0.0;
    for (const auto& [value, count] : histograms_.at(column)) {
        const double deviation = static_cast<double>(value) - mean;
        squares += deviation * deviation * static_cast<double>(count);
    }
    return std::sqrt(squares / static_cast<double>(count_ - 1));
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
    return (static_cast<double>(*low) + static_cast<double>(*high)) / 2.0;
}

std::optional<std::int32_t> TScoreStatistics::Min(std::size_t column) const {
    if (count_ == 0) {
        return std::nullopt;
    }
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
