#include "tools/milman-report/Batch.h"

#include "platform/Streams.h"
#include "platform/TextEncoding.h"
#include "profile/Record.h"
#include "report/Save.h"
#include "tools/milman-report/ChartPictures.h"
#include "tools/milman-report/Inputs.h"
#include "tools/milman-report/ReportWriter.h"
#include "tools/milman-report/Scores.h"
#include "tools/milman-report/WorkPool.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace batch {
namespace {

using TClock = std::chrono::steady_clock;

// A record read and made ready for drawing and writing.
struct TPrepared {
    std::string Error; // set when the record could not be read
    profile::TMotivationalProfile Profile{};
    QString Identification;
    std::string Text;
    std::string Row;
};

// A record's end: reported (Error empty) or left out.
struct TOutcome {
    std::string Error;
    profile::TMotivationalProfile Profile{};
    std::string Row;
};

// A message about `path`, naming it unless the message does already.
std::string AboutFile(const std::string& path, const std::string& message) {
    if (message.find(path) != std::string::npos) {
        return message;
    }
    return path + ": " + message;
}

TPrepared Prepare(const TInputRecord& input) {
    TPrepared prepared;
    try {
        const profile::TLoadedRecord record = profile::LoadRecordFile(input.Path);
        prepared.Profile = record.Profile;
        prepared.Identification =
            QString::fromStdString(platform::Cp1251ToUtf8(record.Lines.at(1)));
        prepared.Text = RecordReportText(record.Lines);
        prepared.Row = ScoresRow(input.Path, record.Lines, record.Profile);
    } catch (const std::exception& e) {
        prepared.Error = AboutFile(input.Path, e.what());
    }
    return prepared;
}

report::TReportPaths RecordPaths(const std::string& outputFolder, const std::string& stem) {
    const std::size_t slash = stem.rfind('/');
    if (slash == std::string::npos) {
        return report::ReportPaths(outputFolder, stem);
    }
    return report::ReportPaths(outputFolder + stem.substr(0, slash + 1), stem.substr(slash + 1));
}

TOutcome Write(const std::string& outputFolder, const TInputRecord& input, TPrepared prepared,
               TReportPictures pictures) {
    TOutcome outcome;
    try {
        const report::TReportPaths paths = RecordPaths(outputFolder, input.OutputStem);
        const fs::path folder = fs::path(paths.Text).parent_path();
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            throw platform::EStreamError("Cannot create folder " + folder.string() + ": " +
                                         error.message());
        }
        WriteRecordReport(paths, TRecordReport{std::move(prepared.Text), std::move(pictures)});
        outcome.Profile = prepared.Profile;
        outcome.Row = std::move(prepared.Row);
    } catch (const std::exception& e) {
        outcome.Error = AboutFile(input.Path, e.what());
    }
    return outcome;
}

template <class T> std::future<T> ReadyFuture(T value) {
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future();
}

// The self-updating line "done/total records, rate, time left", and the
// messages printed around it.
class TConsole {
public:
    TConsole(std::FILE* out, bool progress, std::size_t total)
        : out_(out), progress_(progress), total_(total), start_(TClock::now()) {}

    void Message(const std::string& line) {
        ClearProgress();
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
        shown_ = false;
    }

    void Progress(std::size_t done, bool force = false) {
        if (!progress_) {
            return;
        }
        const TClock::time_point now = TClock::now();
        if (!force && shown_ && now - lastShown_ < std::chrono::milliseconds(100)) {
            return;
        }
        lastShown_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
        std::string left = "--:--";
        if (rate > 0.0) {
            const auto remaining = static_cast<long>(static_cast<double>(total_ - done) / rate);
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%ld:%02ld", remaining / 60, remaining % 60);
            left = buffer;
        }
        ClearProgress();
        std::fprintf(out_, "%zu/%zu records, %.1f records/s, %s left", done, total_, rate,
                     left.c_str());
        std::fflush(out_);
        shown_ = true;
    }

    void Finish(std::size_t done) {
        if (progress_) {
            Progress(done, true);
            std::fprintf(out_, "\n");
            std::fflush(out_);
            shown_ = false;
        }
    }

private:
    void ClearProgress() {
        if (shown_) {
            std::fprintf(out_, "\r\033[K");
        }
    }

    std::FILE* out_;
    bool progress_;
    std::size_t total_;
    TClock::time_point start_;
    TClock::time_point lastShown_{};
    bool shown_ = false;
};

// scores.csv while the run goes on: rows go to an unnamed temporary file, so
// memory does not grow with the number of records; the table is written into
// the output folder in one piece at the end.
class TScoresTable {
public:
    TScoresTable() : rows_(std::tmpfile(), &std::fclose) {
        if (!rows_) {
            throw platform::EStreamError(std::string("Cannot create a temporary file: ") +
                                         std::strerror(errno));
        }
        Append(std::string(kUtf8Bom) + ScoresHeader());
    }

    void Append(const std::string& row) {
        if (std::fwrite(row.data(), 1, row.size(), rows_.get()) != row.size()) {
            throw platform::EStreamError(std::string("Cannot write a temporary file: ") +
                                         std::strerror(errno));
        }
    }

    void WriteTo(const std::string& path) {
        if (std::fflush(rows_.get()) != 0 || std::fseek(rows_.get(), 0, SEEK_SET) != 0) {
            throw platform::EStreamError("Cannot write " + path + ": " + std::strerror(errno));
        }
        platform::WriteFileAtomically(path, [this, &path](platform::TStream& stream) {
            char buffer[1 << 16];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, rows_.get())) > 0) {
                stream.WriteBuffer(buffer, n);
            }
            if (std::ferror(rows_.get())) {
                throw platform::EStreamError("Cannot write " + path + ": " + std::strerror(errno));
            }
        });
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> rows_;
};

} // namespace

void PrepareOutputFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw EOutputFolderError("Cannot use output folder " + folder + ": " + error.message());
    }
    // Creating a file is the one test of writability that holds for every user.
    std::string probe = (fs::path(folder) / ".milman-report-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        throw EOutputFolderError("Cannot write into output folder " + folder + ": " +
                                 std::strerror(errno));
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

int RunBatch(const TBatchSettings& settings, std::FILE* messages) {
    PrepareOutputFolder(settings.OutputFolder);
    const std::string outputFolder = (fs::path(settings.OutputFolder) / "").string();

    const TInputList inputs = EnumerateInputs(settings.Inputs);
    const std::vector<TInputRecord>& records = inputs.Records;
    TConsole console(messages, settings.Progress, records.size());
    for (const std::string& refused : inputs.Refused) {
        console.Message(refused);
    }
    std::size_t leftOut = inputs.Refused.size();

    TChartPictures pictures;
    TScoresTable scores;
    TScoreStatistics statistics;

    // Records are read and written by the pool; the charts are drawn here, on
    // the GUI thread, in input order. At most `window` records are on their way
    // in each stage, so memory does not grow with the number of records.
    const int jobs = std::max(1, settings.Jobs);
    const std::size_t window = 2 * static_cast<std::size_t>(jobs) + 2;
    std::size_t done = 0;
    {
        TWorkPool pool(jobs - 1);
        std::deque<std::future<TPrepared>> reading;
        std::deque<std::future<TOutcome>> writing;
        std::size_t nextRead = 0;

        const auto finishFront = [&] {
            const TOutcome outcome = pool.Await(writing.front());
            writing.pop_front();
            if (outcome.Error.empty()) {
                scores.Append(outcome.Row);
                statistics.Add(outcome.Profile);
            } else {
                console.Message(outcome.Error);
                ++leftOut;
            }
            console.Progress(++done);
        };

        for (std::size_t r = 0; r < records.size(); ++r) {
            for (; nextRead < records.size() && nextRead < r + window; ++nextRead) {
                const TInputRecord* input = &records[nextRead];
                reading.push_back(pool.Submit([input] { return Prepare(*input); }));
            }
            TPrepared prepared = pool.Await(reading.front());
            reading.pop_front();
            if (!prepared.Error.empty()) {
                writing.push_back(ReadyFuture(TOutcome{std::move(prepared.Error), {}, {}}));
            } else {
                TReportPictures drawn = pictures.Draw(prepared.Profile, prepared.Identification);
                const TInputRecord* input = &records[r];
                writing.push_back(pool.Submit([&outputFolder, input, prepared = std::move(prepared),
                                               drawn = std::move(drawn)]() mutable {
                    return Write(outputFolder, *input, std::move(prepared), std::move(drawn));
                }));
            }
            while (!writing.empty() &&
                   (writing.size() > window || writing.front().wait_for(std::chrono::seconds(0)) ==
                                                   std::future_status::ready)) {
                finishFront();
            }
        }
        while (!writing.empty()) {
            finishFront();
        }
    }
    console.Finish(done);

    try {
        scores.WriteTo(outputFolder + "scores.csv");
        const std::string summary = statistics.SummaryCsv();
        platform::WriteFileAtomically(outputFolder + "summary.csv",
                                      [&summary](platform::TStream& stream) {
                                          stream.WriteBuffer(summary.data(), summary.size());
                                      });
        if (statistics.Count() > 0) {
            WriteGroupPictures(outputFolder, pictures.DrawMeans(statistics.Means(),
                                                                GroupFootLine(statistics.Count())));
        }
    } catch (const std::exception& e) {
        console.Message(std::string("milman-report: ") + e.what());
        return 1;
    }

    if (records.empty() && inputs.Refused.empty()) {
        console.Message("milman-report: no results records (*.Result) found");
        return 1;
    }
    return leftOut == 0 && statistics.Count() > 0 ? 0 : 1;
}

} // namespace batch
