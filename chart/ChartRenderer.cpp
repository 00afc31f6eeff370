#include "chart/ChartRenderer.h"

#include "chart/ChartPaint.h"

#include <QPainter>

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace chart {
namespace {

// Makes the bytes at `to` equal to those at `from`, a block at a time: a
// block is compared first and copied only when it differs, so that a canvas
// that differs from the background in a few lines and a line of text is
// mostly read, not written. Returns how many bytes it went through, whole
// blocks only.
#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t RestoreBlocksAvx2(const uchar* from, uchar* to,
                                                              std::size_t size) {
    constexpr std::size_t kBlock = 128;
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const auto* source = reinterpret_cast<const __m256i*>(from + i);
        auto* target = reinterpret_cast<__m256i*>(to + i);
        const __m256i a0 = _mm256_loadu_si256(source);
        const __m256i a1 = _mm256_loadu_si256(source + 1);
        const __m256i a2 = _mm256_loadu_si256(source + 2);
        const __m256i a3 = _mm256_loadu_si256(source + 3);
        const __m256i same = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(a0, _mm256_loadu_si256(target)),
                             _mm256_cmpeq_epi8(a1, _mm256_loadu_si256(target + 1))),
            _mm256_and_si256(_mm256_cmpeq_epi8(a2, _mm256_loadu_si256(target + 2)),
                             _mm256_cmpeq_epi8(a3, _mm256_loadu_si256(target + 3))));
        if (_mm256_movemask_epi8(same) != -1) {
            _mm256_storeu_si256(target, a0);
            _mm256_storeu_si256(target + 1, a1);
            _mm256_storeu_si256(target + 2, a2);
            _mm256_storeu_si256(target + 3, a3);
        }
    }
    return i;
}
#endif

std::size_t RestoreBlocks(const uchar* from, uchar* to, std::size_t size) {
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        std::uint64_t differs = 0;
        for (std::size_t k = 0; k < kBlock; k += sizeof(std::uint64_t)) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, from + i + k, sizeof a);
            std::memcpy(&b, to + i + k, sizeof b);
            differs |= a ^ b;
        }
        if (differs != 0) {
            std::memcpy(to + i, from + i, kBlock);
        }
    }
    return i;
}

// Makes canvas equal to background again (both of one size and format).
void RestoreBackground(const QImage& background, QImage& canvas) {
    const uchar* from = background.constBits();
    uchar* to = canvas.bits();
    const auto size = static_cast<std::size_t>(background.sizeInBytes());
    std::size_t done = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (avx2) {
        done = RestoreBlocksAvx2(from, to, size);
    }
#endif
    done += RestoreBlocks(from + done, to + done, size - done);
    std::memcpy(to + done, from + done, size - done);
}

} // namespace

TChartRenderer::TBackgroundKey TChartRenderer::KeyOf(const TChartModel& model, QSize size) {
    TBackgroundKey key;
    key.Size = size;
    key.Settings = model.Settings();
    for (QString& line : key.Settings.Foot) {
        line.clear();
    }
    const TChartSeries* source = model.LabelSource();
    key.Series.reserve(static_cast<std::size_t>(model.SeriesCount()));
    for (int i = 0; i < model.SeriesCount(); ++i) {
        const TChartSeries* series = model.SeriesAt(i);
        key.Series.emplace_back(series->Kind(), series->Settings());
        if (series == source) {
            key.LabelSource = i;
        }
    }
    if (source != nullptr) {
        key.Labels.reserve(source->Points().size());
        for (const auto& point : source->Points()) {
            key.Labels.emplace_back(point.X, point.Label);
        }
    }
    return key;
}

QImage TChartRenderer::Render(const TChartModel& model, QSize size) {
    TBackgroundKey key = KeyOf(model, size);
    if (!Key || !(*Key == key)) {
        Key.reset();
        Layout = LayoutChart(model, size);
        Canvas = QImage();
        Background = QImage(size, QImage::Format_RGB32);
        if (Background.isNull()) {
            return Background;
        }
        QPainter painter(&Background);
        PaintBackground(painter, model, Layout);
        painter.end();
        ++BackgroundCount;
        Key = std::move(key);
    } else {
        LayoutFoot(model, Layout);
    }
    // The last chart's picture is drawn on again once no caller holds it;
    // otherwise the chart gets a copy of the background of its own.
    if (!Canvas.isNull() && Canvas.isDetached()) {
        RestoreBackground(Background, Canvas);
    } else {
        Canvas = Background.copy();
    }
    QPainter painter(&Canvas);
    PaintForeground(painter, model, Layout);
    painter.end();
    return Canvas;
}

} // namespace chart
