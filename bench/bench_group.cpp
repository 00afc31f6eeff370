// The group window with many records: reading a folder of 10, 10,000 and
// 100,000 records into the window (the time each record adds), sorting and
// filtering 10,000 rows, the memory 10,000 and 100,000 records take, and the
// longest the event loop waits between two ticks while they are read.
#include "app/Application.h"
#include "group/GroupLoader.h"
#include "group/GroupModel.h"
#include "group/GroupWindow.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// A folder of `count` generated records, written once per run.
const fs::path& GroupFolder(int count) {
    static testsupport::TTempFolder temporary;
    static std::map<int, fs::path> folders;
    auto [it, added] = folders.emplace(count, temporary.Path() / std::to_string(count));
    if (added) {
        std::mt19937 random(static_cast<unsigned>(count));
        for (int i = 0; i < count; ++i) {
            const std::string code = std::to_string(100000 + i);
            testsupport::WriteAll(it->second / std::to_string(i % 20) / (code + ".Result"),
                                  testsupport::RecordText(std::string("Код: ")
                                                              .append(code)
                                                              .append("  Имя: Респондент ")
                                                              .append(code)
                                                              .append("  Дата ПФО: 01.02.2024"),
                                                          testsupport::RandomProfile(random)));
        }
    }
    return it->second;
}

void ReadInto(group::TGroupWindow& window, const fs::path& folder) {
    window.OpenFolder(folder.string());
    while (window.Loading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    window.UpdateSummaryNow();
}

// Microseconds per record.
void PerRecord(benchmark::State& state) {
    state.counters["per_record_us"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole reading as the user waits for it, figures and charts included.
void BM_ReadFolder(benchmark::State& state) {
    const fs::path& folder = GroupFolder(static_cast<int>(state.range(0)));
    group::TGroupWindow window([](const std::string&) {});
    for (auto _ : state) {
        ReadInto(window, folder);
    }
    PerRecord(state);
}
BENCHMARK(BM_ReadFolder)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reading thread's share alone: the folder walk, the reads and parses.
void BM_ReadRecordsOnly(benchmark::State& state) {
    const fs::path& folder = GroupFolder(static_cast<int>(state.range(0)));
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        std::size_t read = 0;
        study::ReadRecordFolder(
            folder.string(), cancel, group::TGroupLoader::kBatchInterval,
            [&read](group::TLoadBatch&& batch) { read += batch.Records.size(); });
        benchmark::DoNotOptimize(read);
    }
    PerRecord(state);
}
BENCHMARK(BM_ReadRecordsOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

// The figures and charts of 10,000 rows shown, as after each change of them.
void BM_Figures10000(benchmark::State& state) {
    group::TGroupWindow window([](const std::string&) {});
    ReadInto(window, GroupFolder(10000));
    for (auto _ : state) {
        window.UpdateSummaryNow();
    }
}
BENCHMARK(BM_Figures10000)->Unit(benchmark::kMillisecond);

std::vector<analysis::TRespondent> Records(int count) {
    std::mt19937 random(5);
    std::vector<analysis::TRespondent> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        analysis::TRespondent& r = records[static_cast<std::size_t>(i)];
        r.Id.Code = std::to_string(100000 + i);
        r.Id.Name = "Респондент " + std::to_string(i);
        r.Id.Tested = "2024-02-01 10:00:00";
        r.File = "/data/group/" + std::to_string(i % 20) + "/" + r.Id.Code + ".Result";
        r.Profile = testsupport::RandomProfile(random);
    }
    return records;
}

void BM_Sort10000ByScore(benchmark::State& state) {
    group::TGroupTableModel model;
    group::TGroupFilterModel filter(&model);
    model.Reset("/data/group");
    model.Append(Records(10000));
    bool descending = false;
    for (auto _ : state) {
        filter.sort(group::gcFirstScore + 9, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}
BENCHMARK(BM_Sort10000ByScore)->Unit(benchmark::kMillisecond);

void BM_Filter10000(benchmark::State& state) {
    group::TGroupTableModel model;
    group::TGroupFilterModel filter(&model);
    model.Reset("/data/group");
    model.Append(Records(10000));
    filter.sort(group::gcFirstScore, Qt::AscendingOrder);
    const QString texts[] = {QStringLiteral("1012"), QStringLiteral("респондент 9")};
    std::size_t i = 0;
    for (auto _ : state) {
        filter.SetText(texts[i++ % 2]);
    }
}
BENCHMARK(BM_Filter10000)->Unit(benchmark::kMillisecond);

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Memory the window holds for the records read (in all, and per record),
// and the longest wait of the event loop while it reads them: a 1 ms timer
// ticks all the while.
void BM_ReadMemoryAndLatency(benchmark::State& state) {
    const fs::path& folder = GroupFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        group::TGroupWindow window([](const std::string&) {});
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        ReadInto(window, folder);
        const double megabytes = ResidentMegabytes() - before;
        state.counters["memory_MB"] = megabytes;
        state.counters["per_record_KB"] = megabytes * 1024.0 / static_cast<double>(state.range(0));
        state.counters["longest_gap_ms"] = static_cast<double>(longest);
    }
}
BENCHMARK(BM_ReadMemoryAndLatency)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    app::TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
