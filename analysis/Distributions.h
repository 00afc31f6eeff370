// The normal and Student's t distributions as the statistics use them. Every
// input that could make Boost complain is screened before the call; the
// policy still turns any error into a quiet value (NaN or infinity), which
// Finite then drops, so nothing throws and nothing is printed.
#pragma once

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <cmath>
#include <optional>

namespace analysis {

namespace bm = boost::math;

using TQuietPolicy =
    bm::policies::policy<bm::policies::domain_error<bm::policies::ignore_error>,
                         bm::policies::pole_error<bm::policies::ignore_error>,
                         bm::policies::overflow_error<bm::policies::ignore_error>,
                         bm::policies::underflow_error<bm::policies::ignore_error>,
                         bm::policies::denorm_error<bm::policies::ignore_error>,
                         bm::policies::rounding_error<bm::policies::ignore_error>,
                         bm::policies::evaluation_error<bm::policies::ignore_error>,
                         bm::policies::indeterminate_result_error<bm::policies::ignore_error>>;
using TNormal = bm::normal_distribution<double, TQuietPolicy>;
using TStudentsT = bm::students_t_distribution<double, TQuietPolicy>;

// A figure, or none when the computation gave NaN or infinity.
inline std::optional<double> Finite(double value) {
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace analysis
