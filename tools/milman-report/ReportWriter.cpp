#include "tools/milman-report/ReportWriter.h"

#include "gif/GifImage.h"
#include "platform/Bitmap.h"
#include "platform/Streams.h"
#include "platform/TextEncoding.h"

#include <QStringList>

namespace batch {
namespace {

// A chart picture as the 24-bit bitmap that Save's snapshot makes of it.
std::unique_ptr<platform::TBitmap> PictureBitmap(const QImage& picture) {
    const QImage client = picture.convertToFormat(QImage::Format_RGB32);
    // The sizes are read once: QImage's accessors are out-of-line calls, which
    // per pixel would cost more than the copy itself.
    const int width = client.width();
    const int height = client.height();
    auto bitmap =
        std::make_unique<platform::TBitmap>(width, height, platform::TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(client.constScanLine(y));
        std::uint8_t* target = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = source[x];
            target[3 * x] = static_cast<std::uint8_t>(qBlue(pixel));
            target[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            target[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
    return bitmap;
}

// The three pictures through one GIF image, in Save's order.
void WritePictures(const TReportPictures& pictures, const std::string& general,
                   const std::string& work, const std::string& emotions) {
    gif::TGIFImage image;
    const std::array<const std::string*, 3> paths = {&general, &work, &emotions};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::unique_ptr<platform::TBitmap> bitmap = PictureBitmap(pictures.at(i));
        image.Assign(bitmap.get());
        image.SaveToFile(*paths.at(i));
    }
}

} // namespace

std::string RecordReportText(const profile::TRecordLines& lines) {
    QStringList shown;
    for (const std::string& line : lines) {
        shown << QString::fromStdString(platform::Cp1251ToUtf8(line));
    }
    return report::ReportText(shown);
}

void WriteRecordReport(const report::TReportPaths& paths, const TRecordReport& report) {
    platform::WriteFileAtomically(paths.Text, [&report](platform::TStream& stream) {
        stream.WriteBuffer(report.Text.data(), report.Text.size());
    });
    WritePictures(report.Pictures, paths.General, paths.Work, paths.Emotions);
}

void WriteGroupPictures(const std::string& folder, const TReportPictures& pictures) {
    const report::TReportPaths paths = report::ReportPaths(folder, "group");
    WritePictures(pictures, paths.General, paths.Work, paths.Emotions);
}

} // namespace batch
