#include "analysis/Tables.h"

#include "analysis/ScoreNames.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace analysis {
namespace {

using record::kProfileSize;
using tables::TCell;
using tables::TColumn;
using tables::TColumnType;
using tables::TTable;

TColumn Text(std::string name, std::string label) {
    return {std::move(name), std::move(label), TColumnType::Text};
}
TColumn Number(std::string name, std::string label) {
    return {std::move(name), std::move(label), TColumnType::Number};
}
TColumn DateTime(std::string name, std::string label) {
    return {std::move(name), std::move(label), TColumnType::DateTime};
}

TCell Optional(const std::optional<double>& value) {
    return value ? TCell(*value) : TCell();
}
TCell Optional(const std::optional<std::int32_t>& value) {
    return value ? TCell(static_cast<double>(*value)) : TCell();
}
TCell TextCell(const std::string& text) {
    return TCell(text);
}
TCell DateTimeCell(const std::string& text) {
    return text.empty() ? TCell() : TCell(text);
}

void AddScoreColumns(std::vector<TColumn>& columns) {
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        columns.push_back(Number(ScoreColumnNames()[i], ScoreLabels()[i]));
    }
}

// The columns that name a record: file, code, name, tested and, where asked,
// the identification line; the ones that may name the respondent left out
// with CodesOnly.
std::vector<TColumn> RecordColumns(TTableOptions options, bool identification) {
    std::vector<TColumn> columns;
    if (!options.CodesOnly) {
        columns.push_back(Text("file", "Файл записи"));
    }
    columns.push_back(Text("code", "Код"));
    if (!options.CodesOnly) {
        columns.push_back(Text("name", "Имя"));
    }
    columns.push_back(DateTime("tested", "Дата тестирования"));
    if (identification && !options.CodesOnly) {
        columns.push_back(Text("identification", "Строка идентификации"));
    }
    return columns;
}

// Fills RecordColumns from `column` on; returns the column after them.
std::size_t FillRecord(const TRespondent& r, TTableOptions options, bool identification,
                       std::vector<TCell>& cells, std::size_t column) {
    if (!options.CodesOnly) {
        cells[column++] = TextCell(r.File);
    }
    cells[column++] = TextCell(r.Id.Code);
    if (!options.CodesOnly) {
        cells[column++] = TextCell(r.Id.Name);
    }
    cells[column++] = DateTimeCell(r.Id.Tested);
    if (identification && !options.CodesOnly) {
        cells[column++] = TextCell(r.Identification);
    }
    return column;
}

// The columns of one record in the scores table and how a row fills them.
std::vector<TColumn> RespondentColumns(TTableOptions options) {
    std::vector<TColumn> columns = RecordColumns(options, true);
    AddScoreColumns(columns);
    return columns;
}

void FillRespondent(const TRespondent& r, TTableOptions options, std::vector<TCell>& cells,
                    std::size_t column) {
    column = FillRecord(r, options, true, cells, column);
    for (std::int32_t score : r.Profile) {
        cells[column++] = static_cast<double>(score);
    }
}

// The ASCII letters of the seven scales in column names, in the charts' order.
constexpr std::array<const char*, record::kScaleCount> kScaleLetters = {"P", "K",  "S", "O",
                                                                        "D", "DR", "OD"};
// The spheres as the labels of the scores name them.
constexpr std::array<const char*, 2> kSphereLabels = {"Общежитейская сфера",
                                                      "Рабочая (учебная) сфера"};

// The Russian letters of scale `k` (П ... ОД), without the chart's padding.
std::string ScaleLetter(std::size_t k) {
    const std::string_view label = record::ScaleLabelsUtf8()[k];
    return std::string(label.substr(label.find_first_not_of(' ')));
}

// gl_gap_P ... gl_r, then the same for ws.
std::vector<TColumn> FigureColumns() {
    std::vector<TColumn> columns;
    for (std::size_t s = 0; s < kSpherePrefixes.size(); ++s) {
        const std::string prefix = std::string(kSpherePrefixes[s]) + "_";
        const std::string sphere = std::string(kSphereLabels[s]) + ": ";
        for (std::size_t k = 0; k < kScaleLetters.size(); ++k) {
            columns.push_back(Number(prefix + "gap_" + kScaleLetters[k],
                                     sphere + "реал − идеал, " + ScaleLetter(k)));
        }
        columns.push_back(Number(prefix + "d", sphere + "расстояние d"));
        columns.push_back(Number(prefix + "level", sphere + "уровень"));
        columns.push_back(Number(prefix + "spread", sphere + "разброс"));
        columns.push_back(Number(prefix + "shape", sphere + "форма"));
        columns.push_back(Number(prefix + "r", sphere + "r идеал–реал"));
    }
    return columns;
}

void FillFigures(const TProfileFigures& figures, std::vector<TCell>& cells, std::size_t column) {
    for (const TSphereFigures& sphere : figures) {
        for (std::int32_t gap : sphere.Gap) {
            cells[column++] = static_cast<double>(gap);
        }
        cells[column++] = sphere.D;
        cells[column++] = sphere.Level;
        cells[column++] = sphere.Spread;
        cells[column++] = sphere.Shape;
        cells[column++] = Optional(sphere.R);
    }
}

std::vector<TColumn> StandingColumns() {
    return {Text("score", "Шкала"),
            Number("value", "Балл"),
            Number("ref_n", "Локальная группа: число записей"),
            Number("ref_mean", "Локальная группа: среднее"),
            Number("ref_sd", "Локальная группа: стандартное отклонение"),
            Number("z", "z-оценка"),
            Number("t", "T-балл линейный, 50 + 10z"),
            Number("pr", "Процентильный ранг"),
            Number("normal_t", "T-балл нормализованный"),
            Number("sten", "Стен"),
            Number("ch_below", "Оценка доли ниже балла, % (Кроуфорд и Хауэлл)")};
}

void FillStanding(const TScoreStanding& s, std::size_t score, std::vector<TCell>& cells,
                  std::size_t column) {
    cells[column++] = TextCell(ScoreColumnNames()[score]);
    cells[column++] = s.Value;
    cells[column++] = static_cast<double>(s.RefN);
    cells[column++] = Optional(s.RefMean);
    cells[column++] = Optional(s.RefSd);
    cells[column++] = Optional(s.Z);
    cells[column++] = Optional(s.T);
    cells[column++] = Optional(s.Pr);
    cells[column++] = Optional(s.NormalT);
    cells[column++] = Optional(s.Sten);
    cells[column++] = Optional(s.ChBelow);
}

// The leading columns of a pair: code, name, file_1, file_2, tested_1, tested_2.
std::vector<TColumn> PairColumns(TTableOptions options) {
    std::vector<TColumn> columns;
    columns.push_back(Text("code", "Код"));
    if (!options.CodesOnly) {
        columns.push_back(Text("name", "Имя"));
        columns.push_back(Text("file_1", "Файл записи, сессия 1"));
        columns.push_back(Text("file_2", "Файл записи, сессия 2"));
    }
    columns.push_back(DateTime("tested_1", "Дата тестирования, сессия 1"));
    columns.push_back(DateTime("tested_2", "Дата тестирования, сессия 2"));
    return columns;
}

std::size_t FillPair(const TRespondent& one, const TRespondent& two, TTableOptions options,
                     std::vector<TCell>& cells) {
    std::size_t column = 0;
    cells[column++] = TextCell(one.Id.Code);
    if (!options.CodesOnly) {
        cells[column++] = TextCell(one.Id.Name.empty() ? two.Id.Name : one.Id.Name);
        cells[column++] = TextCell(one.File);
        cells[column++] = TextCell(two.File);
    }
    cells[column++] = DateTimeCell(one.Id.Tested);
    cells[column++] = DateTimeCell(two.Id.Tested);
    return column;
}

std::vector<TColumn> SummaryColumns() {
    return {Text("score", "Шкала"),    Number("n", "Число записей"),
            Number("mean", "Среднее"), Number("sd", "Стандартное отклонение"),
            Number("min", "Минимум"),  Number("median", "Медиана"),
            Number("max", "Максимум")};
}

void FillSummary(const TScoreStatistics& s, std::size_t score, std::vector<TCell>& cells,
                 std::size_t column) {
    cells[column++] = TextCell(ScoreColumnNames()[score]);
    cells[column++] = static_cast<double>(s.Count());
    cells[column++] = Optional(s.Mean(score));
    cells[column++] = Optional(s.Sd(score));
    cells[column++] = Optional(s.Min(score));
    cells[column++] = Optional(s.Median(score));
    cells[column++] = Optional(s.Max(score));
}

// "code twice in this session, also in FILE": why `u` has no pair, naming the
// other records with its code unless the table leaves file paths out.
std::string UnpairedReason(std::span<const TRespondent> first, std::span<const TRespondent> second,
                           const TPairing::TUnpaired& u, TTableOptions options) {
    using TReason = TPairing::TReason;
    if (u.Reason == TReason::NoCode) {
        return "no code";
    }
    if (u.Reason == TReason::NoPartner) {
        return "no partner";
    }
    const bool here = u.Reason == TReason::CodeRepeated;
    const std::size_t times = u.Namesakes.size() + (here ? 1 : 0);
    std::string reason = "code " +
                         (times == 2 ? std::string("twice") : std::to_string(times) + " times") +
                         (here ? " in this session" : " in the other session");
    if (options.CodesOnly) {
        return reason;
    }
    const bool inFirst = (u.Session == 1) == here;
    const std::span<const TRespondent> records = inFirst ? first : second;
    reason += here ? ", also in " : ": ";
    for (std::size_t k = 0; k < u.Namesakes.size(); ++k) {
        reason += (k == 0 ? "" : ", ") + records[u.Namesakes[k]].File;
    }
    return reason;
}

// A pair's row as messages name it: the files of both sessions.
std::function<std::string(std::size_t)> PairName(std::span<const TRespondent> first,
                                                 std::span<const TRespondent> second,
                                                 const TPairing& pairing) {
    return [first, second, &pairing](std::size_t row) {
        return first[pairing.Pairs[row].First].File + ", " + second[pairing.Pairs[row].Second].File;
    };
}

} // namespace

std::string TextsTooLong(const TRespondent& respondent, TTableOptions options,
                         const tables::TTableFormats& formats) {
    // The texts the tables show, under their columns' names.
    std::vector<std::pair<const char*, const std::string*>> texts;
    if (!options.CodesOnly) {
        texts.emplace_back("file", &respondent.File);
    }
    texts.emplace_back("code", &respondent.Id.Code);
    if (!options.CodesOnly) {
        texts.emplace_back("name", &respondent.Id.Name);
        texts.emplace_back("identification", &respondent.Identification);
    }
    for (const auto& [column, text] : texts) {
        const std::string what = std::string("\"") + column + "\" is ";
        if (formats.Xlsx && tables::CharacterCount(*text) > tables::kXlsxTextLimit) {
            return what + std::to_string(tables::CharacterCount(*text)) +
                   " characters long, more than a workbook cell holds (" +
                   std::to_string(tables::kXlsxTextLimit) + ")";
        }
        if (formats.Sav && text->size() > tables::kSavTextLimit) {
            return what + std::to_string(text->size()) +
                   " bytes long, more than an SPSS string holds (" +
                   std::to_string(tables::kSavTextLimit) + ")";
        }
    }
    return {};
}

TTable ScoresTable(std::span<const TRespondent> records, TTableOptions options) {
    TTable table{kScoresSheet, RespondentColumns(options), records.size(), {}};
    table.Row = [records, options](std::size_t row, std::vector<TCell>& cells) {
        FillRespondent(records[row], options, cells, 0);
    };
    table.RowName = [records](std::size_t row) { return records[row].File; };
    return table;
}

TTable FiguresTable(std::span<const TRespondent> records, TTableOptions options) {
    std::vector<TColumn> columns = RecordColumns(options, false);
    for (TColumn& column : FigureColumns()) {
        columns.push_back(std::move(column));
    }
    TTable table{kFiguresSheet, std::move(columns), records.size(), {}};
    table.Row = [records, options](std::size_t row, std::vector<TCell>& cells) {
        const std::size_t column = FillRecord(records[row], options, false, cells, 0);
        FillFigures(FiguresOf(records[row].Profile), cells, column);
    };
    table.RowName = [records](std::size_t row) { return records[row].File; };
    return table;
}

TTable StandingTable(std::span<const TRespondent> records, TStandingOf standingOf,
                     TTableOptions options) {
    std::vector<TColumn> columns = RecordColumns(options, false);
    for (TColumn& column : StandingColumns()) {
        columns.push_back(std::move(column));
    }
    // Rows come in order, a record's scores one after another: its standing
    // is worked out once for all of them, and only one is held at a time.
    struct TCache {
        std::optional<std::size_t> Record;
        TStanding Standing;
    };
    auto cache = std::make_shared<TCache>();
    TTable table{kStandingSheet, std::move(columns), records.size() * kProfileSize, {}};
    table.Row = [records, standingOf = std::move(standingOf), options,
                 cache](std::size_t row, std::vector<TCell>& cells) {
        const std::size_t record = row / kProfileSize;
        const std::size_t score = row % kProfileSize;
        if (cache->Record != record) {
            cache->Standing = standingOf(record);
            cache->Record = record;
        }
        const std::size_t column = FillRecord(records[record], options, false, cells, 0);
        FillStanding(cache->Standing[score], score, cells, column);
    };
    table.RowName = [records](std::size_t row) { return records[row / kProfileSize].File; };
    return table;
}

TTable GroupsScoresTable(const TLabelledGroup& a, const TLabelledGroup& b, TTableOptions options) {
    std::vector<TColumn> columns = {Text("group", "Группа")};
    for (TColumn& column : RespondentColumns(options)) {
        columns.push_back(std::move(column));
    }
    TTable table{kScoresSheet, std::move(columns), a.Records.size() + b.Records.size(), {}};
    table.Row = [a, b, options](std::size_t row, std::vector<TCell>& cells) {
        const bool inA = row < a.Records.size();
        const TLabelledGroup& group = inA ? a : b;
        cells[0] = TextCell(group.Label);
        FillRespondent(group.Records[inA ? row : row - a.Records.size()], options, cells, 1);
    };
    table.RowName = [a, b](std::size_t row) {
        return row < a.Records.size() ? a.Records[row].File
                                      : b.Records[row - a.Records.size()].File;
    };
    return table;
}

TTable PairsScoresTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                        const TPairing& pairing, TTableOptions options) {
    std::vector<TColumn> columns = PairColumns(options);
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        for (const char* session : {"1", "2"}) {
            columns.push_back(Number(ScoreColumnNames()[i] + "_" + session,
                                     ScoreLabels()[i] + " (сессия " + session + ")"));
        }
    }
    TTable table{kScoresSheet, std::move(columns), pairing.Pairs.size(), {}};
    table.Row = [first, second, &pairing, options](std::size_t row, std::vector<TCell>& cells) {
        const TRespondent& one = first[pairing.Pairs[row].First];
        const TRespondent& two = second[pairing.Pairs[row].Second];
        std::size_t column = FillPair(one, two, options, cells);
        for (std::size_t i = 0; i < kProfileSize; ++i) {
            cells[column++] = static_cast<double>(one.Profile[i]);
            cells[column++] = static_cast<double>(two.Profile[i]);
        }
    };
    table.RowName = PairName(first, second, pairing);
    return table;
}

TTable SummaryTable(const TScoreStatistics& statistics) {
    TTable table{kSummarySheet, SummaryColumns(), kProfileSize, {}};
    table.Row = [&statistics](std::size_t row, std::vector<TCell>& cells) {
        FillSummary(statistics, row, cells, 0);
    };
    return table;
}

TTable GroupsSummaryTable(const std::string& labelA, const TScoreStatistics& a,
                          const std::string& labelB, const TScoreStatistics& b,
                          const std::string& groupColumn) {
    std::vector<TColumn> columns = {
        Text(groupColumn, groupColumn == "group" ? "Группа" : "Сессия")};
    for (TColumn& column : SummaryColumns()) {
        columns.push_back(std::move(column));
    }
    TTable table{kSummarySheet, std::move(columns), 2 * kProfileSize, {}};
    table.Row = [labelA, &a, labelB, &b](std::size_t row, std::vector<TCell>& cells) {
        const bool inA = row < kProfileSize;
        cells[0] = TextCell(inA ? labelA : labelB);
        FillSummary(inA ? a : b, inA ? row : row - kProfileSize, cells, 1);
    };
    return table;
}

TTable CompareTable(const TGroupComparisons& comparisons) {
    TTable table{kCompareSheet,
                 {Text("score", "Шкала"), Number("n_a", "Число записей, группа A"),
                  Number("mean_a", "Среднее, группа A"),
                  Number("sd_a", "Стандартное отклонение, группа A"),
                  Number("n_b", "Число записей, группа B"), Number("mean_b", "Среднее, группа B"),
                  Number("sd_b", "Стандартное отклонение, группа B"),
                  Number("diff", "Разность средних, A − B"),
                  Number("diff_ci_low", "95 % интервал разности, нижняя граница"),
                  Number("diff_ci_high", "95 % интервал разности, верхняя граница"),
                  Number("welch_t", "t Уэлча"), Number("welch_df", "Степени свободы Уэлча"),
                  Number("welch_p", "p, t-критерий Уэлча"),
                  Number("welch_p_holm", "p, t-критерий Уэлча, поправка Холма"),
                  Number("mw_u", "U Манна — Уитни"), Number("mw_p", "p, критерий Манна — Уитни"),
                  Number("mw_p_holm", "p, критерий Манна — Уитни, поправка Холма"),
                  Number("cohen_d", "d Коэна"), Number("hedges_g", "g Хеджеса")},
                 kProfileSize,
                 {}};
    table.Row = [&comparisons](std::size_t row, std::vector<TCell>& cells) {
        const TGroupComparison& c = comparisons.Scores[row];
        cells = {TextCell(ScoreColumnNames()[row]),
                 static_cast<double>(c.NA),
                 Optional(c.MeanA),
                 Optional(c.SdA),
                 static_cast<double>(c.NB),
                 Optional(c.MeanB),
                 Optional(c.SdB),
                 Optional(c.Diff),
                 Optional(c.DiffCiLow),
                 Optional(c.DiffCiHigh),
                 Optional(c.WelchT),
                 Optional(c.WelchDf),
                 Optional(c.WelchP),
                 Optional(comparisons.WelchPHolm[row]),
                 Optional(c.MwU),
                 Optional(c.MwP),
                 Optional(comparisons.MwPHolm[row]),
                 Optional(c.CohenD),
                 Optional(c.HedgesG)};
    };
    return table;
}

TTable RetestTable(const TPairedComparisons& comparisons) {
    TTable table{
        kRetestSheet,
        {Text("score", "Шкала"), Number("n_pairs", "Число пар"),
         Number("mean_1", "Среднее, сессия 1"), Number("mean_2", "Среднее, сессия 2"),
         Number("mean_diff", "Средняя разность, 2 − 1"),
         Number("sd_diff", "Стандартное отклонение разности"),
         Number("diff_ci_low", "95 % интервал разности, нижняя граница"),
         Number("diff_ci_high", "95 % интервал разности, верхняя граница"),
         Number("t", "t парного критерия"), Number("df", "Степени свободы"),
         Number("p", "p, парный t-критерий"),
         Number("p_holm", "p, парный t-критерий, поправка Холма"),
         Number("wilcoxon_v", "V Уилкоксона"), Number("wilcoxon_p", "p, критерий Уилкоксона"),
         Number("wilcoxon_p_holm", "p, критерий Уилкоксона, поправка Холма"), Number("d_z", "d_z")},
        kProfileSize,
        {}};
    table.Row = [&comparisons](std::size_t row, std::vector<TCell>& cells) {
        const TPairedComparison& c = comparisons.Scores[row];
        cells = {TextCell(ScoreColumnNames()[row]),
                 static_cast<double>(c.NPairs),
                 Optional(c.Mean1),
                 Optional(c.Mean2),
                 Optional(c.MeanDiff),
                 Optional(c.SdDiff),
                 Optional(c.DiffCiLow),
                 Optional(c.DiffCiHigh),
                 Optional(c.T),
                 Optional(c.Df),
                 Optional(c.P),
                 Optional(comparisons.PHolm[row]),
                 Optional(c.WilcoxonV),
                 Optional(c.WilcoxonP),
                 Optional(comparisons.WilcoxonPHolm[row]),
                 Optional(c.Dz)};
    };
    return table;
}

TTable ChangesTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                    const TPairing& pairing, TTableOptions options) {
    std::vector<TColumn> columns = PairColumns(options);
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        columns.push_back(Number(ScoreColumnNames()[i], ScoreLabels()[i] + ", изменение 2 − 1"));
    }
    TTable table{"Изменения", std::move(columns), pairing.Pairs.size(), {}};
    table.Row = [first, second, &pairing, options](std::size_t row, std::vector<TCell>& cells) {
        const TRespondent& one = first[pairing.Pairs[row].First];
        const TRespondent& two = second[pairing.Pairs[row].Second];
        std::size_t column = FillPair(one, two, options, cells);
        for (std::size_t i = 0; i < kProfileSize; ++i) {
            cells[column++] = static_cast<double>(two.Profile[i] - one.Profile[i]);
        }
    };
    table.RowName = PairName(first, second, pairing);
    return table;
}

TTable UnpairedTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                     const TPairing& pairing, TTableOptions options) {
    std::vector<TColumn> columns = {Number("session", "Сессия")};
    if (!options.CodesOnly) {
        columns.push_back(Text("file", "Файл записи"));
    }
    columns.push_back(Text("code", "Код"));
    columns.push_back(Text("reason", "Причина"));
    TTable table{"Без пары", std::move(columns), pairing.Unpaired.size(), {}};
    table.Row = [first, second, &pairing, options](std::size_t row, std::vector<TCell>& cells) {
        const TPairing::TUnpaired& u = pairing.Unpaired[row];
        const TRespondent& r = u.Session == 1 ? first[u.Index] : second[u.Index];
        std::size_t column = 0;
        cells[column++] = static_cast<double>(u.Session);
        if (!options.CodesOnly) {
            cells[column++] = TextCell(r.File);
        }
        cells[column++] = TextCell(r.Id.Code);
        cells[column++] = TextCell(UnpairedReason(first, second, u, options));
    };
    table.RowName = [first, second, &pairing](std::size_t row) {
        const TPairing::TUnpaired& u = pairing.Unpaired[row];
        return (u.Session == 1 ? first[u.Index] : second[u.Index]).File;
    };
    return table;
}

TTable HistoryTable(std::span<const TRespondent> records, const THistories& histories,
                    TTableOptions options) {
    // Each row's history and session, made once: rows are asked for by number.
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    for (std::size_t h = 0; h < histories.Histories.size(); ++h) {
        for (std::size_t s = 0; s < histories.Histories[h].Sessions.size(); ++s) {
            rows.emplace_back(h, s);
        }
    }
    std::vector<TColumn> columns = {Text("code", "Код"), Number("session", "Сессия")};
    if (!options.CodesOnly) {
        columns.push_back(Text("file", "Файл записи"));
        columns.push_back(Text("name", "Имя"));
    }
    columns.push_back(DateTime("tested", "Дата тестирования"));
    AddScoreColumns(columns);
    auto index = [&histories, rows](std::size_t row) {
        return histories.Histories[rows[row].first].Sessions[rows[row].second];
    };
    TTable table{kHistorySheet, std::move(columns), rows.size(), {}};
    table.Row = [records, &histories, rows, index, options](std::size_t row,
                                                            std::vector<TCell>& cells) {
        const TRespondent& r = records[index(row)];
        std::size_t column = 0;
        cells[column++] = TextCell(histories.Histories[rows[row].first].Code);
        cells[column++] = static_cast<double>(rows[row].second + 1);
        if (!options.CodesOnly) {
            cells[column++] = TextCell(r.File);
            cells[column++] = TextCell(r.Id.Name);
        }
        cells[column++] = DateTimeCell(r.Id.Tested);
        for (std::int32_t score : r.Profile) {
            cells[column++] = static_cast<double>(score);
        }
    };
    table.RowName = [records, index](std::size_t row) { return records[index(row)].File; };
    return table;
}

TTable HistoryChangeTable(std::span<const TRespondent> records, const THistories& histories,
                          const TReliabilities& reliabilities, const std::string& reliabilitySource,
                          TTableOptions options) {
    std::vector<TColumn> columns = {Text("code", "Код")};
    if (!options.CodesOnly) {
        columns.push_back(Text("name", "Имя"));
    }
    columns.push_back(Number("sessions", "Число сессий"));
    columns.push_back(DateTime("first_tested", "Дата первой сессии"));
    columns.push_back(DateTime("last_tested", "Дата последней сессии"));
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        columns.push_back(Number(ScoreColumnNames()[i],
                                 ScoreLabels()[i] + ", изменение от первой сессии к последней"));
    }
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        if (reliabilities[i]) {
            columns.push_back(Number(ScoreColumnNames()[i] + "_rci",
                                     ScoreLabels()[i] + ", индекс надёжного изменения (" +
                                         reliabilitySource + ")"));
        }
    }
    TTable table{kHistoryChangeSheet, std::move(columns), histories.Histories.size(), {}};
    table.Row = [records, &histories, &reliabilities, options](std::size_t row,
                                                               std::vector<TCell>& cells) {
        const THistory& history = histories.Histories[row];
        const THistoryChange change = ChangeOf(records, history, reliabilities);
        std::size_t column = 0;
        cells[column++] = TextCell(history.Code);
        if (!options.CodesOnly) {
            cells[column++] = TextCell(HistoryName(records, history));
        }
        cells[column++] = static_cast<double>(history.Sessions.size());
        cells[column++] = DateTimeCell(records[history.Sessions.front()].Id.Tested);
        cells[column++] = DateTimeCell(records[history.Sessions.back()].Id.Tested);
        for (double d : change.Change) {
            cells[column++] = d;
        }
        for (std::size_t i = 0; i < kProfileSize; ++i) {
            if (reliabilities[i]) {
                cells[column++] = Optional(change.Rci[i]);
            }
        }
    };
    table.RowName = [records, &histories](std::size_t row) {
        return records[histories.Histories[row].Sessions.front()].File;
    };
    return table;
}

} // namespace analysis
