#include "report/Save.h"

#include "chart/Chart.h"
#include "gif/GifImage.h"
#include "platform/Bitmap.h"
#include "platform/Streams.h"
#include "platform/TextEncoding.h"

#include <filesystem>
#include <system_error>

namespace report {

TReportPaths ReportPaths(const std::string& resultsFolder, const std::string& baseName) {
    const std::string stem = resultsFolder + baseName;
    return {stem + ".An.rtf", stem + ".Ож.gif", stem + ".Pa.gif", stem + ".ЭП.gif"};
}

std::string ReportText(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines) {
        text += platform::Utf8ToCp1251(line.toStdString());
        text += "\r\n";
    }
    return text;
}

TReportContent TakeReport(const QStringList& lines, const profile::TProfileCharts& charts) {
    return {ReportText(lines), charts.ChartOg->RenderClient(), charts.ChartPa->RenderClient(),
            charts.ChartE->RenderClient()};
}

std::unique_ptr<platform::TBitmap> SnapshotChart(const QImage& image) {
    const QImage client = image.convertToFormat(QImage::Format_RGB32);
    auto bitmap = std::make_unique<platform::TBitmap>(client.width(), client.height(),
                                                      platform::TPixelFormat::pf24bit);
    for (int y = 0; y < client.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(client.constScanLine(y));
        std::uint8_t* target = bitmap->ScanLine(y);
        for (int x = 0; x < client.width(); ++x) {
            const QRgb pixel = source[x];
            target[3 * x] = static_cast<std::uint8_t>(qBlue(pixel));
            target[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            target[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
    return bitmap;
}

void AddChartPictures(platform::TAtomicFileSet& files, const TReportPaths& paths,
                      const QImage& general, const QImage& work, const QImage& emotions) {
    gif::TGIFImage image;
    const std::pair<const QImage*, const std::string*> pictures[] = {
        {&general, &paths.General},
        {&work, &paths.Work},
        {&emotions, &paths.Emotions},
    };
    for (const auto& [picture, path] : pictures) {
        const std::unique_ptr<platform::TBitmap> bitmap = SnapshotChart(*picture);
        image.Assign(bitmap.get());
        files.Add(*path, [&image](platform::TStream& stream) { image.SaveToStream(stream); });
    }
}

void WriteChartPictures(const TReportPaths& paths, const QImage& general, const QImage& work,
                        const QImage& emotions) {
    platform::TAtomicFileSet files;
    AddChartPictures(files, paths, general, work, emotions);
    files.Commit();
}

void WriteReport(const TReportPaths& paths, const TReportContent& content) {
    // A missing results folder is made here; one that cannot be made shows as
    // the text file's creation failure, with the system's reason.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(paths.Text).parent_path(), ignored);

    platform::TAtomicFileSet files;
    files.Add(paths.Text, [&content](platform::TStream& stream) {
        stream.WriteBuffer(content.Text.data(), content.Text.size());
    });
    AddChartPictures(files, paths, content.General, content.Work, content.Emotions);
    files.Commit();
}

void SaveReport(const std::string& resultsFolder, const std::string& baseName,
                const QStringList& lines, const profile::TProfileCharts& charts) {
    WriteReport(ReportPaths(resultsFolder, baseName), TakeReport(lines, charts));
}

} // namespace report
