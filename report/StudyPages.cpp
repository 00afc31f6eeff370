#include "report/StudyPages.h"

#include "analysis/ScoreNames.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "profile/ProfileModels.h"
#include "report/PageParts.h"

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

} // namespace report
