#include "report/ReportPage.h"

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "platform/Streams.h"
#include "platform/TextEncoding.h"
#include "profile/ProfileModels.h"
#include "record/Identification.h"
#include "report/PageParts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <array>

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

} // namespace

TChartPlaces ChartPlacesOnPage() {
    const double topHeight = ChartHeight(profile::PlaceOg, kColumnWidth);
    const double emotionTop = kChartsTop + topHeight + kGap;
    return {QRectF(kMargin, kChartsTop, kColumnWidth, topHeight),
            QRectF(kMargin + kColumnWidth + kGap, kChartsTop, kColumnWidth, topHeight),
            QRectF(kMargin, emotionTop, kColumnWidth, ChartHeight(profile::PlaceE, kColumnWidth))};
}

QString IdentificationText(const record::TRecordLines& lines) {
    if (lines.size() < 2) {
        return {};
    }
    const std::string line1 = platform::Cp1251ToUtf8(lines[1]);
    const record::TIdentification id = record::ParseIdentification(line1);
    if (id.Code.empty() && id.Name.empty() && id.Tested.empty()) {
        return FromUtf8(line1);
    }
    return QStringLiteral("Код: %1   Имя: %2   Дата: %3")
        .arg(FromUtf8(id.Code).trimmed(), FromUtf8(id.Name).trimmed(), FromUtf8(id.Tested));
}

void PaintReportPage(QPainter& painter, QRectF page, const TReportPage& content) {
    double y = BeginPage(painter, page, kTitle);
    const QString identification = IdentificationText(content.Lines);
    painter.setFont(SansFont(11));
    painter.drawText(QRectF(kMargin, y, kContentWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     identification);

    // The charts, as Open shows them: the foot of each is line 1.
    chart::TChartModel og;
    chart::TChartModel pa;
    chart::TChartModel e;
    const profile::TProfileModels models = profile::ConfigureProfileModels(og, pa, e);
    profile::PlotProfile(models, content.Profile,
                         content.Lines.size() < 2 ? QString() : FromCp1251(content.Lines[1]));
    const TChartPlaces places = ChartPlacesOnPage();
    PaintChartInto(painter, og, chart::ChartClientSize(profile::PlaceOg.size()), places.General);
    PaintChartInto(painter, pa, chart::ChartClientSize(profile::PlacePa.size()), places.Work);
    PaintChartInto(painter, e, chart::ChartClientSize(profile::PlaceE.size()), places.Emotions);
    y = places.Emotions.top();
    const double emotionHeight = places.Emotions.height();
    painter.setPen(Qt::black);
    const double tableHeight = PaintScoresTable(painter, QPointF(kMargin + kColumnWidth + kGap, y),
                                                kColumnWidth, content.Profile);
    y += std::max(emotionHeight, tableHeight) + kGap;

    // The record's text, verbatim, in as large a monospaced font as fits.
    QStringList lines;
    int longest = 1;
    for (const std::string& line : content.Lines) {
        lines.append(ExpandTabs(FromCp1251(line)));
        longest = std::max(longest, static_cast<int>(lines.back().size()));
    }
    QFont mono = PageFont(QStringLiteral("Liberation Mono"), 9);
    const double advance = QFontMetricsF(mono).horizontalAdvance(QLatin1Char('0'));
    if (advance * longest > kContentWidth) {
        mono.setPixelSize(std::max(4, static_cast<int>(9 * kContentWidth / (advance * longest))));
    }
    painter.setFont(mono);
    const double lineHeight = mono.pixelSize() * 1.2;
    for (const QString& line : lines) {
        if (y + lineHeight > kFootTop - 4) {
            break;
        }
        painter.drawText(QPointF(kMargin, y + mono.pixelSize()), line);
        y += lineHeight;
    }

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
