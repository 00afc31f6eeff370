#include "report/Save.h"

#include "chart/Chart.h"
#include "gif/GifImage.h"
#include "platform/Streams.h"
#include "platform/TextEncoding.h"

#include <QCoreApplication>
#include <QImage>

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

gif::TPixelRows TChartSnapshot::Rows() const {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 pixels are read as blue, green, red");
    const int height = Image.height();
    if (height == 0 || Image.width() == 0) {
        return {}; // an empty picture
    }
    return {Image.constScanLine(height - 1),
            -static_cast<std::ptrdiff_t>(Image.bytesPerLine()),
            Image.width(),
            height,
            4,
            gif::TChannelOrder::BlueGreenRed};
}

TChartSnapshot SnapshotChart(const chart::TChart& chart) {
    return {chart.RenderClient().convertToFormat(QImage::Format_RGB32)};
}

void SaveReport(const std::string& resultsFolder, const std::string& baseName,
                const QStringList& lines, const profile::TProfileCharts& charts) {
    const TReportPaths paths = ReportPaths(resultsFolder, baseName);

    const std::string text = ReportText(lines);
    platform::WriteFileAtomically(paths.Text, [&text](platform::TStream& stream) {
        stream.WriteBuffer(text.data(), text.size());
    });

    // Let the window repaint before the charts are pictured.
    QCoreApplication::processEvents();

    gif::TGIFImage image;
    const std::pair<const chart::TChart*, const std::string*> snapshots[] = {
        {charts.ChartOg, &paths.General},
        {charts.ChartPa, &paths.Work},
        {charts.ChartE, &paths.Emotions},
    };
    for (const auto& [chart, path] : snapshots) {
        const TChartSnapshot snapshot = SnapshotChart(*chart);
        image.AssignRows(snapshot.Rows());
        image.SaveToFile(*path);
    }
}

} // namespace report
