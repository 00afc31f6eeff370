/*
 * Paints the group, comparison, retest and history pages on a QPainter, and renders each as a
 * one-page PDF through RenderPdf with the page title as the document title. The first three share
 * PaintStudyPage: heading lines, the three charts at ChartPlacesOnPage, a word-wrapped key beside
 * the emotional chart, the score table, and optional lines under the table. The comparison and
 * retest pages fill a TTwoSides, and PaintTwoSides draws both mean profiles into chart models that
 * live only for the call. The history page lays out its own grid of small charts and two
 * half-width tables. Each painting routine begins with BeginPage and ends with PaintFoot and
 * painter.restore().
 */
#include "report/StudyPages.h"

#include "analysis/ScoreNames.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "platform/FileNames.h"
#include "profile/HistoryModels.h"
#include "profile/ProfileModels.h"
#include "report/PageParts.h"
#include "study/Reading.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace report {
namespace {

using namespace page;
using record::kProfileSize;

// Row height and font size, in page points, for every table on these pages.
constexpr double kRowHeight = 9.8;
constexpr double kTableFont = 8;

// "5.66", or a dash where the figure is undefined.
QString Fixed(const std::optional<double>& value, int decimals = 2) {
    return QString::fromStdString(study::Rounded(value, decimals));
}

// The rules between the four spheres' blocks of rows and the emotional scores.
std::vector<std::size_t> SphereRules() {
    // Row indexes of the full 32-row score table after which a rule is drawn; HistoryTable rebases
    // them for a half table.
    return {6, 13, 20, 27};
}

QString ScoreLabel(std::size_t score) {
    // The index goes into ScoreShortLabels unchecked, so it must be below that list's size.
    return QString::fromStdString(analysis::ScoreShortLabels()[score]);
}

// Declared here because PaintStudyPage calls it and its definition comes later.
void PaintBelow(QPainter& painter, const QStringList& lines, double top);

// The charts, the key beside the emotional chart and the table below them.
void PaintStudyPage(QPainter& painter, QRectF pageRect, const QString& title,
                    const QStringList& heading, const profile::TProfileModels& models,
                    const QStringList& key, const TPageTable& table, const QDateTime& printed,
                    const QStringList& below = {}) {
    // BeginPage returns the y where content starts under the title; each heading line then takes a
    // 13-point row, left-aligned and unwrapped.
    double y = BeginPage(painter, pageRect, title);
    painter.setFont(SansFont(10));
    for (const QString& line : heading) {
        painter.drawText(QRectF(kMargin, y, kContentWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += 13;
    }
    const TChartPlaces places = ChartPlacesOnPage();
    // The source size given is ChartClientSize of the chart's window place, and PaintChartInto
    // fits that size into the page rectangle.
    PaintChartInto(painter, *models.ModelOg, chart::ChartClientSize(profile::PlaceOg.size()),
                   places.General);
    PaintChartInto(painter, *models.ModelPa, chart::ChartClientSize(profile::PlacePa.size()),
                   places.Work);
    PaintChartInto(painter, *models.ModelE, chart::ChartClientSize(profile::PlaceE.size()),
                   places.Emotions);
    // The key and the table are drawn in black after the charts.
    painter.setPen(Qt::black);

    painter.setFont(SansFont(9));
    // The key takes the Work chart's column and the emotional chart's rows, so it sits beside the
    // emotional chart.
    const QRectF keyPlace(places.Work.left(), places.Emotions.top(), places.Work.width(),
                          places.Emotions.height());
    painter.drawText(keyPlace, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     key.join(QLatin1Char('\n')));

    // The table starts a gap below the emotional chart. PaintTable returns its height, so the
    // lines under it start half a gap below its bottom.
    const double tableTop = places.Emotions.bottom() + kGap;
    const double tableHeight =
        PaintTable(painter, table, kMargin, tableTop, kContentWidth, kRowHeight, kTableFont);
    PaintBelow(painter, below, tableTop + tableHeight + kGap / 2);
    // The foot is given an empty file name.
    PaintFoot(painter, QString(), printed);
    painter.restore();
}

// The label column is left-aligned and every other column right-aligned, so the header must have
// at least one entry; the widths are passed on as given.
TPageTable ScoreTable(QStringList header, std::vector<double> widths) {
    TPageTable table;
    table.Aligns.assign(header.size(), Qt::AlignRight);
    table.Aligns[0] = Qt::AlignLeft;
    table.Header = std::move(header);
    table.Widths = std::move(widths);
    table.RuleAfter = SphereRules();
    return table;
}

// A reading table under the score column, with the widths of its columns.
TPageTable ReadingTable(const study::TReadingTable& reading, std::vector<double> widths) {
    // The header is "Шкала" and then each reading column's Russian name, so callers give the label
    // column's width first and then one width per reading column.
    QStringList header = {QStringLiteral("Шкала")};
    for (const study::TReadingColumn column : reading.Columns) {
        header.push_back(QString::fromStdString(study::RussianName(column)));
    }
    TPageTable table = ScoreTable(std::move(header), std::move(widths));
    for (const study::TReadingRow& row : reading.Rows) {
        // A marked row gets a bullet before its label and a true Marked flag.
        QStringList cells = {(row.Marked ? QStringLiteral("● ") : QString()) +
                             ScoreLabel(row.Score)};
        for (const study::TReadingCell& cell : row.Cells) {
            cells.push_back(QString::fromStdString(cell.Text));
        }
        table.Rows.push_back(std::move(cells));
        table.Marked.push_back(row.Marked);
    }
    return table;
}

// Draws the charts of two mean profiles into models that live as long as the call.
template <class TPaint>
void WithComparisonCharts(const profile::TMeanProfile& first, const profile::TMeanProfile& second,
                          const QString& firstTag, const QString& secondTag, const QString& foot,
                          TPaint paint) {
    // The three models are locals, so `paint` has to do all its drawing before this function
    // returns.
    chart::TChartModel og;
    chart::TChartModel pa;
    chart::TChartModel e;
    const profile::TComparisonModels models =
        profile::ConfigureComparisonModels(og, pa, e, firstTag, secondTag);
    profile::PlotComparison(models, first, second, foot);
    // Only models.First is handed to `paint`.
    paint(models.First);
}

// Why the pairing left a record out, in the pages' words.
QString UnpairedReason(analysis::TPairing::TReason reason) {
    using TReason = analysis::TPairing::TReason;
    // Each of the four reasons has its phrase; any other value gives an empty string.
    switch (reason) {
    case TReason::NoPartner:
        return QStringLiteral("кода нет в другой сессии");
    case TReason::CodeRepeated:
        return QStringLiteral("код повторяется в своей сессии");
    case TReason::PartnerCodeRepeated:
        return QStringLiteral("код повторяется в другой сессии");
    case TReason::NoCode:
        return QStringLiteral("без кода");
    }
    return {};
}

// "Без пары: 3 (кода нет в другой сессии — 2, без кода — 1)." — how many
// records the pairing left out, by reason.
QString UnpairedLine(const analysis::TPairing& pairing) {
    using TReason = analysis::TPairing::TReason;
    // The reasons are counted in a fixed order, and a reason with no records is left out. With no
    // unpaired records the line is just "Без пары: 0.", without parentheses.
    QStringList parts;
    for (const TReason reason : {TReason::NoPartner, TReason::CodeRepeated,
                                 TReason::PartnerCodeRepeated, TReason::NoCode}) {
        const auto count = std::count_if(
            pairing.Unpaired.begin(), pairing.Unpaired.end(),
            [reason](const analysis::TPairing::TUnpaired& u) { return u.Reason == reason; });
        if (count > 0) {
            parts.push_back(UnpairedReason(reason) + QStringLiteral(" — ") +
                            QString::number(count));
        }
    }
    QString line = QStringLiteral("Без пары: %1").arg(pairing.Unpaired.size());
    if (!parts.isEmpty()) {
        line += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return line + QLatin1Char('.');
}

// A line for each record the pairing left out: its session's label, its
// file's name (never its path) or, with `codesOnly`, its code alone, and why.
QStringList UnpairedRecords(const study::TRetest& retest, bool codesOnly) {
    QStringList lines;
    for (const analysis::TPairing::TUnpaired& u : retest.Pairing.Unpaired) {
        // Session 1 picks the first group and any other value the second; Index goes into that
        // group's Records unchecked.
        const study::TGroup& session = u.Session == 1 ? retest.First : retest.Second;
        const analysis::TRespondent& r = session.Records[u.Index];
        // With an empty matching code, the codes-only line reads "запись без кода", and the other
        // line shows the file name without a code.
        const QString code = QString::fromStdString(analysis::MatchingCode(r.Id.Code));
        QString who;
        if (codesOnly) {
            who =
                code.isEmpty() ? QStringLiteral("запись без кода") : QStringLiteral("код ") + code;
        } else {
            // Only the last part of the record's path is shown.
            who = QString::fromStdString(platform::Utf8Path(platform::FsPath(r.File).filename()));
            if (!code.isEmpty()) {
                who += QStringLiteral(" (код %1)").arg(code);
            }
        }
        lines.push_back(
            QStringLiteral("%1: %2 — %3")
                .arg(QString::fromStdString(session.Label), who, UnpairedReason(u.Reason)));
    }
    return lines;
}

// The lines under the table, in two columns and a small font, as many as
// the room above the foot takes; then how many more there are, and where all
// of them are.
void PaintBelow(QPainter& painter, const QStringList& lines, double top) {
    constexpr double kLineHeight = 9;
    // The number of 9-point lines that fit between `top` and a gap above the foot, truncated. When
    // there is no room it clamps to 0 and nothing is drawn.
    const auto rows = static_cast<qsizetype>(std::max(0.0, (kFootTop - kGap - top) / kLineHeight));
    if (lines.isEmpty() || rows == 0) {
        return;
    }
    const qsizetype room = 2 * rows;
    // When the lines overflow the two columns, one slot goes to the "…и ещё" line. With 5 rows and
    // 12 lines, room is 10, shown is 9, and the tenth slot says "…и ещё 3".
    const qsizetype shown = lines.size() <= room ? lines.size() : room - 1;
    painter.setFont(SansFont(7));
    const QFontMetricsF metrics(painter.font());
    QStringList painted = lines.mid(0, shown);
    if (shown < lines.size()) {
        painted.push_back(QStringLiteral("…и ещё %1: все — в таблице %2.csv")
                              .arg(lines.size() - shown)
                              .arg(QLatin1String(study::kUnpairedStem)));
    }
    for (qsizetype i = 0; i < painted.size(); ++i) {
        // painted never holds more than room = 2 * rows lines, so column is 0 or 1.
        const qsizetype column = i / rows; // whole columns: the first, then the second
        const double left = kMargin + static_cast<double>(column) * (kColumnWidth + kGap);
        const double y = top + static_cast<double>(i % rows) * kLineHeight;
        painter.drawText(QRectF(left, y, kColumnWidth, kLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(painted[i], Qt::ElideMiddle, kColumnWidth));
    }
}

// A page of two sides compared: the charts of both mean profiles, one over
// the other, the key beside the emotional chart, and the reading table.
struct TTwoSides {
    QString Title;
    QString Heading;
    QString FirstTag, SecondTag;   // on the charts
    QString FirstName, SecondName; // in the key: "A", "Сессия 1"
    QString Foot;                  // under the charts
    QString EffectNote;            // what the effect size column is
    QStringList More;              // after the key
    QStringList Below;             // under the table
    profile::TMeanProfile First{}, Second{};
    // PaintTwoSides dereferences this, so it must point to a reading table that outlives the call;
    // both callers point it at a local.
    const study::TReadingTable* Reading = nullptr;
};

void PaintTwoSides(QPainter& painter, QRectF page, const TTwoSides& sides,
                   const QDateTime& printed) {
    // Seven widths: the label column and six reading columns.
    const TPageTable table = ReadingTable(*sides.Reading, {2, 1, 1, 1, 1, 1.1, 1.5});
    // The key gives each side's line and marker style, the colour meaning, a blank line, and then
    // the effect-size and Holm notes; `More` follows.
    QStringList key = {
        sides.FirstName + QStringLiteral(": сплошные линии, закрашенные маркеры, столбцы слева."),
        sides.SecondName +
            QStringLiteral(": штриховые линии, полые маркеры, заштрихованные столбцы справа."),
        QStringLiteral("Красным — идеальное, синим — реальное состояние."), QString(),
        sides.EffectNote + QStringLiteral(" * p с поправкой Холма ") +
            QString::fromStdString(study::RussianHolmScope(*sides.Reading)) +
            QStringLiteral("; ● и полужирный шрифт — p < 0.05 хотя бы по одному критерию.")};
    key += sides.More;
    // The key and the table are built before the charts. The lambda captures them by reference,
    // which holds because the comparison charts are painted within this call.
    WithComparisonCharts(sides.First, sides.Second, sides.FirstTag, sides.SecondTag, sides.Foot,
                         [&](const profile::TProfileModels& models) {
                             PaintStudyPage(painter, page, sides.Title, {sides.Heading}, models,
                                            key, table, printed, sides.Below);
                         });
}

} // namespace

void PaintGroupPage(QPainter& painter, QRectF page, const TGroupPage& content) {
    const analysis::TScoreStatistics& s = *content.Statistics;
    chart::TChartModel og;
    chart::TChartModel pa;
    chart::TChartModel e;
    // The profile models refer to og, pa and e, which stay alive until PaintStudyPage returns.
    const profile::TProfileModels models = profile::ConfigureProfileModels(og, pa, e);
    profile::PlotMeans(models, s.Means(), content.Heading);

    const study::TReadingTable reading = study::GroupReading(s);
    const TPageTable table = ReadingTable(reading, {2.2, 1, 1, 1, 1, 1, 1});
    const QStringList key = {
        content.Heading,
        QStringLiteral("Линии и столбцы — средние баллы группы; красным — идеальное, синим — "
                       "реальное состояние."),
        QStringLiteral("Ст. откл. — стандартное отклонение (n − 1).")};
    // No heading lines; the group's heading appears as the key's first line instead.
    PaintStudyPage(painter, page, QStringLiteral("Анкета Мильмана: профиль группы"), {}, models,
                   key, table, content.Printed);
}

// RenderPdf receives a callback that paints the page into the rectangle it supplies.
QByteArray RenderGroupPdf(const TGroupPage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintGroupPage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: профиль группы"));
}

void PaintComparePage(QPainter& painter, QRectF page, const TComparePage& content) {
    const study::TComparison& c = *content.Comparison;
    const study::TReadingTable reading = study::CompareReading(c.Scores);
    const QString a = QString::fromStdString(c.A.Label);
    const QString b = QString::fromStdString(c.B.Label);
    TTwoSides sides;
    sides.Title = QStringLiteral("Анкета Мильмана: сравнение групп");
    // n on each side is its group's record count.
    sides.Heading =
        QStringLiteral("A: %1, n = %2     B: %3, n = %4")
            .arg(a, QString::number(c.A.Records.size()), b, QString::number(c.B.Records.size()));
    // In the comparison the chart tags and the key names are the same letters.
    sides.FirstTag = sides.FirstName = QStringLiteral("A");
    sides.SecondTag = sides.SecondName = QStringLiteral("B");
    sides.Foot = QStringLiteral("Средние баллы: A — %1, B — %2").arg(a, b);
    sides.EffectNote = QStringLiteral("d — d Коэна.");
    sides.First = c.StatisticsA.Means();
    sides.Second = c.StatisticsB.Means();
    sides.Reading = &reading;
    PaintTwoSides(painter, page, sides, content.Printed);
}

QByteArray RenderComparePdf(const TComparePage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintComparePage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: сравнение групп"));
}

void PaintRetestPage(QPainter& painter, QRectF page, const TRetestPage& content) {
    const study::TRetest& r = *content.Retest;
    const study::TReadingTable reading = study::RetestReading(r.Scores);
    TTwoSides sides;
    sides.Title = QStringLiteral("Анкета Мильмана: повторное тестирование");
    sides.Heading =
        QStringLiteral("Сессия 1: %1     Сессия 2: %2     пар по коду: %3")
            .arg(QString::fromStdString(r.First.Label), QString::fromStdString(r.Second.Label),
                 QString::number(r.Pairing.Pairs.size()));
    sides.FirstTag = QStringLiteral("1");
    sides.SecondTag = QStringLiteral("2");
    sides.FirstName = QStringLiteral("Сессия 1");
    sides.SecondName = QStringLiteral("Сессия 2");
    sides.Foot = QStringLiteral("Средние баллы пар: сессия 1 и сессия 2");
    sides.EffectNote = QStringLiteral("d_z — средняя разность, делённая на её ст. откл.");
    // A blank line and then the unpaired summary follow the key; the unpaired records themselves
    // are listed under the table.
    sides.More = {QString(), UnpairedLine(r.Pairing)};
    sides.Below = UnpairedRecords(r, content.CodesOnly);
    sides.First = r.Statistics1.Means();
    sides.Second = r.Statistics2.Means();
    sides.Reading = &reading;
    PaintTwoSides(painter, page, sides, content.Printed);
}

QByteArray RenderRetestPdf(const TRetestPage& content) {
    return RenderPdf(
        [&](QPainter& painter, QRectF page) { PaintRetestPage(painter, page, content); },
        QStringLiteral("Анкета Мильмана: повторное тестирование"));
}

namespace {

// The history grid has four columns of 90-point-high charts, each drawn from a 200 by 128 source
// client size.
constexpr int kHistoryColumns = 4;
constexpr double kHistoryChartHeight = 90;
constexpr QSize kHistoryChartClient(200, 128);

// Where chart `chart` of a history goes: the general-life scales in the first
// two rows, the work/study scales in the next two, the emotional scores in
// the fifth.
QRectF HistoryChartPlace(int chart, double top) {
    constexpr int scales = record::kScaleCount;
    // The chart index picks one of three blocks of kScaleCount charts, each block starting on its
    // own pair of rows. For chart = scales + 5: block 1, within 5, row 2 + 5 / 4 = 3, column 1.
    const int block = chart < scales ? 0 : chart < 2 * scales ? 1 : 2;
    const int within = chart - block * scales;
    const int row = 2 * block + within / kHistoryColumns;
    const int column = within % kHistoryColumns;
    // Four columns share the content width with half-gap spacing between them, and rows are spaced
    // by half a gap too.
    const double width = (kContentWidth - (kHistoryColumns - 1) * kGap / 2) / kHistoryColumns;
    return {kMargin + column * (width + kGap / 2), top + row * (kHistoryChartHeight + kGap / 2),
            width, kHistoryChartHeight};
}

// "01.09.2021", or "?" for a date that cannot be read.
QString LongDate(const std::string& tested) {
    // Reads "YYYY-MM-DD…" by position, without checking separators: "2021-09-01 10:00" gives
    // "01.09.2021". Anything shorter than 10 characters gives "?".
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
    // ScoreTable's rules are for the full table, so they are replaced by the ones inside [from,
    // to), rebased. For from 16 and to 32, rules 20 and 27 become 4 and 11. A rule after the
    // slice's last row is dropped by rule + 1 < to.
    table.RuleAfter.clear();
    for (const std::size_t rule : SphereRules()) {
        if (rule >= from && rule + 1 < to) {
            table.RuleAfter.push_back(rule - from);
        }
    }
    for (std::size_t i = from; i < to; ++i) {
        // A row is marked only when its RCI exists and IsReliableChange accepts it.
        const bool reliable = change.Rci[i] && analysis::IsReliableChange(*change.Rci[i]);
        QStringList row = {(reliable ? QStringLiteral("● ") : QString()) + ScoreLabel(i),
                           QString::number(change.First[i]), QString::number(change.Last[i]),
                           SignedChange(change.Change[i])};
        if (withRci) {
            // Fixed prints a dash where this score has no RCI.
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
    // Sessions must not be empty, since front() and back() are read. The dates are those of the
    // first and last listed sessions.
    const std::string& first = content.Records[history.Sessions.front()].Id.Tested;
    const std::string& last = content.Records[history.Sessions.back()].Id.Tested;
    return {who, QStringLiteral("Сессий: %1, первая — %2, последняя — %3")
                     .arg(history.Sessions.size())
                     .arg(LongDate(first), LongDate(last))};
}

} // namespace

QString SignedChange(double change) {
    // Only a positive change gets "+". A negative change keeps its own minus sign, and zero prints
    // as "0".
    return change > 0 ? QStringLiteral("+") + QString::number(change) : QString::number(change);
}

void PaintHistoryPage(QPainter& painter, QRectF page, const THistoryPage& content) {
    // A null Reliabilities is replaced by a value-initialised static set, so ChangeOf always gets
    // a reference. withRci is true only if some score has a value.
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
        // Unlike PaintStudyPage, each heading line here is elided on the right to the content
        // width.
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
        // Each session holds a pointer to its record's profile in content.Records, which must
        // outlive the chart loop.
        sessions.push_back({profile::SessionLabel(r.Id.Tested), &r.Profile});
    }
    double chartsBottom = y;
    // Each small chart gets a fresh model, and chartsBottom keeps the lowest bottom so the tables
    // start below every chart.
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
    // The left table holds scores 0 to kProfileSize / 2 - 1 and the right one the rest; only the
    // left table's height places the note below them.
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
    // The note is word-wrapped in a box 40 points high.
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
