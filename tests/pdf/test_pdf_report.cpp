// The report page as a PDF file, checked with poppler-utils: one A4 page,
// fonts embedded, no raster image, the text searchable, and the charts' lines
// and bars where the page puts them.
#include "analysis/ProfileFigures.h"
#include "analysis/Standing.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"
#include "record/Record.h"
#include "report/PageParts.h"
#include "report/ReportPage.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::RunShell;

bool HavePoppler() {
    return RunShell(
               "for p in pdfinfo pdffonts pdfimages pdftotext pdftoppm; do command -v $p; done "
               "| wc -l")
               .Out == "5\n";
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

// Whether `text` (pdftotext -layout) holds `cells` as one row: the cells in
// order, separated by white space only, each cell's own spaces as any.
bool HasRow(const QString& text, const QStringList& cells) {
    QStringList parts;
    for (const QString& cell : cells) {
        parts.append(QRegularExpression::escape(cell.simplified())
                         .replace(QStringLiteral("\\ "), QStringLiteral("\\s+")));
    }
    const QRegularExpression pattern(
        QStringLiteral("(^|\\s)") + parts.join(QStringLiteral("\\s+")) + QStringLiteral("(\\s|$)"));
    return text.contains(pattern);
}

std::string PdfInfo(const std::string& path) {
    return RunShell("pdfinfo " + testsupport::ShellQuote(path)).Out;
}

bool IsOnePage(const std::string& info) {
    return QString::fromStdString(info).contains(
        QRegularExpression(QStringLiteral("Pages:\\s+1\n")));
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
    const std::string info = RunShell("pdfinfo '" + path_ + "'").Out;
    const QString infoText = QString::fromStdString(info);
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n")))) << info;
    EXPECT_TRUE(
        infoText.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))))
        << info;

    // pdffonts: two header lines, then one row per font with "emb" in column 5.
    const std::string fonts =
        RunShell("pdffonts '" + path_ + "' | tail -n +3 | awk '{print $(NF-4)}'").Out;
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.find("no"), std::string::npos) << RunShell("pdffonts '" + path_ + "'").Out;

    EXPECT_EQ(RunShell("pdfimages -list '" + path_ + "' | tail -n +3 | wc -l").Out, "0\n");
}

TEST_F(PdfReport, TextIsSearchable) {
    const QString text = QString::fromUtf8(RunShell("pdftotext -layout '" + path_ + "' -").Out);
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
        EXPECT_TRUE(HasRow(text, row)) << row.join(u' ').toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Э-А: 10")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ф-С: 8")));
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
    RunShell("pdftoppm -r 100 -png -singlefile '" + path_ + "' '" + png.string() + "'");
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

// A word of the page and its box in points, as pdftotext -bbox gives it.
struct TWord {
    QRectF Box;
    QString Text;
};

// The words of the page, top to bottom and, within a line, left to right.
std::vector<TWord> PdfWords(const std::string& path) {
    const QString xml = QString::fromStdString(
        RunShell("pdftotext -bbox " + testsupport::ShellQuote(path) + " - 2>/dev/null").Out);
    static const QRegularExpression kWord(
        QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
                       "yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    std::vector<TWord> words;
    for (const QRegularExpressionMatch& m : kWord.globalMatch(xml)) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({QRectF(topLeft, bottomRight), m.captured(5)});
    }
    // Lines: a word belongs to the line of the word above it when its middle
    // lies within that line's first word.
    std::sort(words.begin(), words.end(), [](const TWord& l, const TWord& r) {
        return l.Box.center().y() < r.Box.center().y();
    });
    auto lineStart = words.begin();
    for (auto at = words.begin(); at != words.end(); ++at) {
        if (at->Box.center().y() > lineStart->Box.bottom()) {
            std::sort(lineStart, at,
                      [](const TWord& l, const TWord& r) { return l.Box.left() < r.Box.left(); });
            lineStart = at;
        }
    }
    std::sort(lineStart, words.end(),
              [](const TWord& l, const TWord& r) { return l.Box.left() < r.Box.left(); });
    return words;
}

// The words lying in the band [top, bottom] of the page, run together
// without spaces: a word wrapped onto the next line reads whole again.
QString TextBetween(const std::vector<TWord>& words, double top, double bottom) {
    QString text;
    for (const TWord& word : words) {
        if (word.Box.top() >= top && word.Box.bottom() <= bottom) {
            text += word.Text;
        }
    }
    return text;
}

// Every word on the page, and no two words drawn over each other.
void ExpectWordsApartAndOnThePage(const std::vector<TWord>& words, const std::string& label) {
    ASSERT_FALSE(words.empty()) << label;
    const QRectF sheet(0, 0, report::kPageWidth, report::kPageHeight);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_TRUE(sheet.contains(words[i].Box)) << label << ": " << words[i].Text.toStdString();
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            // Boxes that only touch (within rounding) are apart.
            const QRectF shared = words[i].Box.intersected(words[j].Box);
            EXPECT_FALSE(shared.width() > 0.05 && shared.height() > 0.05)
                << label << ": '" << words[i].Text.toStdString() << "' and '"
                << words[j].Text.toStdString() << "' overlap";
        }
    }
}

std::vector<TWord> WordsOfPage(const report::TReportPage& page) {
    const testsupport::TTempFolder folder;
    const std::string path = (folder.Path() / "page.pdf").string();
    report::WritePdfReport(path, page);
    return PdfWords(path);
}

report::TReportPage PageWithLine(std::size_t index, const std::string& utf8) {
    report::TReportPage page = SamplePage();
    page.Lines.at(index) = platform::Utf8ToCp1251(utf8);
    return page;
}

QString WithoutSpaces(QString text) {
    return text.remove(u' ');
}

class PdfReportPages : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HavePoppler()) {
            GTEST_SKIP() << "poppler-utils are not installed";
        }
    }
};

class PdfReportLongText : public PdfReportPages {};

// The heading above the charts shows the code and the test date whole,
// whatever the length of the name or of the code.
TEST_F(PdfReportLongText, HeadingKeepsTheCodeAndTheDate) {
    const std::string name57 = "Константинопольская-Ярославцева Александра-Виктория Петр.";
    const std::string name67 = name57 + " Иоанновна";
    struct TCase {
        std::string Code;
        std::string Name;
    };
    const TCase cases[] = {
        {"11111", name57},
        {"11111", name67},
        {std::string(80, '7'), "Ковылин-Ярский Т.Н."},
        {"1234567890" + std::string(290, '5'), name67},
        {"11111", std::string(2000, 'x')},
    };
    const double chartsTop = report::ChartPlacesOnPage().General.top();
    for (const TCase& c : cases) {
        const std::string label = std::to_string(c.Code.size()) + "-digit code, " +
                                  std::to_string(QString::fromStdString(c.Name).size()) +
                                  "-character name";
        const auto words = WordsOfPage(PageWithLine(1, "Код: " + c.Code + "  Имя: " + c.Name +
                                                           "  Дата ПФО: 22.06.2011 10:01:17"));
        const QString heading = TextBetween(words, report::page::kMargin + 20, chartsTop);
        EXPECT_TRUE(heading.contains(QString::fromStdString("Код:" + c.Code))) << label;
        EXPECT_TRUE(heading.contains(QStringLiteral("Дата:2011-06-2210:01:17")))
            << label << ": " << heading.toStdString();
        ExpectWordsApartAndOnThePage(words, label);
    }
}

// A record line wider than the page goes on in the rows below it: the
// page's text holds all of it, and no row reaches past the page.
TEST_F(PdfReportLongText, RecordTextWrapsLongLinesWhole) {
    // Just past what the smallest font fits on a line, and enough rows that
    // the text must also be made smaller to fit above the foot.
    for (const qsizetype length : {240, 20000}) {
        QString line = QStringLiteral("Примечание:");
        for (int i = 0; line.size() < length; ++i) {
            line += QStringLiteral(" слово%1").arg(i);
        }
        const auto words = WordsOfPage(PageWithLine(5, line.toStdString()));
        const QString text = TextBetween(words, report::ChartPlacesOnPage().Emotions.bottom(),
                                         report::page::kFootTop - 2);
        EXPECT_TRUE(text.contains(WithoutSpaces(line))) << length << ": " << text.toStdString();
        // The lines after it are all there too.
        EXPECT_TRUE(text.endsWith(QStringLiteral("10488"))) << length << ": " << text.toStdString();
        ExpectWordsApartAndOnThePage(words, std::to_string(length) + "-character line");
    }
}

// The foot names the file on one line below its rule, elided in the middle
// where it is long, its control characters escaped, and leaves the printing
// date readable beside it.
TEST_F(PdfReportLongText, FootKeepsTheDateAndStaysOnItsLine) {
    QString deep = QStringLiteral("/home/psychologist");
    for (int i = 0; i < 12; ++i) {
        deep += QStringLiteral("/обследование-%1").arg(i);
    }
    struct TCase {
        QString FileName;
        QStringList Shown; // in the foot, spaces left out
    };
    const TCase cases[] = {
        {deep + QStringLiteral("/11111.Milman.Result"),
         {QStringLiteral("Файл:/home/psychologist/"), QStringLiteral("/11111.Milman.Result")}},
        {QStringLiteral("/data/new\nline\tand\x01/11111.Milman.Result"),
         {QStringLiteral("Файл:/data/new\\nline\\tand\\x01/11111.Milman.Result")}},
    };
    for (const TCase& c : cases) {
        report::TReportPage page = SamplePage();
        page.FileName = c.FileName;
        const auto words = WordsOfPage(page);
        const std::string label = c.FileName.toStdString();
        const QString foot = TextBetween(words, report::page::kFootTop - 2, report::kPageHeight);
        EXPECT_TRUE(foot.endsWith(QStringLiteral("Напечатано:14.03.202609:26")))
            << label << ": " << foot.toStdString();
        for (const QString& shown : c.Shown) {
            EXPECT_TRUE(foot.contains(shown)) << label << ": " << foot.toStdString();
        }
        // Nothing of the foot above its rule.
        EXPECT_FALSE(
            TextBetween(words, report::page::kFootTop - 20, report::page::kFootTop).contains(u'/'))
            << label;
        ExpectWordsApartAndOnThePage(words, label);
    }
}

// The page written to a file and read back: its text as laid out, its words
// with their boxes, and what pdfinfo says of it.
struct TReadBack {
    QString Text;
    std::vector<TWord> Words;
    std::string Info;
};

TReadBack ReadBack(const report::TReportPage& page) {
    const testsupport::TTempFolder folder;
    const std::string path = (folder.Path() / "page.pdf").string();
    report::WritePdfReport(path, page);
    return {QString::fromUtf8(
                RunShell("pdftotext -layout " + testsupport::ShellQuote(path) + " -").Out),
            PdfWords(path), PdfInfo(path)};
}

// What every page must keep however full it is: one sheet, no word over
// another or off the page, and the record's text whole above the foot, in a
// font still legible.
void ExpectPageWhole(const TReadBack& page, const std::string& label) {
    EXPECT_TRUE(IsOnePage(page.Info)) << label << ":\n" << page.Info;
    ExpectWordsApartAndOnThePage(page.Words, label);
    const double top = report::ChartPlacesOnPage().Emotions.bottom();
    const QString below = TextBetween(page.Words, top, report::page::kFootTop - 2);
    EXPECT_TRUE(below.contains(QStringLiteral("Результатыответовнавопросы"))) << label;
    EXPECT_TRUE(below.endsWith(QStringLiteral("10488"))) << label << ": " << below.toStdString();
    const auto last = std::find_if(page.Words.rbegin(), page.Words.rend(), [](const TWord& w) {
        return w.Box.bottom() < report::page::kFootTop - 2;
    });
    ASSERT_NE(last, page.Words.rend()) << label;
    EXPECT_GE(last->Box.height(), 7.0) << label;
}

// Beside the emotions chart, each sphere's d, level, spread, shape and r;
// an r that is undefined (a flat profile) is "—". Without a reference group
// the page shows no standing.
TEST_F(PdfReportPages, ShowsTheFiguresOfBothSpheres) {
    report::TReportPage flat = SamplePage();
    std::fill_n(flat.Profile.begin(), record::kScaleCount, 5); // general life, ideal
    struct TCase {
        std::string Label;
        report::TReportPage Page;
        std::vector<QStringList> Rows; // general life, then work/study
    };
    // By hand: d = √Σgap², level = 7 · mean(gap)²; level + spread + shape = d².
    const TCase cases[] = {
        {"sample",
         SamplePage(),
         {{"d (расстояние идеал–реал)", "8.19", "10.82"},
          {"уровень", "1.29", "7.00"},
          {"разброс", "0.33", "0.19"},
          {"форма", "65.38", "109.81"},
          {"r", "-0.49", "-0.18"}}},
        {"flat ideal",
         flat,
         {{"d (расстояние идеал–реал)", "6.32", "10.82"},
          {"уровень", "20.57", "7.00"},
          {"разброс", "19.43", "0.19"},
          {"форма", "0.00", "109.81"},
          {"r", "—", "-0.18"}}},
    };
    for (const TCase& c : cases) {
        const TReadBack page = ReadBack(c.Page);
        for (const QStringList& row : c.Rows) {
            EXPECT_TRUE(HasRow(page.Text, row))
                << c.Label << ": " << row.join(u' ').toStdString() << "\n"
                << page.Text.toStdString();
        }
        EXPECT_TRUE(page.Text.contains(QStringLiteral("уровень + разброс + форма = d²")));
        for (const char* absent : {"PR", "стен", "локальная группа", "нормы"}) {
            EXPECT_FALSE(page.Text.contains(QString::fromUtf8(absent)))
                << c.Label << ": " << absent;
        }
        ExpectPageWhole(page, c.Label);
    }
}

// The sample page read against a reference group whose members are the
// sample's scores shifted by `offsets[member][part]`.
report::TReportPage PageWithGroup(const std::vector<std::array<int, 5>>& offsets,
                                  const std::string& name) {
    report::TReportPage page = SamplePage();
    std::vector<record::TMotivationalProfile> members;
    for (const auto& shift : offsets) {
        record::TMotivationalProfile member = page.Profile;
        for (std::size_t i = 0; i < member.size(); ++i) {
            member[i] += shift[i / record::kScaleCount];
        }
        members.push_back(member);
    }
    const analysis::TReferenceValues values(members);
    page.Standing = values.StandingOf(page.Profile);
    page.ReferenceName = name;
    page.ReferenceCount = values.Count();
    return page;
}

// The scores table's row of the sample's scale `k` with the PR and sten
// of each part (general ideal, general real, work ideal, work real) beside
// its score.
QStringList StandingRow(std::size_t k, const std::array<QString, 5>& pr,
                        const std::array<QString, 5>& sten) {
    const auto& p = testsupport::kSampleProfile;
    const auto score = [&](std::size_t part) { return p[part * record::kScaleCount + k]; };
    QStringList row = {QString::fromUtf8(record::ScaleLabelsUtf8()[k].data()).trimmed()};
    for (const std::size_t ideal : {0U, 2U}) {
        for (const std::size_t part : {ideal, ideal + 1}) {
            row << QString::number(score(part)) << pr[part] << sten[part];
        }
        row << QString::number(score(ideal + 1) - score(ideal));
    }
    return row;
}

// With a reference group: PR and sten beside each of the 32 scores ("—" where
// undefined), the group's note and what PR and sten are; the page still one
// sheet with nothing drawn over anything.
TEST_F(PdfReportPages, ShowsTheStandingInAReferenceGroup) {
    // Per part (general ideal, general real, work ideal, work real,
    // emotional), four members around the sample's value v:
    //   v−1, v, v+1, v+2  → PR 100 · 1.5 / 4 = 38 (37.5), z = −0.39, sten 5
    //   v−2, v−1, v+1, v+2 → PR 50, z = 0, sten 6
    //   v+1 … v+4          → PR 0, z = −1.94, sten 2
    //   v−3 … v            → PR 88 (87.5), z = 1.16, sten 8
    //   v, v, v, v         → PR 50, sd = 0: sten undefined
    const std::vector<std::array<int, 5>> four = {
        {-1, -2, 1, -3, 0}, {0, -1, 2, -2, 0}, {1, 1, 3, -1, 0}, {2, 2, 4, 0, 0}};
    const std::vector<std::array<int, 5>> fifty(50, std::array<int, 5>{});
    const std::string longName = "Выборка " + std::string(60, 'x') + " " + std::string(240, 'y');
    struct TCase {
        std::string Label;
        report::TReportPage Page;
        std::array<QString, 5> Pr, Sten; // per part, as above
        QString Note;                    // the whole note, or its end when elided
    };
    const TCase cases[] = {
        {"four members",
         PageWithGroup(four, "Группа Б-2025"),
         {"38", "50", "0", "88", "50"},
         {"5", "6", "2", "8", "—"},
         "локальная группа: Группа Б-2025, n = 4 — не нормы, малая группа"},
        {"fifty members",
         PageWithGroup(fifty, "Весь поток"),
         {"50", "50", "50", "50", "50"},
         {"—", "—", "—", "—", "—"},
         "локальная группа: Весь поток, n = 50 — не нормы"},
        {"long name",
         PageWithGroup(four, longName),
         {"38", "50", "0", "88", "50"},
         {"5", "6", "2", "8", "—"},
         ", n = 4 — не нормы, малая группа"},
    };
    for (const TCase& c : cases) {
        const TReadBack page = ReadBack(c.Page);
        for (std::size_t k = 0; k < record::kScaleCount; ++k) {
            const QStringList row = StandingRow(k, c.Pr, c.Sten);
            EXPECT_TRUE(HasRow(page.Text, row))
                << c.Label << ": " << row.join(u' ').toStdString() << "\n"
                << page.Text.toStdString();
        }
        EXPECT_TRUE(HasRow(page.Text, {"Э-А: 10", "Э-С: 4", "Ф-А: 8", "Ф-С: 8"})) << c.Label;
        const QString pr = QStringLiteral("PR ") + c.Pr[4];
        const QString sten = QStringLiteral("стен ") + c.Sten[4];
        EXPECT_TRUE(HasRow(page.Text, {pr, pr, pr, pr})) << c.Label;
        EXPECT_TRUE(HasRow(page.Text, {sten, sten, sten, sten})) << c.Label;

        // The note on one line of its own, whole or with the name elided.
        const QStringList lines = page.Text.split(u'\n');
        const auto note = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.trimmed().startsWith(QStringLiteral("локальная группа: "));
        });
        ASSERT_NE(note, lines.end()) << c.Label;
        EXPECT_TRUE(note->trimmed().endsWith(c.Note)) << c.Label << ": " << note->toStdString();
        EXPECT_EQ(note->contains(QStringLiteral("малая группа")), c.Page.ReferenceCount < 50)
            << c.Label;
        EXPECT_TRUE(page.Text.simplified().contains(
            QStringLiteral("PR — процентильный ранг (середина интервала: ниже + равные/2); "
                           "стен = ⌊2z + 6⌋, от 1 до 10")))
            << c.Label;
        ExpectPageWhole(page, c.Label);
    }
}

} // namespace
