// The LZW stage alone: our encoder against giflib's EGifPutLine on the same
// 8-bit indexed pixels (the popularity reduction of the synthetic pictures).
#include "SyntheticPictures.h"

#include "gif/ColorReduction.h"
#include "gif/Lzw.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Holds the same palette-indexed pixels in two layouts: StoredRows feeds our encoder as an 8-bit
// DIB, and TopDown feeds giflib's line-by-line writer.
struct TIndexedPicture {
    platform::TBitmapInfoHeader Header;
    std::vector<std::uint8_t> StoredRows; // bottom-up, stride = width rounded up to 4
    std::vector<std::uint8_t> TopDown;    // width bytes per row, top row first
    std::vector<std::uint8_t> Palette;    // 256 x (red, green, blue)
};

// Runs the popularity reduction, then copies output row y to TopDown in order and to StoredRows at
// row Height-1-y, leaving the padding bytes at zero.
TIndexedPicture Indexed(const bench::TRgbPicture& rgb) {
    gif::TIndexedPicture indexed;
    gif::ReduceToIndexed(
        {rgb.Rows.data(), static_cast<std::ptrdiff_t>(rgb.Stride), rgb.Width, rgb.Height},
        gif::rmPopularity, indexed);
    TIndexedPicture picture;
    picture.Header.biWidth = rgb.Width;
    picture.Header.biHeight = rgb.Height;
    picture.Header.biBitCount = 8;
    // Rounds the width up to a multiple of 4, e.g. width 301 gives (301+3)&~3 = 304 bytes per
    // stored row.
    const std::size_t stride = (static_cast<std::size_t>(rgb.Width) + 3) & ~std::size_t{3};
    picture.StoredRows.assign(stride * static_cast<std::size_t>(rgb.Height), 0);
    for (int y = 0; y < rgb.Height; ++y) {
        const std::uint8_t* row = indexed.Row(y);
        picture.TopDown.insert(picture.TopDown.end(), row, row + rgb.Width);
        std::copy_n(
            row, rgb.Width,
            picture.StoredRows.begin() +
                static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rgb.Height - 1 - y) * stride));
    }
    // The palette is flattened to red, green, blue triplets in entry order; RunGiflib copies 768
    // bytes from it, so it needs 256 entries here.
    for (const gif::TGIFColor& c : indexed.Palette.Entries) {
        picture.Palette.insert(picture.Palette.end(), {c.Red, c.Green, c.Blue});
    }
    return picture;
}

// Function-local statics build each picture on first use and only once, so the reduction never
// runs inside a timed loop.
const TIndexedPicture& Chart() {
    static const TIndexedPicture picture = Indexed(bench::ChartLikePicture());
    return picture;
}
const TIndexedPicture& Photo() {
    static const TIndexedPicture picture = Indexed(bench::PhotoLikePicture());
    return picture;
}

// The rate counter multiplies pixels/1e6 by the iteration count and divides by elapsed time, e.g.
// 2,000,000 pixels at 4 iterations per second report 8 MP/s; bytes is the last iteration's output
// size.
void SetCounters(benchmark::State& state, const TIndexedPicture& picture, std::size_t bytes) {
    const double pixels = static_cast<double>(picture.Header.biWidth) * picture.Header.biHeight;
    state.counters["MP/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The stream is reserved once and emptied with SetSize(0) each iteration, so its buffer is reused
// and allocation stays out of the timing.
void RunOurs(benchmark::State& state, const TIndexedPicture& picture) {
    platform::TMemoryStream out;
    out.Reserve(picture.StoredRows.size());
    for (auto _ : state) {
        out.SetSize(0);
        gif::LzwEncodeBits(out, picture.Header, false, picture.StoredRows.data(), {});
        benchmark::DoNotOptimize(out.Memory());
    }
    SetCounters(state, picture, out.ByteSize());
}

// giflib's output callback: UserData is the vector handed to EGifOpen, and returning length tells
// giflib every byte was taken.
int WriteToVector(GifFileType* file, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(file->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A whole GIF file through giflib; its fixed part (headers, colour table) is
// small beside the image data.
void RunGiflib(benchmark::State& state, const TIndexedPicture& picture) {
    std::vector<std::uint8_t> out;
    // The extra 4096 bytes leave room for the file's headers and colour table.
    out.reserve(picture.StoredRows.size() + 4096);
    std::vector<GifColorType> colours(256);
    // GifColorType is three bytes of red, green and blue, so this copy fills all 256 colours
    // straight from the flattened palette.
    std::memcpy(colours.data(), picture.Palette.data(), 256 * 3);
    std::vector<std::uint8_t> line(picture.TopDown.size());
    const int width = picture.Header.biWidth;
    const int height = picture.Header.biHeight;
    for (auto _ : state) {
        out.clear();
        std::memcpy(line.data(), picture.TopDown.data(),
                    line.size()); // EGifPutLine may mask its input
        int error = 0;
        // A fresh file and colour map are made in every iteration, so giflib's setup is timed
        // together with its LZW work.
        GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        if (gif == nullptr || map == nullptr ||
            EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_OK ||
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK) {
            state.SkipWithError("giflib setup failed");
            // Stops the benchmark loop; nothing was written for this iteration.
            break;
        }
        for (int y = 0; y < height; ++y) {
            if (EGifPutLine(gif,
                            line.data() +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                            width) != GIF_OK) {
                state.SkipWithError("EGifPutLine failed");
                // Leaves only the row loop, so the file is still closed and the map still freed
                // below.
                break;
            }
        }
        // Closing writes out the pending codes and the trailer, then releases the GifFileType.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        benchmark::DoNotOptimize(out.data());
    }
    // The byte count covers the whole GIF file, so it is slightly larger than the bare LZW data
    // our encoder reports.
    SetCounters(state, picture, out.size());
}

void BM_LzwOurs_Chart(benchmark::State& state) {
    RunOurs(state, Chart());
}
void BM_LzwGiflib_Chart(benchmark::State& state) {
    RunGiflib(state, Chart());
}
void BM_LzwOurs_Photo(benchmark::State& state) {
    RunOurs(state, Photo());
}
void BM_LzwGiflib_Photo(benchmark::State& state) {
    RunGiflib(state, Photo());
}

BENCHMARK(BM_LzwOurs_Chart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwGiflib_Chart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwOurs_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzwGiflib_Photo)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main; unlike the Qt benchmarks this needs no application object.
BENCHMARK_MAIN();
