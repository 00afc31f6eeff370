#include "analysis/Compare.h"

#include "analysis/Descriptive.h"
#include "analysis/Distributions.h"
#include "analysis/RankDistributions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace analysis {
namespace {

// A standard error below this share of the means' size counts as none: the
// t statistic would be rounding noise, and R's t.test stops there with "data
// are essentially constant".
constexpr double kConstantTolerance = 10.0 * std::numeric_limits<double>::epsilon();

bool AllFinite(std::span<const double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// True when a standard error (or sd) is zero or too small against `scale`, the
// size of the means, to tell from rounding.
bool NoSpread(double spread, double scale) {
    return !(spread > 0.0) || spread < kConstantTolerance * scale;
}

// Midranks of values (1-based, ties share the mean of the ranks they span)
// and the tie term sum(t^3 - t) over the groups of t equal values.
struct TRanks {
    std::vector<double> Rank; // by position in the input
    double TieTerm = 0.0;
};

TRanks MidRanks(std::span<const double> values) {
    const std::size_t n = values.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    TRanks ranks;
    ranks.Rank.resize(n);
    std::size_t end = 0;
    for (std::size_t start = 0; start < n; start = end) {
        end = start + 1;
        while (end < n && values[order[end]] == values[order[start]]) {
            ++end;
        }
        // Ranks start + 1 .. end share their mean.
        const auto rank = static_cast<double>(start + 1 + end) / 2.0;
        for (std::size_t i = start; i < end; ++i) {
            ranks.Rank[order[i]] = rank;
        }
        const auto t = static_cast<double>(end - start);
        ranks.TieTerm += t * t * t - t;
    }
    return ranks;
}

// 2 min(P(Z <= z), P(Z >= z)) for a standard normal Z.
std::optional<double> TwoSidedNormalP(double z) {
    if (!std::isfinite(z)) {
        return std::nullopt;
    }
    const TNormal normal;
    const double lower = bm::cdf(normal, z);
    const double upper = bm::cdf(bm::complement(normal, z));
    return Finite(2.0 * std::min(lower, upper));
}

// The normal approximation of a rank statistic with R's continuity correction
// of half a unit toward the centre.
std::optional<double> CorrectedNormalP(double statistic, double centre, double sigma) {
    if (!(sigma > 0.0)) {
        return std::nullopt;
    }
    const double z = statistic - centre;
    const double correction = z > 0.0 ? 0.5 : (z < 0.0 ? -0.5 : 0.0);
    return TwoSidedNormalP((z - correction) / sigma);
}

// The t test's figures from its statistic's numerator and standard error: t,
// the two-sided p value 2 P(T <= -|t|) and the 95 % interval of the
// difference, computed as R does, (t -+ q) se.
struct TTResult {
    std::optional<double> T, P, CiLow, CiHigh;
};

TTResult TTest(double difference, double standardError, double df) {
    TTResult result;
    const double t = difference / standardError;
    if (!std::isfinite(standardError) || !std::isfinite(t) || !std::isfinite(df) || !(df > 0.0)) {
        return result;
    }
    const TStudentsT distribution(df);
    result.T = t;
    result.P = Finite(2.0 * bm::cdf(distribution, -std::abs(t)));
    const double q = bm::quantile(distribution, 0.975);
    result.CiLow = Finite((t - q) * standardError);
    result.CiHigh = Finite((t + q) * standardError);
    return result;
}

void AddReason(std::vector<std::string>& reasons, std::string reason) {
    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
        reasons.push_back(std::move(reason));
    }
}

std::string JoinReasons(const std::vector<std::string>& reasons) {
    std::string joined;
    for (const std::string& reason : reasons) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += reason;
    }
    return joined;
}

void AddSizeReason(std::vector<std::string>& reasons, std::size_t n, const char* group) {
    if (n == 0) {
        AddReason(reasons, std::string(group) + " has no records");
    } else if (n == 1) {
        AddReason(reasons, std::string(group) + " has fewer than 2 records");
    }
}

bool AnyUndefined(const TGroupComparison& c) {
    for (const auto* figure :
         {&c.MeanA, &c.SdA, &c.MeanB, &c.SdB, &c.Diff, &c.DiffCiLow, &c.DiffCiHigh, &c.WelchT,
          &c.WelchDf, &c.WelchP, &c.MwU, &c.MwP, &c.CohenD, &c.HedgesG}) {
        if (!figure->has_value()) {
            return true;
        }
    }
    return false;
}

bool AnyUndefined(const TPairedComparison& c) {
    for (const auto* figure :
         {&c.Mean1, &c.Mean2, &c.MeanDiff, &c.SdDiff, &c.DiffCiLow, &c.DiffCiHigh, &c.T, &c.Df,
          &c.P, &c.WilcoxonV, &c.WilcoxonP, &c.Dz}) {
        if (!figure->has_value()) {
            return true;
        }
    }
    return false;
}

// Said when a figure came out undefined for none of the reasons checked
// beforehand: the values are so large or so small that the arithmetic left
// the range of doubles.
constexpr const char* kOutOfRange = "the values are too large or too small to compute with";

void WelchTest(const TMoments& a, const TMoments& b, TGroupComparison& result,
               std::vector<std::string>& reasons) {
    if (!a.Variance || !b.Variance) {
        return;
    }
    const auto na = static_cast<double>(a.N);
    const auto nb = static_cast<double>(b.N);
    const double seA = std::sqrt(*a.Variance / na);
    const double seB = std::sqrt(*b.Variance / nb);
    const double se = std::sqrt(seA * seA + seB * seB);
    if (NoSpread(se, std::max(std::abs(*a.Mean), std::abs(*b.Mean)))) {
        AddReason(reasons, *a.Variance == 0.0 && *b.Variance == 0.0
                               ? "neither group varies"
                               : "the groups vary too little against their means");
        return;
    }
    const double df =
        std::pow(se, 4) / (std::pow(seA, 4) / (na - 1.0) + std::pow(seB, 4) / (nb - 1.0));
    const TTResult test = TTest(*a.Mean - *b.Mean, se, df);
    result.WelchT = test.T;
    result.WelchP = test.P;
    result.DiffCiLow = test.CiLow;
    result.DiffCiHigh = test.CiHigh;
    if (test.T) {
        result.WelchDf = Finite(df);
    }
}

void MannWhitneyTest(std::span<const double> a, std::span<const double> b, TGroupComparison& result,
                     std::vector<std::string>& reasons) {
    if (a.empty() || b.empty()) {
        return;
    }
    std::vector<double> both(a.begin(), a.end());
    both.insert(both.end(), b.begin(), b.end());
    const TRanks ranks = MidRanks(both);
    // Rank sums are sums of halves, exact in a double.
    double rankSumA = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        rankSumA += ranks.Rank[i];
    }
    const auto na = static_cast<double>(a.size());
    const auto nb = static_cast<double>(b.size());
    const double u = rankSumA - na * (na + 1.0) / 2.0;
    result.MwU = u;
    if (a.size() < 50 && b.size() < 50 && ranks.TieTerm == 0.0) {
        result.MwExact = true;
        result.MwP = MannWhitneyExactP(u, a.size(), b.size());
        return;
    }
    const double n = na + nb;
    const double sigma = std::sqrt(na * nb / 12.0 * ((n + 1.0) - ranks.TieTerm / (n * (n - 1.0))));
    result.MwP = CorrectedNormalP(u, na * nb / 2.0, sigma);
    if (!(sigma > 0.0)) {
        AddReason(reasons, "both groups have the same value throughout");
    }
}

// Cohen's d and Hedges' g need each group's own spread: with one record in a
// group the pooled sd would be the other group's alone, and with three records
// in all Hedges' correction is 0. The group's size is then the reason given.
void EffectSize(const TMoments& a, const TMoments& b, TGroupComparison& result,
                std::vector<std::string>& reasons) {
    if (!a.Mean || !b.Mean || a.N < 2 || b.N < 2) {
        return;
    }
    const double pooledSd =
        std::sqrt((a.SumOfSquares + b.SumOfSquares) / static_cast<double>(a.N + b.N - 2));
    if (!std::isfinite(pooledSd)) {
        return;
    }
    if (NoSpread(pooledSd, std::max(std::abs(*a.Mean), std::abs(*b.Mean)))) {
        AddReason(reasons, a.SumOfSquares == 0.0 && b.SumOfSquares == 0.0
                               ? "neither group varies"
                               : "the groups vary too little against their means");
        return;
    }
    result.CohenD = Finite((*a.Mean - *b.Mean) / pooledSd);
    if (result.CohenD) {
        const auto total = static_cast<double>(a.N + b.N);
        result.HedgesG = Finite(*result.CohenD * (1.0 - 3.0 / (4.0 * total - 9.0)));
    }
}

// The Wilcoxon signed-rank test of the paired differences; the zero
// differences drop out before ranking.
void WilcoxonSignedRankTest(std::span<const double> diff, TPairedComparison& result,
                            std::vector<std::string>& reasons) {
    std::vector<double> magnitude;
    std::vector<bool> positive;
    magnitude.reserve(diff.size());
    positive.reserve(diff.size());
    for (const double d : diff) {
        if (d != 0.0) {
            magnitude.push_back(std::abs(d));
            positive.push_back(d > 0.0);
        }
    }
    const TRanks ranks = MidRanks(magnitude);
    double v = 0.0;
    for (std::size_t i = 0; i < magnitude.size(); ++i) {
        if (positive[i]) {
            v += ranks.Rank[i];
        }
    }
    result.WilcoxonV = v;
    const std::size_t nonzero = magnitude.size();
    const bool hadZeros = nonzero < diff.size();
    if (nonzero == 0) {
        AddReason(reasons, "every difference is zero");
    } else if (nonzero < 50 && ranks.TieTerm == 0.0 && !hadZeros) {
        result.WilcoxonExact = true;
        result.WilcoxonP = SignedRankExactP(v, nonzero);
    } else {
        const auto n = static_cast<double>(nonzero);
        const double sigma =
            std::sqrt(n * (n + 1.0) * (2.0 * n + 1.0) / 24.0 - ranks.TieTerm / 48.0);
        result.WilcoxonP = CorrectedNormalP(v, n * (n + 1.0) / 4.0, sigma);
    }
}

} // namespace

TGroupComparison CompareGroups(std::span<const double> a, std::span<const double> b) {
    TGroupComparison result;
    result.NA = a.size();
    result.NB = b.size();
    if (!AllFinite(a) || !AllFinite(b)) {
        result.Undefined = "a value is not a finite number";
        return result;
    }
    std::vector<std::string> reasons;
    AddSizeReason(reasons, a.size(), "group A");
    AddSizeReason(reasons, b.size(), "group B");

    const TMoments ma = Moments({a.begin(), a.end()});
    const TMoments mb = Moments({b.begin(), b.end()});
    result.MeanA = ma.Mean;
    result.SdA = ma.Sd();
    result.MeanB = mb.Mean;
    result.SdB = mb.Sd();
    if (ma.Mean && mb.Mean) {
        result.Diff = Finite(*ma.Mean - *mb.Mean);
    }
    WelchTest(ma, mb, result, reasons);
    MannWhitneyTest(a, b, result, reasons);
    EffectSize(ma, mb, result, reasons);

    if (AnyUndefined(result) && reasons.empty()) {
        reasons.emplace_back(kOutOfRange);
    }
    result.Undefined = JoinReasons(reasons);
    return result;
}

TPairedComparison ComparePaired(std::span<const double> first, std::span<const double> second) {
    if (first.size() != second.size()) {
        throw std::invalid_argument("ComparePaired: the two sessions differ in size");
    }
    TPairedComparison result;
    result.NPairs = first.size();
    if (!AllFinite(first) || !AllFinite(second)) {
        result.Undefined = "a value is not a finite number";
        return result;
    }
    if (first.empty()) {
        result.Undefined = "there are no pairs";
        return result;
    }
    std::vector<std::string> reasons;
    std::vector<double> diff(first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        diff[i] = second[i] - first[i];
    }
    const bool allZero = std::all_of(diff.begin(), diff.end(), [](double d) { return d == 0.0; });

    const TMoments md = Moments(diff);
    result.Mean1 = Moments({first.begin(), first.end()}).Mean;
    result.Mean2 = Moments({second.begin(), second.end()}).Mean;
    result.MeanDiff = md.Mean;
    result.SdDiff = md.Sd();

    // The paired t test and d_z.
    if (md.N < 2) {
        AddReason(reasons, "there are fewer than 2 pairs");
    } else if (md.Variance) {
        const auto n = static_cast<double>(md.N);
        const double sd = *result.SdDiff;
        const double se = std::sqrt(*md.Variance / n);
        if (NoSpread(se, std::abs(*md.Mean))) {
            AddReason(reasons,
                      allZero ? "every difference is zero" : "every difference is the same");
        } else {
            const TTResult test = TTest(*md.Mean, se, n - 1.0);
            result.T = test.T;
            result.P = test.P;
            result.DiffCiLow = test.CiLow;
            result.DiffCiHigh = test.CiHigh;
            if (test.T) {
                result.Df = n - 1.0;
            }
            result.Dz = Finite(*md.Mean / sd);
        }
    }

    WilcoxonSignedRankTest(diff, result, reasons);

    if (AnyUndefined(result) && reasons.empty()) {
        reasons.emplace_back(kOutOfRange);
    }
    result.Undefined = JoinReasons(reasons);
    return result;
}

std::vector<std::optional<double>> HolmAdjust(std::span<const std::optional<double>> p) {
    // The defined values in increasing order; equal values keep their input
    // order, as R's order() does. A NaN or infinity counts as undefined.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] && std::isfinite(*p[i])) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&p](std::size_t a, std::size_t b) { return *p[a] < *p[b]; });
    // The k-th smallest of m values is multiplied by m - k + 1 (k from 1), the
    // products made non-decreasing by a running maximum and capped at 1.
    std::vector<std::optional<double>> adjusted(p.size());
    const std::size_t m = order.size();
    double running = std::numeric_limits<double>::lowest();
    for (std::size_t k = 0; k < m; ++k) {
        running = std::max(running, static_cast<double>(m - k) * *p[order[k]]);
        adjusted[order[k]] = std::min(running, 1.0);
    }
    return adjusted;
}

} // namespace analysis
