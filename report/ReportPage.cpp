#include "report/ReportPage.h"

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "platform/AtomicFileSet.h"
#include "platform/TextEncoding.h"
#include "profile/ProfileModels.h"
#include "record/Identification.h"
#include "report/PageParts.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <functional>

namespace report {

QPageLayout A4PageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

namespace {

using record::TProfilePart;
using namespace page;

const QString kTitle = QStringLiteral("Анкета Мильмана: мотивационный профиль");

double ChartHeight(QRect placeInWindow, double width) {
    const QSize client = chart::ChartClientSize(placeInWindow.size());
    return width * client.height() / client.width();
}

// The scores table; returns its height.
double PaintScoresTable(QPainter& painter, QPointF topLeft, double width,
                        const record::TMotivationalProfile& scores) {
    const QFont head = SansFont(9, true);
    const QFont body = SansFont(9);
    constexpr double kRow = 13;
    const double labelWidth = width * 0.16;
    const double cell = (width - labelWidth) / 6;
    const double x0 = topLeft.x();
    double y = topLeft.y();

    const auto cellRect = [&](int column, double top) {
        const double left = column == 0 ? x0 : x0 + labelWidth + (column - 1) * cell;
        return QRectF(left, top, column == 0 ? labelWidth : cell, kRow);
    };
    const auto drawRow = [&](const std::array<QString, 7>& texts, double top) {
        for (int c = 0; c < 7; ++c) {
            painter.drawText(cellRect(c, top),
                             (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             texts[static_cast<std::size_t>(c)]);
        }
    };

    painter.setFont(head);
    painter.drawText(QRectF(x0 + labelWidth, y, 3 * cell, kRow), Qt::AlignCenter,
                     QStringLiteral("Общежитейская (Ож)"));
    painter.drawText(QRectF(x0 + labelWidth + 3 * cell, y, 3 * cell, kRow), Qt::AlignCenter,
                     QStringLiteral("Рабочая - Учебная (Ра)"));
    y += kRow;
    const QString ideal = QStringLiteral("ид.");
    const QString real = QStringLiteral("реал.");
    const QString diff = QStringLiteral("р − и");
    drawRow({QStringLiteral("Шкала"), ideal, real, diff, ideal, real, diff}, y);
    y += kRow;
    painter.drawLine(QPointF(x0, y), QPointF(x0 + width, y));

    painter.setFont(body);
    const auto gi = record::ProfilePart(scores, TProfilePart::GeneralIdeal);
    const auto gr = record::ProfilePart(scores, TProfilePart::GeneralReal);
    const auto wi = record::ProfilePart(scores, TProfilePart::WorkIdeal);
    const auto wr = record::ProfilePart(scores, TProfilePart::WorkReal);
    for (std::size_t k = 0; k < record::kScaleCount; ++k) {
        const std::string_view label = record::ScaleLabelsUtf8()[k];
        drawRow({QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).trimmed(),
                 QString::number(gi[k]), QString::number(gr[k]), QString::number(gr[k] - gi[k]),
                 QString::number(wi[k]), QString::number(wr[k]), QString::number(wr[k] - wi[k])},
                y);
        y += kRow;
    }
    painter.drawLine(QPointF(x0, y), QPointF(x0 + width, y));
    y += 4;

    painter.setFont(head);
    painter.drawText(QRectF(x0, y, width, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Эмоциональное поведение"));
    y += kRow;
    painter.setFont(body);
    const auto emotional = record::ProfilePart(scores, TProfilePart::Emotional);
    const double emotionCell = width / record::kEmotionalCount;
    for (std::size_t i = 0; i < emotional.size(); ++i) {
        painter.drawText(QRectF(x0 + static_cast<double>(i) * emotionCell, y, emotionCell, kRow),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         profile::EmotionLabels()[i] + QStringLiteral(": ") +
                             QString::number(emotional[i]));
    }
    y += kRow;
    return y - topLeft.y();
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
    const double lineHeight = mono.pixelSize() * 1.2;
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
        return FromUtf8(line1);
    }
    return QStringLiteral("Код: %1   Имя: %2   Дата: %3")
        .arg(FromUtf8(id.Code).trimmed(), shownName(FromUtf8(id.Name).trimmed()),
             FromUtf8(id.Tested));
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
    y = places.Emotions.top();
    const double emotionHeight = places.Emotions.height();
    painter.setPen(Qt::black);
    const double tableHeight = PaintScoresTable(painter, QPointF(kMargin + kColumnWidth + kGap, y),
                                                kColumnWidth, content.Profile);
    y += std::max(emotionHeight, tableHeight) + kGap;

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
