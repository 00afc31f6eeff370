// One record's way through the batch tool, without the file system: split and
// parse the record's bytes, draw the three charts into images (each chart's
// background drawn once and reused, as in a run of many records), and encode
// the three GIF files into memory. Each stage is measured alone too.
//
// Needs the Qt font database: runs with the "offscreen" platform, no display.
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartRenderer.h"
#include "gif/GifImage.h"
#include "platform/Bitmap.h"
#include "platform/Streams.h"
#include "platform/TextEncoding.h"
#include "profile/ProfileModels.h"
#include "record/Record.h"
#include "report/Save.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

const std::string& SampleBytes() {
    static const std::string bytes = record::JoinRecordText(record::SampleRecord());
    return bytes;
}

// The three chart models and a renderer for each.
struct TDrawer {
    TDrawer() : Models(profile::ConfigureProfileModels(Og, Pa, E)) {}

    std::array<QImage, 3> Draw(const record::TLoadedRecord& record) {
        const QString foot = QString::fromStdString(platform::Cp1251ToUtf8(record.Lines.at(1)));
        profile::PlotProfile(Models, record.Profile, foot);
        return {Renderers[0].Render(Og, chart::ChartClientSize(profile::PlaceOg.size())),
                Renderers[1].Render(Pa, chart::ChartClientSize(profile::PlacePa.size())),
                Renderers[2].Render(E, chart::ChartClientSize(profile::PlaceE.size()))};
    }

    chart::TChartModel Og;
    chart::TChartModel Pa;
    chart::TChartModel E;
    profile::TProfileModels Models;
    std::array<chart::TChartRenderer, 3> Renderers;
};

record::TLoadedRecord Parse() {
    record::TLoadedRecord record;
    record.Lines = record::SplitRecordText(SampleBytes(), "sample");
    record.Profile = record::ParseProfile(record.Lines);
    return record;
}

std::size_t Encode(const std::array<QImage, 3>& pictures) {
    gif::TGIFImage image;
    std::size_t bytes = 0;
    for (const QImage& picture : pictures) {
        const report::TChartSnapshot snapshot = report::SnapshotChart(picture);
        image.AssignRows(snapshot.Rows());
        platform::TMemoryStream stream;
        image.SaveToStream(stream);
        bytes += stream.ByteSize();
    }
    return bytes;
}

void BM_Parse(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Parse());
    }
}
BENCHMARK(BM_Parse);

void BM_DrawThreeCharts(benchmark::State& state) {
    TDrawer drawer;
    const record::TLoadedRecord record = Parse();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawer.Draw(record));
    }
}
BENCHMARK(BM_DrawThreeCharts)->Unit(benchmark::kMillisecond);

void BM_EncodeThreeGifs(benchmark::State& state) {
    TDrawer drawer;
    const std::array<QImage, 3> pictures = drawer.Draw(Parse());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Encode(pictures));
    }
}
BENCHMARK(BM_EncodeThreeGifs)->Unit(benchmark::kMillisecond);

void BM_RecordPath(benchmark::State& state) {
    TDrawer drawer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Encode(drawer.Draw(Parse())));
    }
}
BENCHMARK(BM_RecordPath)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
