// The statistics of two groups and of two sessions over the 32 scores: the
// exact rank tests at their largest (49 + 49 records, 49 pairs, no ties), and
// large groups that take the normal approximation, with the CSV writing of
// the comparison and of the scores table.
#include "analysis/Groups.h"
#include "analysis/Tables.h"
#include "platform/Streams.h"
#include "tables/Csv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// `n` respondents whose scores are random; without ties when `distinct`
// (every score its own value, offset by `offset`).
std::vector<analysis::TRespondent> Group(std::size_t n, bool distinct, int offset, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<analysis::TRespondent> group(n);
    for (std::size_t s = 0; s < record::kProfileSize; ++s) {
        std::vector<int> values(n);
        if (distinct) {
            std::iota(values.begin(), values.end(), 0);
            std::shuffle(values.begin(), values.end(), random);
            for (int& v : values) {
                v = 2 * v + offset;
            }
        } else {
            std::uniform_int_distribution<int> score(0, 13);
            std::generate(values.begin(), values.end(), [&] { return score(random); });
        }
        for (std::size_t i = 0; i < n; ++i) {
            group[i].Profile[s] = values[i];
            group[i].Id.Code = std::to_string(i);
        }
    }
    return group;
}

void BM_CompareExact49(benchmark::State& state) {
    const auto a = Group(49, true, 0, 1);
    const auto b = Group(49, true, 1, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::CompareAllScores(a, b));
    }
}
BENCHMARK(BM_CompareExact49)->Unit(benchmark::kMillisecond);

void BM_RetestExact49(benchmark::State& state) {
    const auto first = Group(49, true, 0, 3);
    const auto second = Group(49, true, 1, 4);
    const analysis::TPairing pairing = analysis::PairByCode(first, second);
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::CompareAllPairs(first, second, pairing));
    }
}
BENCHMARK(BM_RetestExact49)->Unit(benchmark::kMillisecond);

void BM_CompareLarge(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto a = Group(n, false, 0, 5);
    const auto b = Group(n, false, 0, 6);
    for (auto _ : state) {
        const analysis::TGroupComparisons comparisons = analysis::CompareAllScores(a, b);
        platform::TMemoryStream stream;
        tables::WriteCsv(analysis::CompareTable(comparisons), stream);
        tables::WriteCsv(analysis::GroupsScoresTable({"A", a}, {"B", b}, {}), stream);
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * n));
}
BENCHMARK(BM_CompareLarge)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
