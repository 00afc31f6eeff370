// The report page as a PDF file, checked with poppler-utils: one A4 page,
// fonts embedded, no raster image, the text searchable, and the charts' lines
// and bars where the page puts them.
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"
#include "record/Record.h"
#include "report/ReportPage.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The standard output of a shell command; fails the test when it does not run.
std::string Shell(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, n);
    }
    return out;
}

bool HavePoppler() {
    return Shell("for p in pdfinfo pdffonts pdfimages pdftotext pdftoppm; do command -v $p; done "
                 "| wc -l") == "5\n";
}

report::TReportPage SamplePage() {
    const record::TLoadedRecord record = record::LoadSampleRecord();
    report::TReportPage page;
    page.Lines = record.Lines;
    page.Profile = record.Profile;
    page.FileName = QStringLiteral("Data/11111.Milman.Result");
    page.Printed = QDateTime(QDate(2026, 3, 14), QTime(9, 26));
    return page;
}

class PdfReport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HavePoppler()) {
            GTEST_SKIP() << "poppler-utils are not installed";
        }
        path_ = (folder_.Path() / "page.pdf").string();
        report::WritePdfReport(path_, SamplePage());
    }
    testsupport::TTempFolder folder_;
    std::string path_;
};

TEST_F(PdfReport, IsOneA4PageWithEmbeddedFontsAndNoImages) {
    const std::string info = Shell("pdfinfo '" + path_ + "'");
    const QString infoText = QString::fromStdString(info);
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n")))) << info;
    EXPECT_TRUE(
        infoText.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))))
        << info;

    // pdffonts: two header lines, then one row per font with "emb" in column 5.
    const std::string fonts =
        Shell("pdffonts '" + path_ + "' | tail -n +3 | awk '{print $(NF-4)}'");
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.find("no"), std::string::npos) << Shell("pdffonts '" + path_ + "'");

    EXPECT_EQ(Shell("pdfimages -list '" + path_ + "' | tail -n +3 | wc -l"), "0\n");
}

TEST_F(PdfReport, TextIsSearchable) {
    const QString text = QString::fromUtf8(Shell("pdftotext -layout '" + path_ + "' -"));
    const record::TRecordLines& lines = record::SampleRecord();
    EXPECT_TRUE(text.contains(QStringLiteral("Анкета Мильмана")));
    EXPECT_TRUE(text.simplified().contains(report::IdentificationText(lines).simplified()))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("11111.Milman.Result")));
    EXPECT_TRUE(text.contains(QStringLiteral("14.03.2026")));
    // The scores table: each scale's row with ideal, real and their difference
    // for both spheres.
    const auto& p = testsupport::kSampleProfile;
    for (int k = 0; k < record::kScaleCount; ++k) {
        const auto label = QString::fromUtf8(record::ScaleLabelsUtf8()[k].data()).trimmed();
        const auto at = [&](int i) { return p[static_cast<std::size_t>(i)]; };
        const QStringList row = {label,
                                 QString::number(at(k)),
                                 QString::number(at(7 + k)),
                                 QString::number(at(7 + k) - at(k)),
                                 QString::number(at(14 + k)),
                                 QString::number(at(21 + k)),
                                 QString::number(at(21 + k) - at(14 + k))};
        const QRegularExpression pattern(QStringLiteral("(^|\\s)") +
                                         row.join(QStringLiteral("\\s+")) +
                                         QStringLiteral("(\\s|$)"));
        EXPECT_TRUE(text.contains(pattern)) << row.join(u' ').toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Э-А: 10")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ф-C: 8")));
    // The record's text, verbatim.
    EXPECT_TRUE(text.contains(QString::fromUtf8(platform::Cp1251ToUtf8(lines[8])).trimmed()));
}

bool IsRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool IsBlue(QRgb c) {
    return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
}

QRect PixelRect(const QRectF& points) {
    constexpr double kScale = 100.0 / 72.0;
    return QRectF(points.topLeft() * kScale, points.size() * kScale).toAlignedRect();
}

TEST_F(PdfReport, RendersTheChartsLinesAndBars) {
    const fs::path png = folder_.Path() / "page";
    Shell("pdftoppm -r 100 -png -singlefile '" + path_ + "' '" + png.string() + "'");
    const QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(827, 1170));
    const report::TChartPlaces places = report::ChartPlacesOnPage();

    // The ideal (red) and real (blue) lines in the middle of each profile chart.
    for (const QRectF& place : {places.General, places.Work}) {
        const QRect r = PixelRect(place).adjusted(0, PixelRect(place).height() / 4, 0,
                                                  -PixelRect(place).height() / 4);
        int red = 0;
        int blue = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                red += IsRed(page.pixel(x, y)) ? 1 : 0;
                blue += IsBlue(page.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(red, 150);
        EXPECT_GT(blue, 150);
    }

    // The bars: runs of columns whose longest vertical run of one colour is
    // long, in order blue, red, blue, red, their heights in the scores' ratio.
    const QRect r = PixelRect(places.Emotions);
    struct TBar {
        bool Red;
        int Height;
    };
    std::vector<TBar> bars;
    bool inBar = false;
    for (int x = r.left(); x <= r.right(); ++x) {
        int bestRed = 0;
        int bestBlue = 0;
        int runRed = 0;
        int runBlue = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            runRed = IsRed(page.pixel(x, y)) ? runRed + 1 : 0;
            runBlue = IsBlue(page.pixel(x, y)) ? runBlue + 1 : 0;
            bestRed = std::max(bestRed, runRed);
            bestBlue = std::max(bestBlue, runBlue);
        }
        const int best = std::max(bestRed, bestBlue);
        if (best < 15) {
            inBar = false;
            continue;
        }
        if (!inBar) {
            bars.push_back({bestRed > bestBlue, 0});
            inBar = true;
        }
        bars.back().Height = std::max(bars.back().Height, best);
    }
    ASSERT_EQ(bars.size(), 4U);
    const auto& p = testsupport::kSampleProfile;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i].Red, i % 2 == 1) << "bar " << i;
        // Height per score point, the same for every bar within a few pixels.
        const double expected = static_cast<double>(bars[0].Height) * p[28 + i] / p[28];
        EXPECT_NEAR(bars[i].Height, expected, 3.0) << "bar " << i;
    }
}

TEST(PdfReportWrite, FailsWithTheTargetNamedAndKeepsNothing) {
    testsupport::TTempFolder folder;
    // A folder where the file should be: root cannot replace it either.
    const fs::path target = folder.Path() / "page.pdf";
    fs::create_directory(target);
    try {
        report::WritePdfReport(target.string(), SamplePage());
        FAIL() << "no failure";
    } catch (const platform::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file " + target.string()),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(PdfReportHeading, LineOneOfAnotherShapeIsShownVerbatim) {
    record::TRecordLines lines = record::SampleRecord();
    lines.at(1) = platform::Utf8ToCp1251("Респондент 17, повторно");
    EXPECT_EQ(report::IdentificationText(lines), QStringLiteral("Респондент 17, повторно"));
}

} // namespace

int main(int argc, char** argv) {
    // Test discovery runs this program too, without the test's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
