/*
 * Turns the text panel's lines and the three chart images into report files added to a
 * platform::TAtomicFileSet. ReportText converts each line to Windows-1251 and ends it with CR LF.
 * SnapshotChart converts a chart image to RGB32, and Rows() exposes its pixels to the GIF encoder
 * in place. AddReport first creates the text file's folder, then adds the text and the three GIF
 * pictures, and WriteReport commits the set.
 */
#include "report/Save.h"

#include "gif/GifImage.h"
#include "platform/AtomicFileSet.h"
#include "platform/TextEncoding.h"
#include "report/OutputFolder.h"

#include <QImage>

namespace report {

std::string ReportText(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines) {
        text += platform::Utf8ToCp1251(line.toStdString());
        text += "\r\n";
    }
    return text;
}

gif::TPixelRows TChartSnapshot::Rows() const {
    // On a little-endian machine an RGB32 pixel 0xffRRGGBB lies in memory as blue, green, red,
    // 0xff, which is what BlueGreenRed and the 4-byte step describe.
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

TChartSnapshot SnapshotChart(const QImage& client) {
    return {client.convertToFormat(QImage::Format_RGB32)};
}

void AddChartPictures(platform::TAtomicFileSet& files, const TReportPaths& paths,
                      const QImage& general, const QImage& work, const QImage& emotions) {
    // One GIF image serves the three pictures in turn.
    gif::TGIFImage image;
    const std::pair<const QImage*, const std::string*> pictures[] = {
        {&general, &paths.General},
        {&work, &paths.Work},
        {&emotions, &paths.Emotions},
    };
    for (const auto& [picture, path] : pictures) {
        const TChartSnapshot snapshot = SnapshotChart(*picture);
        image.AssignRows(snapshot.Rows());
        files.Add(*path, [&image](platform::TStream& stream) { image.SaveToStream(stream); });
    }
}

void AddReport(platform::TAtomicFileSet& files, const TReportPaths& paths,
               const TReportContent& content) {
    MakeFolderOf(paths.Text);

    files.Add(paths.Text, [&content](platform::TStream& stream) {
        stream.WriteBuffer(content.Text.data(), content.Text.size());
    });
    AddChartPictures(files, paths, content.General, content.Work, content.Emotions);
}

void WriteReport(const TReportPaths& paths, const TReportContent& content) {
    platform::TAtomicFileSet files;
    AddReport(files, paths, content);
    files.Commit();
}

} // namespace report
