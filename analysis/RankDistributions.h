// The exact null distributions of the two rank statistics, counted by their
// generating functions, and the two-sided p values R's wilcox.test takes from
// them. The counts are doubles: they grow past 64-bit integers at 49 + 49
// values (C(98, 49) is about 2.5e28); each keeps a relative error of a few
// units in the last place.
// Nothing is cached; every call counts afresh, which is cheap at the sizes the
// exact tests are used for (below 50 values a group): a tenth of a
// millisecond at 49 + 49.
#pragma once

#include <cstddef>
#include <vector>

namespace analysis {

// How many of the C(m + n, n) orders of m values of group A and n values of
// group B (no ties) give A a Mann-Whitney U of u, for u = 0 .. m n: the
// partitions of u into at most m parts of at most n. Work grows as
// min(m, n) m n additions, memory as m n.
std::vector<double> MannWhitneyCounts(std::size_t m, std::size_t n);

// The two-sided exact p value of U = u (a whole number in 0 .. m n) for
// groups of m and n values, as R's wilcox.test: the smaller tail's
// probability, P(U <= u) when u is at most m n / 2 and P(U >= u) above,
// doubled and capped at 1.
double MannWhitneyExactP(double u, std::size_t m, std::size_t n);

// How many of the 2^n choices of signs of the ranks 1 .. n give a sum of the
// positive ranks of v, for v = 0 .. n (n + 1) / 2: the subsets of 1 .. n
// with sum v. Work grows as n^3 / 4 additions.
std::vector<double> SignedRankCounts(std::size_t n);

// The two-sided exact p value of V = v (a whole number in 0 .. n (n + 1) / 2)
// for n nonzero differences without ties, by the same rule as
// MannWhitneyExactP around the centre n (n + 1) / 4.
double SignedRankExactP(double v, std::size_t n);

} // namespace analysis
