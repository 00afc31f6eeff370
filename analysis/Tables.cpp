/*
 * Builds the program's output tables. Each is a tables::TFieldList of columns with getter lambdas,
 * plus a row function that turns a row number into a small struct of pointers into the caller's
 * data. Table takes the fields, the row count and that function, and most tables also get a
 * RowName that names a row by its record's file. Spans, pointers and references are captured, so
 * the records, pairing, histories, statistics and comparisons must outlive the returned table.
 * TTableOptions::CodesOnly drops every column holding a file path, a name or the identification
 * line.
 */
#include "analysis/Tables.h"

#include "record/ScoreNames.h"
#include "tables/Fields.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace analysis {
namespace {

using record::kProfileSize;
using record::ScoreColumnNames;
using record::ScoreLabels;
using tables::TCell;
using tables::TColumn;
using tables::TColumnType;
using tables::TTable;

// These are shorthands for a column's name, label and type.
TColumn Text(std::string name, std::string label) {
    return {std::move(name), std::move(label), TColumnType::Text};
}
TColumn Number(std::string name, std::string label) {
    return {std::move(name), std::move(label), TColumnType::Number};
}
TColumn DateTime(std::string name, std::string label) {
    return {std::move(name), std::move(label), TColumnType::DateTime};
}

// An unset figure becomes an empty cell rather than a number, so undefined statistics stay blank.
TCell Optional(const std::optional<double>& value) {
    return value ? TCell(*value) : TCell();
}
TCell Optional(const std::optional<std::int32_t>& value) {
    return value ? TCell(static_cast<double>(*value)) : TCell();
}
// An empty test date gives an empty cell, not an empty text, in a DateTime column.
TCell DateTimeCell(const std::string& text) {
    return text.empty() ? TCell() : TCell(text);
}

template <class TRow> using TFields = tables::TFieldList<TRow>;

// Counts go into Number cells as doubles.
double Count(std::size_t count) {
    return static_cast<double>(count);
}

// The columns that name a record: file, code, name, tested and, where asked,
// the identification line; the ones that may name the respondent left out
// with CodesOnly. A row shows the record its member Record points to.
template <class TRow>
void AddRecordFields(TFields<TRow>& fields, TTableOptions options, bool identification) {
    // With CodesOnly, the file, the name and the identification line are left out; the code and
    // the test date always stay.
    if (!options.CodesOnly) {
        fields.Add(Text("file", "Файл записи"), [](const TRow& row) { return row.Record->File; });
    }
    fields.Add(Text("code", "Код"), [](const TRow& row) { return row.Record->Id.Code; });
    if (!options.CodesOnly) {
        fields.Add(Text("name", "Имя"), [](const TRow& row) { return row.Record->Id.Name; });
    }
    fields.Add(DateTime("tested", "Дата тестирования"),
               [](const TRow& row) { return DateTimeCell(row.Record->Id.Tested); });
    // Only ScoresTable and GroupsScoresTable pass identification as true.
    if (identification && !options.CodesOnly) {
        fields.Add(Text("identification", "Строка идентификации"),
                   [](const TRow& row) { return row.Record->Identification; });
    }
}

// The columns of the 32 scores: each under its column name, labelled with
// its label and `labelSuffix`.
std::vector<TColumn> ScoreColumns(const std::string& labelSuffix) {
    std::vector<TColumn> columns;
    columns.reserve(kProfileSize);
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        // Column i gets score i's column name, with its label followed by labelSuffix.
        columns.push_back(Number(ScoreColumnNames()[i], ScoreLabels()[i] + labelSuffix));
    }
    return columns;
}

// The 32 scores of the record a row's member Record points to.
template <class TRow> void AddScoreFields(TFields<TRow>& fields) {
    // Each of the 32 columns reads the profile entry at that column's index.
    fields.AddEach(ScoreColumns(""), [](const TRow& row, std::size_t i) {
        return static_cast<double>(row.Record->Profile[i]);
    });
}

// A row of one record.
struct TRecordRow {
    const TRespondent* Record = nullptr;
};

// A record and the figures of its profile.
struct TFiguresRow {
    const TRespondent* Record = nullptr;
    // Held by value: FiguresTable computes the figures afresh for each row it is asked for.
    TProfileFigures Figures;
};

// gl_gap_P ... gl_r, then the same for ws.
void AddFigureFields(TFields<TFiguresRow>& fields) {
    // Each sphere in record::kSphereNames adds its gap columns, one per scale, then d, level,
    // spread, shape and r. The second sphere's columns come after the first's.
    for (std::size_t s = 0; s < record::kSphereNames.size(); ++s) {
        const std::string prefix = std::string(record::kSphereNames[s].Column) + "_";
        const std::string sphere = std::string(record::kSphereNames[s].Label) + ": ";
        std::vector<TColumn> gaps;
        gaps.reserve(record::kScaleNames.size());
        for (const record::TScaleNames& scale : record::kScaleNames) {
            gaps.push_back(Number(prefix + "gap_" + std::string(scale.Column),
                                  sphere + "реал − идеал, " + std::string(scale.Letter)));
        }
        // s is captured by value, since the getters are called long after the loop has ended.
        fields.AddEach(std::move(gaps), [s](const TFiguresRow& row, std::size_t k) {
            return static_cast<double>(row.Figures[s].Gap[k]);
        });
        fields.Add(Number(prefix + "d", sphere + "расстояние d"),
                   [s](const TFiguresRow& row) { return row.Figures[s].D; });
        fields.Add(Number(prefix + "level", sphere + "уровень"),
                   [s](const TFiguresRow& row) { return row.Figures[s].Level; });
        fields.Add(Number(prefix + "spread", sphere + "разброс"),
                   [s](const TFiguresRow& row) { return row.Figures[s].Spread; });
        fields.Add(Number(prefix + "shape", sphere + "форма"),
                   [s](const TFiguresRow& row) { return row.Figures[s].Shape; });
        fields.Add(Number(prefix + "r", sphere + "r идеал–реал"),
                   [s](const TFiguresRow& row) { return Optional(row.Figures[s].R); });
    }
}

// A record and the standing of one of its scores.
struct TStandingRow {
    const TRespondent* Record = nullptr;
    // Points into StandingTable's cache, so it stays valid only until a row of another record is
    // asked for.
    const TScoreStanding* Standing = nullptr;
    // The score's index among the 32, used for the score column and by StandingTable to pick the
    // standing.
    std::size_t Score = 0;
};

void AddStandingFields(TFields<TStandingRow>& fields) {
    using TRow = TStandingRow;
    fields.Add(Text("score", "Шкала"),
               [](const TRow& row) { return ScoreColumnNames()[row.Score]; });
    fields.Add(Number("value", "Балл"), [](const TRow& row) { return row.Standing->Value; });
    fields.Add(Number("ref_n", "Локальная группа: число записей"),
               [](const TRow& row) { return Count(row.Standing->RefN); });
    fields.Add(Number("ref_mean", "Локальная группа: среднее"),
               [](const TRow& row) { return Optional(row.Standing->RefMean); });
    fields.Add(Number("ref_sd", "Локальная группа: стандартное отклонение"),
               [](const TRow& row) { return Optional(row.Standing->RefSd); });
    fields.Add(Number("z", "z-оценка"), [](const TRow& row) { return Optional(row.Standing->Z); });
    fields.Add(Number("t", "T-балл линейный, 50 + 10z"),
               [](const TRow& row) { return Optional(row.Standing->T); });
    fields.Add(Number("pr", "Процентильный ранг"),
               [](const TRow& row) { return Optional(row.Standing->Pr); });
    fields.Add(Number("normal_t", "T-балл нормализованный"),
               [](const TRow& row) { return Optional(row.Standing->NormalT); });
    fields.Add(Number("sten", "Стен"),
               [](const TRow& row) { return Optional(row.Standing->Sten); });
    fields.Add(Number("ch_below", "Оценка доли ниже балла, % (Кроуфорд и Хауэлл)"),
               [](const TRow& row) { return Optional(row.Standing->ChBelow); });
}

// The records of one code in two sessions.
struct TPairRow {
    const TRespondent* One = nullptr;
    const TRespondent* Two = nullptr;
};

auto PairRowOf(std::span<const TRespondent> first, std::span<const TRespondent> second,
               const TPairing& pairing) {
    // The pairing is captured by reference and the spans by value, so the pairing and both record
    // lists must outlive the table. Row r is the r-th pair, in the first session's order.
    return [first, second, &pairing](std::size_t row) {
        return TPairRow{&first[pairing.Pairs[row].First], &second[pairing.Pairs[row].Second]};
    };
}

// The leading columns of a pair: code, name, file_1, file_2, tested_1, tested_2.
void AddPairFields(TFields<TPairRow>& fields, TTableOptions options) {
    // The code shown is the first session's as written; the second session's may differ in the
    // blanks MatchingCode ignores.
    fields.Add(Text("code", "Код"), [](const TPairRow& row) { return row.One->Id.Code; });
    if (!options.CodesOnly) {
        fields.Add(Text("name", "Имя"), [](const TPairRow& row) {
            // This is the first session's name, or the second's when the first has none.
            return row.One->Id.Name.empty() ? row.Two->Id.Name : row.One->Id.Name;
        });
        fields.Add(Text("file_1", "Файл записи, сессия 1"),
                   [](const TPairRow& row) { return row.One->File; });
        fields.Add(Text("file_2", "Файл записи, сессия 2"),
                   [](const TPairRow& row) { return row.Two->File; });
    }
    fields.Add(DateTime("tested_1", "Дата тестирования, сессия 1"),
               [](const TPairRow& row) { return DateTimeCell(row.One->Id.Tested); });
    fields.Add(DateTime("tested_2", "Дата тестирования, сессия 2"),
               [](const TPairRow& row) { return DateTimeCell(row.Two->Id.Tested); });
}

// One score's figures in a group (Group 0) or in the second of two (Group 1).
struct TSummaryRow {
    const TScoreStatistics* Statistics = nullptr;
    std::size_t Score = 0;
    // Group only picks the label in GroupsSummaryTable; the figures come from whichever statistics
    // the row points to.
    std::size_t Group = 0;
};

// score, n, mean, sd, min, median, max.
void AddSummaryFields(TFields<TSummaryRow>& fields) {
    using TRow = TSummaryRow;
    fields.Add(Text("score", "Шкала"),
               [](const TRow& row) { return ScoreColumnNames()[row.Score]; });
    fields.Add(Number("n", "Число записей"),
               [](const TRow& row) { return Count(row.Statistics->Count()); });
    fields.Add(Number("mean", "Среднее"),
               [](const TRow& row) { return Optional(row.Statistics->Mean(row.Score)); });
    fields.Add(Number("sd", "Стандартное отклонение"),
               [](const TRow& row) { return Optional(row.Statistics->Sd(row.Score)); });
    fields.Add(Number("min", "Минимум"),
               [](const TRow& row) { return Optional(row.Statistics->Min(row.Score)); });
    fields.Add(Number("median", "Медиана"),
               [](const TRow& row) { return Optional(row.Statistics->Median(row.Score)); });
    fields.Add(Number("max", "Максимум"),
               [](const TRow& row) { return Optional(row.Statistics->Max(row.Score)); });
}

// The overload is chosen by the member's type: counts such as NA or NPairs become numbers, and
// optional figures go through Optional.
TCell FigureCell(std::size_t count) {
    return Count(count);
}
TCell FigureCell(const std::optional<double>& value) {
    return Optional(value);
}

// A table of the comparisons of the 32 scores (TGroupComparisons or
// TPairedComparisons), a row per score led by its name: each figure is read
// from the score's comparison or from an array of adjusted p values.
template <class TComparisons> class TComparisonFields {
public:
    using TComparison = typename decltype(TComparisons::Scores)::value_type;
    using TAdjusted = std::array<std::optional<double>, kProfileSize>;

    // The table's row number is the score index itself, so the first column names the score and
    // every later column reads Scores[score].
    explicit TComparisonFields(const TComparisons& comparisons) : comparisons_(&comparisons) {
        fields_.Add(Text("score", "Шкала"),
                    [](std::size_t score) { return ScoreColumnNames()[score]; });
    }

    // figure points to a member of one score's comparison; the cell is built from that member of
    // Scores[score].
    template <class TFigure> void Figure(TColumn column, TFigure TComparison::*figure) {
        fields_.Add(std::move(column), [c = comparisons_, figure](std::size_t score) {
            return FigureCell(c->Scores[score].*figure);
        });
    }

    // p names one of the arrays of Holm-adjusted p values that sit beside Scores, read at the
    // row's score.
    void Adjusted(TColumn column, TAdjusted TComparisons::*p) {
        fields_.Add(std::move(column),
                    [c = comparisons_, p](std::size_t score) { return Optional((c->*p)[score]); });
    }

    // A column that holds `label` on every row.
    void Label(TColumn column, std::string label) {
        // The label is moved into the getter, so the table itself holds it.
        fields_.Add(std::move(column),
                    [label = std::move(label)](std::size_t /*score*/) { return label; });
    }

    // Callable only on an rvalue. It moves fields_ into the table, after which this object has no
    // fields left, so it is called last, as std::move(f).Table(...).
    TTable Table(std::string title) && {
        return std::move(fields_).Table(std::move(title), kProfileSize,
                                        [](std::size_t score) { return score; });
    }

private:
    // The comparisons are held by pointer, so they must outlive any table made from these fields.
    const TComparisons* comparisons_;
    TFields<std::size_t> fields_;
};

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
    // times counts every record with the code in the session the reason names: the namesakes, plus
    // the record itself when that session is its own. Example: CodeRepeated with two namesakes
    // gives "code 3 times in this session", and PartnerCodeRepeated with two namesakes gives "code
    // twice in the other session".
    const std::size_t times = u.Namesakes.size() + (here ? 1 : 0);
    std::string reason = "code " +
                         (times == 2 ? std::string("twice") : std::to_string(times) + " times") +
                         (here ? " in this session" : " in the other session");
    if (options.CodesOnly) {
        return reason;
    }
    // Namesakes index the record's own session for CodeRepeated and the other session otherwise.
    // Session 1 with CodeRepeated reads first, session 1 with PartnerCodeRepeated reads second,
    // and the reverse holds for session 2.
    const bool inFirst = (u.Session == 1) == here;
    const std::span<const TRespondent> records = inFirst ? first : second;
    // A code repeated at home lists the other files after ", also in"; a code repeated in the
    // other session lists all that session's files after a colon.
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
    // Names pair row r by both of its files, joined with a comma; the pairing is held by
    // reference.
    return [first, second, &pairing](std::size_t row) {
        return first[pairing.Pairs[row].First].File + ", " + second[pairing.Pairs[row].Second].File;
    };
}

} // namespace

// Returns a message for the first shown text, in column order, that overflows a cell of a chosen
// format, or an empty string when all texts fit. When CodesOnly is set, the columns it drops are
// not checked.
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
        // Workbook limits count characters through tables::CharacterCount, while SPSS limits count
        // bytes of the UTF-8 text, so one text can fit one format and not the other.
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
    TFields<TRecordRow> fields;
    AddRecordFields(fields, options, true);
    AddScoreFields(fields);
    TTable table =
        std::move(fields).Table(kScoresSheet, records.size(),
                                [records](std::size_t row) { return TRecordRow{&records[row]}; });
    // RowName names a row by its record's file, for messages about that row.
    table.RowName = [records](std::size_t row) { return records[row].File; };
    return table;
}

TTable FiguresTable(std::span<const TRespondent> records, TTableOptions options) {
    TFields<TFiguresRow> fields;
    AddRecordFields(fields, options, false);
    AddFigureFields(fields);
    TTable table =
        std::move(fields).Table(kFiguresSheet, records.size(), [records](std::size_t row) {
            // The figures are computed in the row function each time a row is asked for; they are
            // not stored up front.
            return TFiguresRow{&records[row], FiguresOf(records[row].Profile)};
        });
    table.RowName = [records](std::size_t row) { return records[row].File; };
    return table;
}

TTable StandingTable(std::span<const TRespondent> records, TStandingOf standingOf,
                     TTableOptions options) {
    TFields<TStandingRow> fields;
    AddRecordFields(fields, options, false);
    AddStandingFields(fields);
    // Rows come in order, a record's scores one after another: its standing
    // is worked out once for all of them, and only one is held at a time.
    struct TCache {
        std::optional<std::size_t> Record;
        TStanding Standing;
    };
    // The cache is shared through a pointer because the row function is copied into the table and
    // cannot change its own captures. Every copy sees the same cached record.
    auto cache = std::make_shared<TCache>();
    TTable table = std::move(fields).Table(
        kStandingSheet, records.size() * kProfileSize,
        [records, standingOf = std::move(standingOf), cache](std::size_t row) {
            // Row r is record r / 32 and score r % 32; for example, row 70 is record 2, score 6.
            const std::size_t record = row / kProfileSize;
            const std::size_t score = row % kProfileSize;
            // Rows asked for out of order still get the right standing; they only cost a fresh
            // standingOf call whenever the record changes.
            if (cache->Record != record) {
                cache->Standing = standingOf(record);
                cache->Record = record;
            }
            // The Standing pointer aims into the cache, which the next record's row overwrites.
            return TStandingRow{&records[record], &cache->Standing[score], score};
        });
    // All 32 rows of a record are named by the same file.
    table.RowName = [records](std::size_t row) { return records[row / kProfileSize].File; };
    return table;
}

TTable GroupsScoresTable(const TLabelledGroup& a, const TLabelledGroup& b, TTableOptions options) {
    // A record and whether it is of group b.
    struct TRow {
        const TRespondent* Record = nullptr;
        bool InB = false;
    };
    TFields<TRow> fields;
    // The group column comes before the record columns; both labels are copied into the getter.
    fields.Add(Text("group", "Группа"), [labelA = a.Label, labelB = b.Label](const TRow& row) {
        return row.InB ? labelB : labelA;
    });
    AddRecordFields(fields, options, true);
    AddScoreFields(fields);
    TTable table = std::move(fields).Table(
        kScoresSheet, a.Records.size() + b.Records.size(),
        [a = a.Records, b = b.Records](std::size_t row) {
            // Group a's records come first, then b's. With three records in a, row 4 is b's second
            // record.
            return row < a.size() ? TRow{&a[row], false} : TRow{&b[row - a.size()], true};
        });
    table.RowName = [a = a.Records, b = b.Records](std::size_t row) {
        return row < a.size() ? a[row].File : b[row - a.size()].File;
    };
    return table;
}

TTable PairsScoresTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                        const TPairing& pairing, TTableOptions options) {
    TFields<TPairRow> fields;
    AddPairFields(fields, options);
    // Each score twice: column 2i is score i in the first session, 2i + 1 in the second.
    std::vector<TColumn> scores;
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        // The columns run in pairs, with column k = 2i + s − 1 for score i in session s, so each
        // score's two sessions sit side by side.
        for (const char* session : {"1", "2"}) {
            scores.push_back(Number(ScoreColumnNames()[i] + "_" + session,
                                    ScoreLabels()[i] + " (сессия " + session + ")"));
        }
    }
    fields.AddEach(std::move(scores), [](const TPairRow& row, std::size_t k) {
        // k / 2 gives the score and k % 2 the session; column 5 reads score 2 from the second
        // session's record.
        return static_cast<double>((k % 2 == 0 ? row.One : row.Two)->Profile[k / 2]);
    });
    TTable table = std::move(fields).Table(kScoresSheet, pairing.Pairs.size(),
                                           PairRowOf(first, second, pairing));
    table.RowName = PairName(first, second, pairing);
    return table;
}

TTable SummaryTable(const TScoreStatistics& statistics) {
    TFields<TSummaryRow> fields;
    AddSummaryFields(fields);
    // A single group gives 32 rows, all with Group 0; the statistics are held by reference.
    return std::move(fields).Table(kSummarySheet, kProfileSize, [&statistics](std::size_t row) {
        return TSummaryRow{&statistics, row, 0};
    });
}

TTable GroupsSummaryTable(const std::string& labelA, const TScoreStatistics& a,
                          const std::string& labelB, const TScoreStatistics& b,
                          const std::string& groupColumn) {
    TFields<TSummaryRow> fields;
    // A column named "group" gets the group caption; any other name gets the session caption.
    fields.Add(
        Text(groupColumn, groupColumn == "group" ? "Группа" : "Сессия"),
        [labelA, labelB](const TSummaryRow& row) { return row.Group == 0 ? labelA : labelB; });
    AddSummaryFields(fields);
    // Rows 0–31 are a's scores and rows 32–63 are b's, so row 40 is b's score 8. Both statistics
    // are held by reference.
    return std::move(fields).Table(kSummarySheet, 2 * kProfileSize, [&a, &b](std::size_t row) {
        return row < kProfileSize ? TSummaryRow{&a, row, 0}
                                  : TSummaryRow{&b, row - kProfileSize, 1};
    });
}

TTable CompareTable(const TGroupComparisons& comparisons, const std::string& labelA,
                    const std::string& labelB) {
    using T = TGroupComparison;
    TComparisonFields<TGroupComparisons> f(comparisons);
    f.Figure(Number("n_a", "Число записей, группа A"), &T::NA);
    f.Figure(Number("mean_a", "Среднее, группа A"), &T::MeanA);
    f.Figure(Number("sd_a", "Стандартное отклонение, группа A"), &T::SdA);
    f.Figure(Number("n_b", "Число записей, группа B"), &T::NB);
    f.Figure(Number("mean_b", "Среднее, группа B"), &T::MeanB);
    f.Figure(Number("sd_b", "Стандартное отклонение, группа B"), &T::SdB);
    f.Figure(Number("diff", "Разность средних, A − B"), &T::Diff);
    f.Figure(Number("diff_ci_low", "95 % интервал разности, нижняя граница"), &T::DiffCiLow);
    f.Figure(Number("diff_ci_high", "95 % интервал разности, верхняя граница"), &T::DiffCiHigh);
    f.Figure(Number("welch_t", "t Уэлча"), &T::WelchT);
    f.Figure(Number("welch_df", "Степени свободы Уэлча"), &T::WelchDf);
    f.Figure(Number("welch_p", "p, t-критерий Уэлча"), &T::WelchP);
    f.Adjusted(Number("welch_p_holm", "p, t-критерий Уэлча, поправка Холма"),
               &TGroupComparisons::WelchPHolm);
    f.Figure(Number("mw_u", "U Манна — Уитни"), &T::MwU);
    f.Figure(Number("mw_p", "p, критерий Манна — Уитни"), &T::MwP);
    f.Adjusted(Number("mw_p_holm", "p, критерий Манна — Уитни, поправка Холма"),
               &TGroupComparisons::MwPHolm);
    f.Figure(Number("cohen_d", "d Коэна"), &T::CohenD);
    f.Figure(Number("hedges_g", "g Хеджеса"), &T::HedgesG);
    // The label columns appear only when at least one label is given, and each repeats its label
    // on all 32 rows.
    if (!labelA.empty() || !labelB.empty()) {
        f.Label(Text("group_a", "Группа A"), labelA);
        f.Label(Text("group_b", "Группа B"), labelB);
    }
    return std::move(f).Table(kCompareSheet);
}

TTable RetestTable(const TPairedComparisons& comparisons, const std::string& label1,
                   const std::string& label2) {
    using T = TPairedComparison;
    TComparisonFields<TPairedComparisons> f(comparisons);
    f.Figure(Number("n_pairs", "Число пар"), &T::NPairs);
    f.Figure(Number("mean_1", "Среднее, сессия 1"), &T::Mean1);
    f.Figure(Number("mean_2", "Среднее, сессия 2"), &T::Mean2);
    f.Figure(Number("mean_diff", "Средняя разность, 2 − 1"), &T::MeanDiff);
    f.Figure(Number("sd_diff", "Стандартное отклонение разности"), &T::SdDiff);
    f.Figure(Number("diff_ci_low", "95 % интервал разности, нижняя граница"), &T::DiffCiLow);
    f.Figure(Number("diff_ci_high", "95 % интервал разности, верхняя граница"), &T::DiffCiHigh);
    f.Figure(Number("t", "t парного критерия"), &T::T);
    f.Figure(Number("df", "Степени свободы"), &T::Df);
    f.Figure(Number("p", "p, парный t-критерий"), &T::P);
    f.Adjusted(Number("p_holm", "p, парный t-критерий, поправка Холма"),
               &TPairedComparisons::PHolm);
    f.Figure(Number("wilcoxon_v", "V Уилкоксона"), &T::WilcoxonV);
    f.Figure(Number("wilcoxon_p", "p, критерий Уилкоксона"), &T::WilcoxonP);
    f.Adjusted(Number("wilcoxon_p_holm", "p, критерий Уилкоксона, поправка Холма"),
               &TPairedComparisons::WilcoxonPHolm);
    f.Figure(Number("d_z", "d_z"), &T::Dz);
    // As in CompareTable, the session labels appear only when either one is non-empty.
    if (!label1.empty() || !label2.empty()) {
        f.Label(Text("session_1", "Сессия 1"), label1);
        f.Label(Text("session_2", "Сессия 2"), label2);
    }
    return std::move(f).Table(kRetestSheet);
}

TTable ChangesTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                    const TPairing& pairing, TTableOptions options) {
    TFields<TPairRow> fields;
    AddPairFields(fields, options);
    fields.AddEach(ScoreColumns(", изменение 2 − 1"), [](const TPairRow& row, std::size_t i) {
        // The change is second session minus first, score by score, with the difference taken
        // before conversion to double.
        return static_cast<double>(row.Two->Profile[i] - row.One->Profile[i]);
    });
    TTable table = std::move(fields).Table("Изменения", pairing.Pairs.size(),
                                           PairRowOf(first, second, pairing));
    table.RowName = PairName(first, second, pairing);
    return table;
}

TTable UnpairedTable(std::span<const TRespondent> first, std::span<const TRespondent> second,
                     const TPairing& pairing, TTableOptions options) {
    // A record left without a pair, and why.
    struct TRow {
        const TPairing::TUnpaired* Unpaired = nullptr;
        const TRespondent* Record = nullptr;
    };
    TFields<TRow> fields;
    // Session is 1 or 2; it picks which list the record's Index refers to.
    fields.Add(Number("session", "Сессия"),
               [](const TRow& row) { return static_cast<double>(row.Unpaired->Session); });
    if (!options.CodesOnly) {
        fields.Add(Text("file", "Файл записи"), [](const TRow& row) { return row.Record->File; });
    }
    fields.Add(Text("code", "Код"), [](const TRow& row) { return row.Record->Id.Code; });
    // The reason is built per row from both lists; options decide whether the namesakes' files are
    // named.
    fields.Add(Text("reason", "Причина"), [first, second, options](const TRow& row) {
        return UnpairedReason(first, second, *row.Unpaired, options);
    });
    TTable table = std::move(fields).Table(
        "Без пары", pairing.Unpaired.size(), [first, second, &pairing](std::size_t row) {
            const TPairing::TUnpaired& u = pairing.Unpaired[row];
            return TRow{&u, u.Session == 1 ? &first[u.Index] : &second[u.Index]};
        });
    table.RowName = [first, second, &pairing](std::size_t row) {
        const TPairing::TUnpaired& u = pairing.Unpaired[row];
        return (u.Session == 1 ? first[u.Index] : second[u.Index]).File;
    };
    return table;
}

TTable HistoryTable(std::span<const TRespondent> records, const THistories& histories,
                    TTableOptions options) {
    // A session of a history.
    struct TRow {
        const THistory* History = nullptr;
        std::size_t Session = 0;
        const TRespondent* Record = nullptr;
    };
    // Each row's history and session, made once: rows are asked for by number.
    auto sessions = std::make_shared<std::vector<std::pair<std::size_t, std::size_t>>>();
    for (std::size_t h = 0; h < histories.Histories.size(); ++h) {
        for (std::size_t s = 0; s < histories.Histories[h].Sessions.size(); ++s) {
            sessions->emplace_back(h, s);
        }
    }
    // histories is captured by reference, so it must outlive the table.
    const auto rowOf = [records, &histories, sessions](std::size_t row) {
        const auto [h, s] = (*sessions)[row];
        const THistory& history = histories.Histories[h];
        return TRow{&history, s, &records[history.Sessions[s]]};
    };
    TFields<TRow> fields;
    fields.Add(Text("code", "Код"), [](const TRow& row) { return row.History->Code; });
    // Sessions are numbered from 1 in the table.
    fields.Add(Number("session", "Сессия"), [](const TRow& row) { return Count(row.Session + 1); });
    if (!options.CodesOnly) {
        fields.Add(Text("file", "Файл записи"), [](const TRow& row) { return row.Record->File; });
        fields.Add(Text("name", "Имя"), [](const TRow& row) { return row.Record->Id.Name; });
    }
    fields.Add(DateTime("tested", "Дата тестирования"),
               [](const TRow& row) { return DateTimeCell(row.Record->Id.Tested); });
    AddScoreFields(fields);
    TTable table = std::move(fields).Table(kHistorySheet, sessions->size(), rowOf);
    table.RowName = [rowOf](std::size_t row) { return rowOf(row).Record->File; };
    return table;
}

TTable HistoryChangeTable(std::span<const TRespondent> records, const THistories& histories,
                          const TReliabilities& reliabilities, const std::string& reliabilitySource,
                          TTableOptions options) {
    // A history and its change from the first session to the last.
    struct TRow {
        const THistory* History = nullptr;
        THistoryChange Change;
    };
    TFields<TRow> fields;
    fields.Add(Text("code", "Код"), [](const TRow& row) { return row.History->Code; });
    if (!options.CodesOnly) {
        fields.Add(Text("name", "Имя"),
                   [records](const TRow& row) { return HistoryName(records, *row.History); });
    }
    fields.Add(Number("sessions", "Число сессий"),
               [](const TRow& row) { return Count(row.History->Sessions.size()); });
    fields.Add(DateTime("first_tested", "Дата первой сессии"), [records](const TRow& row) {
        return DateTimeCell(records[row.History->Sessions.front()].Id.Tested);
    });
    fields.Add(DateTime("last_tested", "Дата последней сессии"), [records](const TRow& row) {
        return DateTimeCell(records[row.History->Sessions.back()].Id.Tested);
    });
    // The 32 change columns come first. The RCI columns follow, one for each score the user gave a
    // reliability for, so the set of columns depends on reliabilities.
    fields.AddEach(ScoreColumns(", изменение от первой сессии к последней"),
                   [](const TRow& row, std::size_t i) { return row.Change.Change[i]; });
    for (std::size_t i = 0; i < kProfileSize; ++i) {
        if (reliabilities[i]) {
            // reliabilitySource is appended in parentheses to each RCI column's label.
            fields.Add(Number(ScoreColumnNames()[i] + "_rci", ScoreLabels()[i] +
                                                                  ", индекс надёжного изменения (" +
                                                                  reliabilitySource + ")"),
                       [i](const TRow& row) { return Optional(row.Change.Rci[i]); });
        }
    }
    TTable table = std::move(fields).Table(
        kHistoryChangeSheet, histories.Histories.size(),
        [records, &histories, &reliabilities](std::size_t row) {
            const THistory& history = histories.Histories[row];
            // ChangeOf runs each time a row is asked for; reliabilities, like histories, is held
            // by reference.
            return TRow{&history, ChangeOf(records, history, reliabilities)};
        });
    table.RowName = [records, &histories](std::size_t row) {
        // A history is named by the file of its first session.
        return records[histories.Histories[row].Sessions.front()].File;
    };
    return table;
}

} // namespace analysis
