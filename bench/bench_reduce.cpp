// The popularity reduction of the synthetic pictures to the 8-bit DIB stream.
#include "SyntheticPictures.h"

#include "gif/ColorReduction.h"

#include <benchmark/benchmark.h>

#include <unordered_set>

namespace {

// Each picture is built once, on first use, outside every timed loop.
const bench::TRgbPicture& Chart() {
    static const bench::TRgbPicture picture = bench::ChartLikePicture();
    return picture;
}
const bench::TRgbPicture& Photo() {
    static const bench::TRgbPicture picture = bench::PhotoLikePicture();
    return picture;
}

// Packs each pixel's three bytes into one key with byte 0 lowest, e.g. bytes 1, 2, 3 give
// 0x030201, and counts the distinct keys; called once after timing.
double DistinctColours(const bench::TRgbPicture& picture) {
    std::unordered_set<std::uint32_t> colours;
    for (int r = 0; r < picture.Height; ++r) {
        const std::uint8_t* p = picture.Rows.data() + static_cast<std::size_t>(r) * picture.Stride;
        for (int x = 0; x < picture.Width; ++x, p += 3) {
            colours.insert(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16));
        }
    }
    return static_cast<double>(colours.size());
}

// A new TIndexedPicture each iteration puts its allocation inside the timing; reading row 0 keeps
// the reduction from being optimised away.
void Run(benchmark::State& state, const bench::TRgbPicture& picture, gif::TReductionMethod method) {
    for (auto _ : state) {
        gif::TIndexedPicture indexed;
        gif::ReduceToIndexed({picture.Rows.data(), static_cast<std::ptrdiff_t>(picture.Stride),
                              picture.Width, picture.Height},
                             method, indexed);
        benchmark::DoNotOptimize(indexed.Row(0));
    }
    const double pixels = static_cast<double>(picture.Width) * picture.Height;
    state.counters["MP/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // The colour count shows how hard each picture is for the reduction, since the chart and photo
    // differ mainly in it.
    state.counters["colours"] = DistinctColours(picture);
}

void BM_ReducePopularity_Chart(benchmark::State& state) {
    Run(state, Chart(), gif::rmPopularity);
}
void BM_ReducePopularity_Photo(benchmark::State& state) {
    Run(state, Photo(), gif::rmPopularity);
}
void BM_ReduceGrayLevels_Photo(benchmark::State& state) {
    Run(state, Photo(), gif::rmGrayLevels);
}

BENCHMARK(BM_ReducePopularity_Chart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducePopularity_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceGrayLevels_Photo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
