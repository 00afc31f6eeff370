#include "report/ReportPage.h"

#include "analysis/ProfileFigures.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "platform/AtomicFileSet.h"
#include "platform/TextEncoding.h"
#include "profile/ProfileModels.h"
#include "record/Identification.h"
#include "record/ScoreNames.h"
#include "report/PageParts.h"
#include "study/ReferenceGroup.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>

namespace report {

QPageLayout A4PageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

namespace {

using profile::NameText;
using record::TProfilePart;
using namespace page;

const QString kTitle = QStringLiteral("Анкета Мильмана: мотивационный профиль");

double ChartHeight(QRect placeInWindow, double width) {
    const QSize client = chart::ChartClientSize(placeInWindow.size());
    return width * client.height() / client.width();
}

const QString kUndefined = QStringLiteral("—");
constexpr double kRow = 12;
constexpr double kBodyFont = 9;
constexpr double kSmallFont = 8;

// A figure rounded for reading: two decimals, and no sign on a zero.
QString Figure(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text == QStringLiteral("-0.00")) {
        text = QStringLiteral("0.00");
    }
    return text;
}

// PR as a whole number (halves away from zero), "—" when undefined.
QString PrText(const analysis::TScoreStanding& standing) {
    return standing.Pr ? QString::number(std::lround(*standing.Pr)) : kUndefined;
}

QString StenText(const analysis::TScoreStanding& standing) {
    return standing.Sten ? QString::number(*standing.Sten) : kUndefined;
}

// The figures of the two spheres' profiles beside the emotions chart: d, the
// parts d² splits into, and r. The gaps themselves are the scores table's
// "р − и". Returns the block's height.
double PaintFigures(QPainter& painter, QPointF topLeft, double width,
                    const record::TMotivationalProfile& profile) {
    const analysis::TProfileFigures figures = analysis::FiguresOf(profile);
    TPageTable table;
    table.Header = {QStringLiteral("Показатели профиля"), NameText(record::kSphereNames[0].Short),
                    NameText(record::kSphereNames[1].Short)};
    table.Widths = {2.1, 0.95, 0.95};
    table.Aligns = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    const auto addRow = [&](const QString& label,
                            const std::function<QString(const analysis::TSphereFigures&)>& shown) {
        table.Rows.push_back({label, shown(figures[0]), shown(figures[1])});
    };
    using TFigures = analysis::TSphereFigures;
    addRow(QStringLiteral("d (расстояние идеал–реал)"),
           [](const TFigures& f) { return Figure(f.D); });
    addRow(QStringLiteral("уровень"), [](const TFigures& f) { return Figure(f.Level); });
    addRow(QStringLiteral("разброс"), [](const TFigures& f) { return Figure(f.Spread); });
    addRow(QStringLiteral("форма"), [](const TFigures& f) { return Figure(f.Shape); });
    addRow(QStringLiteral("r"), [](const TFigures& f) { return f.R ? Figure(*f.R) : kUndefined; });
    double y = topLeft.y();
    y += PaintTable(painter, table, topLeft.x(), y, width, kRow, kBodyFont);
    painter.setFont(SansFont(kSmallFont));
    painter.drawText(QRectF(topLeft.x() + 2, y + 1, width - 2, kRow),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("уровень + разброс + форма = d²"));
    y += 1 + kRow;
    return y - topLeft.y();
}

// The four emotional scores on a row, each with its PR and sten below it when
// a reference group is chosen. Returns the block's height.
double PaintEmotionalScores(QPainter& painter, QPointF topLeft, double width,
                            const TReportPage& content) {
    const double x0 = topLeft.x();
    double y = topLeft.y();
    painter.setFont(SansFont(kBodyFont, true));
    painter.drawText(QRectF(x0, y, width, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                     NameText(record::kEmotionalTitle));
    y += kRow;
    const std::size_t first = record::PartOffset(TProfilePart::Emotional);
    const double cell = width / record::kEmotionalCount;
    const auto drawRow = [&](const std::function<QString(std::size_t)>& text) {
        for (std::size_t i = 0; i < record::kEmotionalCount; ++i) {
            painter.drawText(QRectF(x0 + static_cast<double>(i) * cell, y, cell, kRow),
                             Qt::AlignLeft | Qt::AlignVCenter, text(first + i));
        }
        y += kRow;
    };
    painter.setFont(SansFont(kBodyFont));
    drawRow([&](std::size_t score) {
        return QString::fromStdString(record::ScoreShortLabels()[score]) + QStringLiteral(": ") +
               QString::number(content.Profile[score]);
    });
    if (content.Standing) {
        const analysis::TStanding& standing = *content.Standing;
        painter.setFont(SansFont(kSmallFont));
        drawRow([&](std::size_t score) { return QStringLiteral("PR ") + PrText(standing[score]); });
        drawRow(
            [&](std::size_t score) { return QStringLiteral("стен ") + StenText(standing[score]); });
    }
    return y - topLeft.y();
}

// The scores table across the page: each scale's ideal, real and
// real − ideal in both spheres; with a reference group, the PR and sten of
// each ideal and real score beside it. Returns its height.
double PaintScoresTable(QPainter& painter, double top, const TReportPage& content) {
    const bool withStanding = content.Standing.has_value();
    TPageTable table;
    const auto addColumn = [&](const QString& head, double share, Qt::Alignment align) {
        table.Header.append(head);
        table.Widths.push_back(share);
        table.Aligns.push_back(align);
    };
    constexpr double kStandingShare = 0.8;
    addColumn(QStringLiteral("Шкала"), withStanding ? 1.3 : 1.6, Qt::AlignLeft);
    const QString ideal = QStringLiteral("ид.");
    const QString real = QStringLiteral("реал.");
    for (int sphere = 0; sphere < 2; ++sphere) {
        for (const QString& head : {ideal, real}) {
            addColumn(head, 1, Qt::AlignRight);
            if (withStanding) {
                addColumn(QStringLiteral("PR"), kStandingShare, Qt::AlignRight);
                addColumn(QStringLiteral("стен"), kStandingShare, Qt::AlignRight);
            }
        }
        addColumn(QStringLiteral("р − и"), 1, Qt::AlignRight);
    }
    const std::array<std::array<TProfilePart, 2>, 2> parts = {
        {{TProfilePart::GeneralIdeal, TProfilePart::GeneralReal},
         {TProfilePart::WorkIdeal, TProfilePart::WorkReal}}};
    const record::TMotivationalProfile& scores = content.Profile;
    for (std::size_t k = 0; k < record::kScaleCount; ++k) {
        QStringList row = {NameText(record::kScaleNames[k].Letter)};
        for (const auto& sphere : parts) {
            for (const TProfilePart part : sphere) {
                const std::size_t score = record::PartOffset(part) + k;
                row.append(QString::number(scores[score]));
                if (withStanding) {
                    row.append(PrText((*content.Standing)[score]));
                    row.append(StenText((*content.Standing)[score]));
                }
            }
            row.append(QString::number(scores[record::PartOffset(sphere[1]) + k] -
                                       scores[record::PartOffset(sphere[0]) + k]));
        }
        table.Rows.push_back(row);
    }

    // The spheres' names above their columns, and a rule between them.
    const double total = std::accumulate(table.Widths.begin(), table.Widths.end(), 0.0);
    const double unit = kContentWidth / total;
    const double sphereWidth = (total - table.Widths.front()) / 2 * unit;
    const double firstSphere = kMargin + table.Widths.front() * unit;
    painter.setFont(SansFont(kBodyFont, true));
    painter.drawText(QRectF(firstSphere, top, sphereWidth, kRow), Qt::AlignCenter,
                     NameText(record::kSphereNames[0].Title));
    painter.drawText(QRectF(firstSphere + sphereWidth, top, sphereWidth, kRow), Qt::AlignCenter,
                     NameText(record::kSphereNames[1].Title));
    const double height =
        PaintTable(painter, table, kMargin, top + kRow, kContentWidth, kRow, kBodyFont);
    painter.save();
    painter.setPen(QPen(Qt::gray, 0.5));
    painter.drawLine(QPointF(firstSphere + sphereWidth, top + 2),
                     QPointF(firstSphere + sphereWidth, top + kRow + height));
    painter.restore();
    return kRow + height;
}

// Under the scores table, when standing is shown: the reference group's note
// on one line (a name too long for it elided in its middle) and what PR and
// sten are. Returns the height taken.
double PaintReferenceNote(QPainter& painter, double top, const TReportPage& content) {
    const QFont font = SansFont(kSmallFont);
    const QFontMetricsF metrics(font);
    const QString bare =
        QString::fromStdString(study::ReferenceNoteRussian({}, content.ReferenceCount));
    const QString name = metrics.elidedText(
        Printable(QString::fromStdString(content.ReferenceName)), Qt::ElideMiddle,
        std::max(0.0, kContentWidth - 4 - metrics.horizontalAdvance(bare)));
    constexpr double kLine = 11;
    painter.setFont(font);
    painter.drawText(QRectF(kMargin, top, kContentWidth, kLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(
                         study::ReferenceNoteRussian(name.toStdString(), content.ReferenceCount)));
    painter.drawText(QRectF(kMargin, top + kLine, kContentWidth, kLine),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("PR — процентильный ранг (середина интервала: ниже + "
                                    "равные/2); стен = ⌊2z + 6⌋, от 1 до 10"));
    return 2 * kLine;
}

QString ExpandTabs(const QString& line) {
    QString out;
    for (const QChar c : line) {
        if (c == u'\t') {
            out += QString(8 - out.size() % 8, u' ');
        } else {
            out += c;
        }
    }
    return out;
}

// The chart's foot line elided in its middle to the chart's width. The chart
// clips a wider line, but the clipped words would stay in the PDF's text,
// over the neighbouring chart's.
void FitFootToChart(chart::TChartModel& model, QSize client) {
    if (model.Settings().Foot.size() != 1) {
        return;
    }
    const QFontMetrics metrics(chart::MakeFont(model.Settings().FootFont));
    const int width = chart::LayoutChart(model, client).ChartRect.width();
    const QString& foot = model.Settings().Foot.front();
    if (metrics.horizontalAdvance(foot) > width) {
        model.ReplaceFootText(metrics.elidedText(foot, Qt::ElideMiddle, width));
    }
}

// Text scaled below this is past reading even when zoomed: the last resort.
constexpr double kSmallestScale = 0.05;

// The identification below the title, in the room above the charts: as it
// stands where it fits the width; else wrapped (at spaces, or inside a word
// longer than a line) and scaled down evenly until all of it fits the room.
void PaintHeading(QPainter& painter, double top, const QString& text) {
    const QFont font = SansFont(11);
    painter.setFont(font);
    if (QFontMetricsF(font).horizontalAdvance(text) <= kContentWidth) {
        painter.drawText(QRectF(kMargin, top, kContentWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        return;
    }
    const double room = kChartsTop - 1 - top;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double scale = 1;
    double height = 0;
    for (;; scale *= 0.95) {
        height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(kContentWidth / scale);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        if (height * scale <= room || scale < kSmallestScale) {
            break;
        }
    }
    painter.save();
    painter.translate(kMargin, top + std::max(0.0, room - height * scale) / 2);
    painter.scale(scale, scale);
    layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}

// The record's lines as rows of at most `columns` characters: a longer line
// goes on in the rows below it.
QStringList WrapAt(const QStringList& lines, qsizetype columns) {
    QStringList rows;
    for (const QString& line : lines) {
        qsizetype at = 0;
        do {
            rows.append(line.mid(at, columns));
            at += columns;
        } while (at < line.size());
    }
    return rows;
}

// The record's text, verbatim, in a monospaced font: as large as lets the
// longest line fit the width (9 at most, 4 at least). Lines longer than that
// are wrapped at the column where the width ends; rows that do not all fit
// above the foot are scaled down evenly, with more columns, until they do.
void PaintRecordText(QPainter& painter, const record::TRecordLines& record, double top) {
    QStringList lines;
    int longest = 1;
    for (const std::string& line : record) {
        lines.append(ExpandTabs(FromCp1251(line)));
        longest = std::max(longest, static_cast<int>(lines.back().size()));
    }
    QFont mono = PageFont(QStringLiteral("Liberation Mono"), 9);
    double advance = QFontMetricsF(mono).horizontalAdvance(QLatin1Char('0'));
    if (advance * longest > kContentWidth) {
        mono.setPixelSize(std::max(4, static_cast<int>(9 * kContentWidth / (advance * longest))));
        advance = advance * mono.pixelSize() / 9;
    }
    const double lineHeight = mono.pixelSize() * 1.15;
    const double room = kFootTop - 4 - top;
    // The size above was chosen by the same measure, so a line that fits it
    // is never wrapped (the small term absorbs rounding at an exact fit).
    const auto columnsAt = [&](double scale) {
        return std::max<qsizetype>(
            1, static_cast<qsizetype>(kContentWidth / (advance * scale) + 1e-9));
    };
    double scale = 1;
    QStringList rows = WrapAt(lines, columnsAt(scale));
    while (static_cast<double>(rows.size()) * lineHeight * scale > room &&
           scale >= kSmallestScale) {
        scale *= 0.95;
        rows = WrapAt(lines, columnsAt(scale));
    }
    painter.setFont(mono);
    const bool scaled = scale < 1;
    if (scaled) {
        painter.save();
        painter.translate(kMargin, top);
        painter.scale(scale, scale);
        painter.translate(-kMargin, -top);
    }
    double y = top;
    for (const QString& row : rows) {
        if (top + (y - top + lineHeight) * scale > kFootTop - 4) {
            break;
        }
        painter.drawText(QPointF(kMargin, y + mono.pixelSize()), row);
        y += lineHeight;
    }
    if (scaled) {
        painter.restore();
    }
}

} // namespace

TChartPlaces ChartPlacesOnPage() {
    const double topHeight = ChartHeight(profile::PlaceOg, kColumnWidth);
    const double emotionTop = kChartsTop + topHeight + kGap;
    return {QRectF(kMargin, kChartsTop, kColumnWidth, topHeight),
            QRectF(kMargin + kColumnWidth + kGap, kChartsTop, kColumnWidth, topHeight),
            QRectF(kMargin, emotionTop, kColumnWidth, ChartHeight(profile::PlaceE, kColumnWidth))};
}

namespace {

// IdentificationText with the name as `shownName` gives it.
QString Identification(const record::TRecordLines& lines,
                       const std::function<QString(const QString&)>& shownName) {
    if (lines.size() < 2) {
        return {};
    }
    const std::string line1 = platform::Cp1251ToUtf8(lines[1]);
    const record::TIdentification id = record::ParseIdentification(line1);
    // A line read in part is shown as it stands, not with parts left blank.
    if (!id.Unread.empty()) {
        return QString::fromStdString(line1);
    }
    return QStringLiteral("Код: %1   Имя: %2   Дата: %3")
        .arg(QString::fromStdString(id.Code).trimmed(),
             shownName(QString::fromStdString(id.Name).trimmed()),
             QString::fromStdString(id.Tested));
}

} // namespace

QString IdentificationText(const record::TRecordLines& lines) {
    return Identification(lines, [](const QString& name) { return name; });
}

void PaintReportPage(QPainter& painter, QRectF page, const TReportPage& content) {
    double y = BeginPage(painter, page, kTitle);
    // A name longer than a whole line is elided in its middle (the record's
    // text below shows it whole), so that the code and the date stay legible.
    const QFontMetricsF heading(SansFont(11));
    PaintHeading(painter, y, Printable(Identification(content.Lines, [&](const QString& name) {
                     return heading.elidedText(name, Qt::ElideMiddle, kContentWidth);
                 })));

    // The charts, as Open shows them: the foot of each is line 1.
    chart::TChartModel og;
    chart::TChartModel pa;
    chart::TChartModel e;
    const profile::TProfileModels models = profile::ConfigureProfileModels(og, pa, e);
    profile::PlotProfile(models, content.Profile,
                         content.Lines.size() < 2 ? QString() : FromCp1251(content.Lines[1]));
    const TChartPlaces places = ChartPlacesOnPage();
    const QSize ogClient = chart::ChartClientSize(profile::PlaceOg.size());
    const QSize paClient = chart::ChartClientSize(profile::PlacePa.size());
    const QSize eClient = chart::ChartClientSize(profile::PlaceE.size());
    FitFootToChart(og, ogClient);
    FitFootToChart(pa, paClient);
    FitFootToChart(e, eClient);
    PaintChartInto(painter, og, ogClient, places.General);
    PaintChartInto(painter, pa, paClient, places.Work);
    PaintChartInto(painter, e, eClient, places.Emotions);
    painter.setPen(Qt::black);

    // Beside the emotions chart: the spheres' figures and the emotional scores.
    const QPointF side(kMargin + kColumnWidth + kGap, places.Emotions.top());
    const double figuresHeight = PaintFigures(painter, side, kColumnWidth, content.Profile) + 8;
    const double emotionalHeight =
        PaintEmotionalScores(painter, side + QPointF(0, figuresHeight), kColumnWidth, content);
    y = std::max(places.Emotions.bottom(), side.y() + figuresHeight + emotionalHeight) + kGap;

    y += PaintScoresTable(painter, y, content);
    if (content.Standing) {
        y += 3 + PaintReferenceNote(painter, y + 3, content);
    }
    y += kGap;

    PaintRecordText(painter, content.Lines, y);
    PaintFoot(painter, content.FileName, content.Printed);
    painter.restore();
}

namespace {

void WriteBytesAtomically(const std::string& path, const QByteArray& bytes) {
    platform::WriteFileAtomically(path, [&](platform::TStream& stream) {
        stream.WriteBuffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
}

} // namespace

QByteArray RenderPdfReport(const TReportPage& content, const QPageLayout& paper) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintReportPage(painter, page, content); }, kTitle,
        paper);
}

void WritePdfReport(const std::string& path, const TReportPage& content, const QPageLayout& paper) {
    WriteBytesAtomically(path, RenderPdfReport(content, paper));
}

} // namespace report
