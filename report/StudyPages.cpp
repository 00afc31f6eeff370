#include "report/StudyPages.h"

#include "analysis/ScoreNames.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "profile/HistoryModels.h"
#include "profile/ProfileModels.h"
#include "report/PageParts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

namespace report {
namespace {

using namespace page;
using record::kProfileSize;

constexpr double kRowHeight = 9.8;
constexpr double kTableFont = 8;

// "5.66", or a dash where the figure is undefined.
QString Fixed(const std::optional<double>& value, int decimals = 2) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("—");
}

QString PValue(const std::optional<double>& p) {
    if (!p) {
        return QStringLiteral("—");
    }
    return *p < 0.001 ? QStringLiteral("< 0.001") : QString::number(*p, 'f', 3);
}

bool Significant(const std::optional<double>& p) {
    return p && *p < kSignificance;
}

// The rules between the four spheres' blocks of rows and the emotional scores.
std::vector<std::size_t> SphereRules() {
    return {6, 13, 20, 27};
}

QString ScoreLabel(std::size_t score) {
    return QString::fromStdString(analysis::ScoreShortLabels()[score]);
}

// The charts, the key beside the emotional chart and the table below them.
void PaintStudyPage(QPainter& painter, QRectF pageRect, const QString& title,
                    const QStringList& heading, const profile::TProfileModels& models,
                    const QStringList& key, const TPageTable& table, const QDateTime& printed) {
    double y = BeginPage(painter, pageRect, title);
    painter.setFont(SansFont(10));
    for (const QString& line : heading) {
        painter.drawText(QRectF(kMargin, y, kContentWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += 13;
    }
    const TChartPlaces places = ChartPlacesOnPage();
    PaintChartInto(painter, *models.ModelOg, chart::ChartClientSize(profile::PlaceOg.size()),
                   places.General);
    PaintChartInto(painter, *models.ModelPa, chart::ChartClientSize(profile::PlacePa.size()),
                   places.Work);
    PaintChartInto(painter, *models.ModelE, chart::ChartClientSize(profile::PlaceE.size()),
                   places.Emotions);
    painter.setPen(Qt::black);

    painter.setFont(SansFont(9));
    const QRectF keyPlace(places.Work.left(), places.Emotions.top(), places.Work.width(),
                          places.Emotions.height());
    painter.drawText(keyPlace, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     key.join(QLatin1Char('\n')));

    PaintTable(painter, table, kMargin, places.Emotions.bottom() + kGap, kContentWidth, kRowHeight,
               kTableFont);
    PaintFoot(painter, QString(), printed);
    painter.restore();
}

TPageTable ScoreTable(QStringList header, std::vector<double> widths) {
    TPageTable table;
    table.Aligns.assign(header.size(), Qt::AlignRight);
    table.Aligns[0] = Qt::AlignLeft;
    table.Header = std::move(header);
    table.Widths = std::move(widths);
    table.RuleAfter = SphereRules();
    return table;
}

// Draws the charts of two mean profiles into models that live as long as the call.
template <class TPaint>
void WithComparisonCharts(const profile::TMeanProfile& first, const profile::TMeanProfile& second,
                          const QString& firstTag, const QString& secondTag, const QString& foot,
                          TPaint paint) {
    chart::TChartModel og;
    chart::TChartModel pa;
    chart::TChartModel e;
    const profile::TComparisonModels models =
        profile::ConfigureComparisonModels(og, pa, e, firstTag, secondTag);
    profile::PlotComparison(models, first, second, foot);
    paint(models.First);
}

// "Без пары: 3 (кода нет в другой сессии — 2, без кода — 1)." — how many
// records the pairing left out, by reason.
QString UnpairedLine(const analysis::TPairing& pairing) {
    using TReason = analysis::TPairing::TReason;
    const std::pair<TReason, QString> reasons[] = {
        {TReason::NoPartner, QStringLiteral("кода нет в другой сессии")},
        {TReason::CodeRepeated, QStringLiteral("код повторяется в своей сессии")},
        {TReason::PartnerCodeRepeated, QStringLiteral("код повторяется в другой сессии")},
        {TReason::NoCode, QStringLiteral("без кода")},
    };
    QStringList parts;
    for (const auto& reason : reasons) {
        const auto count = std::count_if(
            pairing.Unpaired.begin(), pairing.Unpaired.end(),
            [&reason](const analysis::TPairing::TUnpaired& u) { return u.Reason == reason.first; });
        if (count > 0) {
            parts.push_back(reason.second + QStringLiteral(" — ") + QString::number(count));
        }
    }
    QString line = QStringLiteral("Без пары: %1").arg(pairing.Unpaired.size());
    if (!parts.isEmpty()) {
        line += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return line + QLatin1Char('.');
}

} // namespace

void PaintGroupPage(QPainter& painter, QRectF page, const TGroupPage& content) {
    const analysis::TScoreStatistics& s = *content.Statistics;
    chart::TChartModel og;
    chart::TChartModel pa;
    chart::TChartModel e;
    const profile::TProfileModels models = profile::ConfigureProfileModels(og, pa, e);
    profile::PlotMeans(models, s.Means(), content.Heading);

    TPageTable table =
        ScoreTable({QStringLiteral("Шкала"), QStringLiteral("n"), QStringLiteral("Среднее"),
                    QStringLiteral("Ст. откл."), QStringLiteral("Мин."), QStringLiteral("Медиана"),
                    QStringLiteral("Макс.")},
                   {2.2, 1, 1, 1, 1, 1, 1});
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        const auto min = s.Min(i);
        const auto max = s.Max(i);
        table.Rows.push_back({ScoreLabel(i), QString::number(s.Count()), Fixed(s.Mean(i)),
                              Fixed(s.Sd(i)), min ? QString::number(*min) : QStringLiteral("—"),
                              Fixed(s.Median(i), 1),
                              max ? QString::number(*max) : QStringLiteral("—")});
    }
    const QStringList key = {
        content.Heading,
        QStringLiteral("Линии и столбцы — средние баллы группы; красным — идеальное, синим — "
                       "реальное состояние."),
        QStringLiteral("Ст. откл. — стандартное отклонение (n − 1).")};
    PaintStudyPage(painter, page, QStringLiteral("Анкета Мильмана: профиль группы"), {}, models,
                   key, table, content.Printed);
}

QByteArray RenderGroupPdf(const TGroupPage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintGroupPage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: профиль группы"));
}

void PaintComparePage(QPainter& painter, QRectF page, const TComparePage& content) {
    const analysis::TGroupComparisons& c = *content.Comparisons;
    profile::TMeanProfile meansA{};
    profile::TMeanProfile meansB{};
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        meansA[i] = c.Scores[i].MeanA.value_or(0.0);
        meansB[i] = c.Scores[i].MeanB.value_or(0.0);
    }
    TPageTable table =
        ScoreTable({QStringLiteral("Шкала"), QStringLiteral("Среднее A"),
                    QStringLiteral("Среднее B"), QStringLiteral("A − B"), QStringLiteral("d"),
                    QStringLiteral("p Уэлча*"), QStringLiteral("p Манна — Уитни*")},
                   {2, 1, 1, 1, 1, 1.1, 1.5});
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        const analysis::TGroupComparison& s = c.Scores[i];
        const bool marked = Significant(c.WelchPHolm[i]) || Significant(c.MwPHolm[i]);
        table.Rows.push_back({(marked ? QStringLiteral("● ") : QString()) + ScoreLabel(i),
                              Fixed(s.MeanA), Fixed(s.MeanB), Fixed(s.Diff), Fixed(s.CohenD),
                              PValue(c.WelchPHolm[i]), PValue(c.MwPHolm[i])});
        table.Marked.push_back(marked);
    }
    const std::size_t nA = c.Scores[0].NA;
    const std::size_t nB = c.Scores[0].NB;
    const QStringList heading = {
        QStringLiteral("A: %1, n = %2     B: %3, n = %4")
            .arg(content.LabelA, QString::number(nA), content.LabelB, QString::number(nB))};
    const QStringList key = {
        QStringLiteral("A: сплошные линии, закрашенные маркеры, столбцы слева."),
        QStringLiteral("B: штриховые линии, полые маркеры, заштрихованные столбцы справа."),
        QStringLiteral("Красным — идеальное, синим — реальное состояние."), QString(),
        QStringLiteral("d — d Коэна. * p с поправкой Холма на 32 шкалы; ● и полужирный шрифт — "
                       "p < 0.05 хотя бы по одному критерию.")};
    WithComparisonCharts(
        meansA, meansB, QStringLiteral("A"), QStringLiteral("B"),
        QStringLiteral("Средние баллы: A — %1, B — %2").arg(content.LabelA, content.LabelB),
        [&](const profile::TProfileModels& models) {
            PaintStudyPage(painter, page, QStringLiteral("Анкета Мильмана: сравнение групп"),
                           heading, models, key, table, content.Printed);
        });
}

QByteArray RenderComparePdf(const TComparePage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintComparePage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: сравнение групп"));
}

void PaintRetestPage(QPainter& painter, QRectF page, const TRetestPage& content) {
    const analysis::TPairedComparisons& c = *content.Comparisons;
    profile::TMeanProfile means1{};
    profile::TMeanProfile means2{};
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        means1[i] = c.Scores[i].Mean1.value_or(0.0);
        means2[i] = c.Scores[i].Mean2.value_or(0.0);
    }
    TPageTable table =
        ScoreTable({QStringLiteral("Шкала"), QStringLiteral("Среднее 1"),
                    QStringLiteral("Среднее 2"), QStringLiteral("2 − 1"), QStringLiteral("d_z"),
                    QStringLiteral("p t-крит.*"), QStringLiteral("p Уилкоксона*")},
                   {2, 1, 1, 1, 1, 1.1, 1.4});
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        const analysis::TPairedComparison& s = c.Scores[i];
        const bool marked = Significant(c.PHolm[i]) || Significant(c.WilcoxonPHolm[i]);
        table.Rows.push_back({(marked ? QStringLiteral("● ") : QString()) + ScoreLabel(i),
                              Fixed(s.Mean1), Fixed(s.Mean2), Fixed(s.MeanDiff), Fixed(s.Dz),
                              PValue(c.PHolm[i]), PValue(c.WilcoxonPHolm[i])});
        table.Marked.push_back(marked);
    }
    const QStringList heading = {
        QStringLiteral("Сессия 1: %1     Сессия 2: %2     пар по коду: %3")
            .arg(content.Label1, content.Label2, QString::number(c.Scores[0].NPairs))};
    QStringList key = {
        QStringLiteral("Сессия 1: сплошные линии, закрашенные маркеры, столбцы слева."),
        QStringLiteral("Сессия 2: штриховые линии, полые маркеры, заштрихованные столбцы справа."),
        QStringLiteral("Красным — идеальное, синим — реальное состояние."), QString(),
        QStringLiteral("d_z — средняя разность, делённая на её ст. откл. * p с поправкой Холма "
                       "на 32 шкалы; ● и полужирный шрифт — p < 0.05 хотя бы по одному "
                       "критерию.")};
    if (content.Pairing != nullptr) {
        key.push_back(QString());
        key.push_back(UnpairedLine(*content.Pairing));
    }
    WithComparisonCharts(
        means1, means2, QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("Средние баллы пар: сессия 1 и сессия 2"),
        [&](const profile::TProfileModels& models) {
            PaintStudyPage(painter, page, QStringLiteral("Анкета Мильмана: повторное тестирование"),
                           heading, models, key, table, content.Printed);
        });
}

QByteArray RenderRetestPdf(const TRetestPage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintRetestPage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: повторное тестирование"));
}

namespace {

constexpr int kHistoryColumns = 4;
constexpr double kHistoryChartHeight = 90;
constexpr QSize kHistoryChartClient(200, 128);

// Where chart `chart` of a history goes: the general-life scales in the first
// two rows, the work/study scales in the next two, the emotional scores in
// the fifth.
QRectF HistoryChartPlace(int chart, double top) {
    constexpr int scales = record::kScaleCount;
    const int block = chart < scales ? 0 : chart < 2 * scales ? 1 : 2;
    const int within = chart - block * scales;
    const int row = 2 * block + within / kHistoryColumns;
    const int column = within % kHistoryColumns;
    const double width = (kContentWidth - (kHistoryColumns - 1) * kGap / 2) / kHistoryColumns;
    return {kMargin + column * (width + kGap / 2), top + row * (kHistoryChartHeight + kGap / 2),
            width, kHistoryChartHeight};
}

// "01.09.2021", or "?" for a date that cannot be read.
QString LongDate(const std::string& tested) {
    return tested.size() < 10
               ? QStringLiteral("?")
               : QString::fromStdString(tested.substr(8, 2) + "." + tested.substr(5, 2) + "." +
                                        tested.substr(0, 4));
}

// The first, last and change of the scores `from` to `to` - 1, with the RCI
// where any score has a reliability.
TPageTable HistoryTable(const analysis::THistoryChange& change, bool withRci, std::size_t from,
                        std::size_t to) {
    QStringList header = {QStringLiteral("Шкала"), QStringLiteral("Первая"),
                          QStringLiteral("Последняя"), QStringLiteral("Изменение")};
    std::vector<double> widths = {1.6, 1, 1.2, 1.2};
    if (withRci) {
        header.push_back(QStringLiteral("RCI"));
        widths.push_back(1.1);
    }
    TPageTable table = ScoreTable(header, widths);
    table.RuleAfter.clear();
    for (const std::size_t rule : SphereRules()) {
        if (rule >= from && rule + 1 < to) {
            table.RuleAfter.push_back(rule - from);
        }
    }
    for (std::size_t i = from; i < to; ++i) {
        const bool reliable = change.Rci[i] && analysis::IsReliableChange(*change.Rci[i]);
        QStringList row = {(reliable ? QStringLiteral("● ") : QString()) + ScoreLabel(i),
                           QString::number(change.First[i]), QString::number(change.Last[i]),
                           SignedChange(change.Change[i])};
        if (withRci) {
            row.push_back(Fixed(change.Rci[i]));
        }
        table.Rows.push_back(row);
        table.Marked.push_back(reliable);
    }
    return table;
}

// The code and name, and the sessions' span, above the charts.
QStringList HistoryHeading(const THistoryPage& content) {
    const analysis::THistory& history = *content.History;
    QString who = QStringLiteral("Код: ") + Printable(QString::fromStdString(history.Code));
    if (!content.CodesOnly) {
        who += QStringLiteral("     Имя: ") +
               Printable(QString::fromStdString(analysis::HistoryName(content.Records, history)));
    }
    const std::string& first = content.Records[history.Sessions.front()].Id.Tested;
    const std::string& last = content.Records[history.Sessions.back()].Id.Tested;
    return {who, QStringLiteral("Сессий: %1, первая — %2, последняя — %3")
                     .arg(history.Sessions.size())
                     .arg(LongDate(first), LongDate(last))};
}

} // namespace

QString SignedChange(double change) {
    return change > 0 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
}

void PaintHistoryPage(QPainter& painter, QRectF page, const THistoryPage& content) {
    static const analysis::TReliabilities kNone{};
    const analysis::TReliabilities& reliabilities =
        content.Reliabilities != nullptr ? *content.Reliabilities : kNone;
    const bool withRci = std::any_of(reliabilities.begin(), reliabilities.end(),
                                     [](const auto& r) { return r.has_value(); });
    const analysis::THistoryChange change =
        analysis::ChangeOf(content.Records, *content.History, reliabilities);

    double y = BeginPage(painter, page, QStringLiteral("Анкета Мильмана: история обследований"));
    painter.setFont(SansFont(10));
    QStringList heading = HistoryHeading(content);
    heading.push_back(QStringLiteral("Красным — идеальное, синим — реальное состояние; по "
                                     "горизонтали — сессии по датам тестирования."));
    for (const QString& line : heading) {
        const QString shown =
            QFontMetricsF(painter.font()).elidedText(line, Qt::ElideRight, kContentWidth);
        painter.drawText(QRectF(kMargin, y, kContentWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                         shown);
        y += 13;
    }
    y += kGap / 2;

    std::vector<profile::THistorySession> sessions;
    for (const std::size_t index : content.History->Sessions) {
        const analysis::TRespondent& r = content.Records[index];
        sessions.push_back({profile::SessionLabel(r.Id.Tested), &r.Profile});
    }
    double chartsBottom = y;
    for (int i = 0; i < profile::kHistoryChartCount; ++i) {
        chart::TChartModel model;
        profile::ConfigureHistoryChart(model, i, sessions);
        const QRectF place = HistoryChartPlace(i, y);
        PaintChartInto(painter, model, kHistoryChartClient, place);
        chartsBottom = std::max(chartsBottom, place.bottom());
    }
    painter.setPen(Qt::black);

    const double top = chartsBottom + kGap;
    const double half = (kContentWidth - kGap) / 2;
    const double height = PaintTable(painter, HistoryTable(change, withRci, 0, kProfileSize / 2),
                                     kMargin, top, half, kRowHeight, kTableFont);
    PaintTable(painter, HistoryTable(change, withRci, kProfileSize / 2, kProfileSize),
               kMargin + half + kGap, top, half, kRowHeight, kTableFont);

    QString note = QStringLiteral("Изменение — от первой сессии к последней.");
    if (withRci) {
        note += QStringLiteral(" RCI — индекс надёжного изменения: изменение, делённое на "
                               "√2 · SD · √(1 − r_xx); ● и полужирный шрифт — |RCI| > 1,96. "
                               "SD и r_xx: ") +
                Printable(content.ReliabilitySource) + QLatin1Char('.');
    }
    painter.setFont(SansFont(8));
    painter.drawText(QRectF(kMargin, top + height + kGap / 2, kContentWidth, 40),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
    PaintFoot(painter, QString(), content.Printed);
    painter.restore();
}

QByteArray RenderHistoryPdf(const THistoryPage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintHistoryPage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: история обследований"));
}

} // namespace report
