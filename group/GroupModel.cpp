/*
 * Builds the group table's rows from records appended in batches and serves them to the views
 * through a sorting and filtering proxy. Append converts each record once into a row that holds
 * its shown texts, a case-folded search key, the test date parsed from the Tested text and the
 * four sphere figures, so data, filterAcceptsRow and lessThan only read stored values. Reset
 * empties the rows and sets the folder that later rows' files are shortened against, so it has to
 * come before a reading's Append calls. The proxy maps its shown order back to source rows for
 * ShownRows and ShownRecords, and its setters refilter only when their value changes.
 */
#include "group/GroupModel.h"

#include "analysis/ProfileFigures.h"
#include "analysis/ScoreNames.h"
#include "ui/PathText.h"

#include <algorithm>
#include <iterator>

namespace group {
namespace {

// A path below the group's folder as the part after it; any other as it is.
QString ShownFile(const std::string& file, const std::string& folder) {
    // The prefix test works on the bytes: with folder "/data/g", the file "/data/g/a/x.txt"
    // becomes "/a/x.txt", and the erase below strips the leading slashes to give "a/x.txt". An
    // empty folder leaves every path whole.
    std::string shown = file;
    if (!folder.empty() && file.starts_with(folder)) {
        shown = file.substr(folder.size());
        // find_first_not_of gives npos when the rest is all slashes or empty, and erasing from 0
        // to npos then leaves an empty string.
        shown.erase(0, shown.find_first_not_of('/'));
    }
    return ui::PathText(shown);
}

// The figure columns' names, header texts (as the score columns' short
// labels) and tooltips (as their long labels).
struct TFigureColumn {
    const char* Name;
    const char* Header;
    const char* Label;
};
// Indexed by a figure column minus gcFirstFigure, so this order has to match the order
// FigureValues returns.
constexpr std::array<TFigureColumn, kFigureColumnCount> kFigureColumns = {{
    {"gl_d", "Ож d", "Общежитейская сфера: d — расстояние между реалом и идеалом"},
    {"gl_r", "Ож r", "Общежитейская сфера: r — корреляция реала и идеала"},
    {"ws_d", "Ра d", "Рабочая (учебная) сфера: d — расстояние между реалом и идеалом"},
    {"ws_r", "Ра r", "Рабочая (учебная) сфера: r — корреляция реала и идеала"},
}};

// d and r of each sphere, in the columns' order.
std::array<std::optional<double>, kFigureColumnCount>
FigureValues(const record::TMotivationalProfile& profile) {
    // Index 0 is taken as the general life sphere and index 1 as the work sphere, matching the gl_
    // and ws_ columns above. Each value stays empty where FiguresOf leaves it undefined.
    const analysis::TProfileFigures figures = analysis::FiguresOf(profile);
    return {figures[0].D, figures[0].R, figures[1].D, figures[1].R};
}

} // namespace

int TGroupTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TGroupTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGroupColumnCount;
}

// Only the four naming columns have their own text. Every other column, scores and figures
// included, falls through to File, so callers ask only below gcFirstScore. The reference points
// into rows_ and is valid only until the next Append or Reset.
const QString& TGroupTableModel::Text(int row, int column) const {
    const TRow& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
    case gcCode:
        return r.Code;
    case gcName:
        return r.Name;
    case gcTested:
        return r.Tested;
    default:
        return r.File;
    }
}

QVariant TGroupTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const TRow& r = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    // Figure columns are tested first because they come after the score columns, and the score
    // test below would also take them.
    if (column >= gcFirstFigure) {
        const std::optional<double>& value = Figure(index.row(), column);
        if (role == Qt::DisplayRole) {
            // A figure shows two decimals in its cell and full precision in its tooltip:
            // 0.123456789 appears as "0.12" and as "0.123456789" on hover. An undefined figure
            // shows an empty cell and no tooltip.
            return value ? QString::number(*value, 'f', 2) : QString();
        }
        if (role == Qt::ToolTipRole && value) {
            return QString::number(*value, 'g', 16);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        if (column >= gcFirstScore) {
            return r.Respondent.Profile[static_cast<std::size_t>(column - gcFirstScore)];
        }
        return Text(index.row(), column);
    }
    // Every naming column shows the record's identification and its full file path, whereas the
    // File column shows the path relative to the folder.
    if (role == Qt::ToolTipRole && column < gcFirstScore) {
        return QString::fromStdString(r.Respondent.Identification) + QLatin1Char('\n') +
               ui::PathText(r.Respondent.File);
    }
    if (role == Qt::TextAlignmentRole && column >= gcFirstScore) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TGroupTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and out-of-range sections go to the base class; only the horizontal header has
    // texts of its own.
    if (orientation != Qt::Horizontal || section < 0 || section >= kGroupColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section >= gcFirstFigure) {
        const TFigureColumn& figure =
            kFigureColumns[static_cast<std::size_t>(section - gcFirstFigure)];
        if (role == Qt::DisplayRole) {
            return QString::fromUtf8(figure.Header);
        }
        if (role == Qt::ToolTipRole) {
            return QString::fromUtf8(figure.Name) + QStringLiteral(": ") +
                   QString::fromUtf8(figure.Label);
        }
        return {};
    }
    if (section >= gcFirstScore) {
        const auto score = static_cast<std::size_t>(section - gcFirstScore);
        if (role == Qt::DisplayRole) {
            return QString::fromStdString(analysis::ScoreShortLabels()[score]);
        }
        if (role == Qt::ToolTipRole) {
            return QString::fromStdString(analysis::ScoreLabels()[score]);
        }
        return {};
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case gcCode:
        return tr("Code");
    case gcName:
        return tr("Name");
    case gcTested:
        return tr("Tested");
    default:
        return tr("File");
    }
}

// The begin/end pair makes the views drop every index into the old rows; shrink_to_fit gives back
// the memory a large earlier folder held.
void TGroupTableModel::Reset(const std::string& folder) {
    beginResetModel();
    folder_ = folder;
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

void TGroupTableModel::Append(std::vector<analysis::TRespondent> records) {
    // An empty batch returns before beginInsertRows, which needs last ≥ first.
    if (records.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // A batch of 5 that arrives after 10 rows is announced as rows 10 to 14.
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    // Grown geometrically: a reading of many batches moves the rows a few times only.
    if (rows_.capacity() < rows_.size() + records.size()) {
        // With a capacity of 100 already full and a batch of 20, room for 200 is reserved, so the
        // next batches, up to 80 rows in all, move nothing.
        rows_.reserve(std::max(2 * rows_.capacity(), rows_.size() + records.size()));
    }
    for (analysis::TRespondent& respondent : records) {
        TRow row;
        row.Code = QString::fromStdString(respondent.Id.Code);
        row.Name = QString::fromStdString(respondent.Id.Name);
        row.Tested = QString::fromStdString(respondent.Id.Tested);
        row.File = ShownFile(respondent.File, folder_);
        // Newlines separate the fields so a filter text can match inside one field but not across
        // the end of one field and the start of the next.
        row.Search =
            (row.Code + QLatin1Char('\n') + row.Name + QLatin1Char('\n') + row.File).toCaseFolded();
        // Only the first ten characters are read, as a yyyy-MM-dd date. A Tested text of any other
        // form gives an invalid date, and the filter then hides that row whenever a date range is
        // set.
        row.Date = QDate::fromString(row.Tested.left(10), Qt::ISODate);
        row.Figures = FigureValues(respondent.Profile);
        // Moved last, after every field above has been read from it.
        row.Respondent = std::move(respondent);
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

TGroupFilterModel::TGroupFilterModel(TGroupTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    // The source is also kept typed as source_, so the filter and the sort can reach the cached
    // texts, dates and figures directly.
    setSourceModel(source);
}

void TGroupFilterModel::SetText(const QString& text) {
    // Folded the same way as the rows' search keys. Typing a trailing space or changing only the
    // case leaves the folded text equal, so the rows are not filtered again.
    const QString folded = text.trimmed().toCaseFolded();
    if (folded == text_) {
        return;
    }
    text_ = folded;
    invalidateRowsFilter();
}

void TGroupFilterModel::SetDateRange(QDate from, QDate to) {
    if (from == from_ && to == to_) {
        return;
    }
    from_ = from;
    to_ = to;
    invalidateRowsFilter();
}

bool TGroupFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    // A substring test on folded strings, so "ABC" matches a row whose code is "x-abc-1".
    if (!text_.isEmpty() && !source_->SearchText(sourceRow).contains(text_)) {
        return false;
    }
    // With both ends open the date is never looked at, so rows without a valid date pass.
    if (from_.isNull() && to_.isNull()) {
        return true;
    }
    const QDate date = source_->TestDate(sourceRow);
    // Both ends are inclusive: a row tested on the from day itself is shown, and one tested the
    // day before is hidden.
    return date.isValid() && (from_.isNull() || date >= from_) && (to_.isNull() || date <= to_);
}

bool TGroupFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int column = left.column();
    if (column >= gcFirstFigure) {
        // Undefined values sort before every defined one: together at one end.
        const std::optional<double>& a = source_->Figure(left.row(), column);
        const std::optional<double>& b = source_->Figure(right.row(), column);
        // Traced: a empty and b set gives true; a set and b empty gives false; both empty gives
        // false, so empties count as equal. An ascending sort puts them first and a descending
        // sort puts them last.
        return b.has_value() && (!a.has_value() || *a < *b);
    }
    if (column >= gcFirstScore) {
        const auto score = static_cast<std::size_t>(column - gcFirstScore);
        // Scores are compared as the records' numbers, not as shown text.
        return source_->Record(left.row()).Profile[score] <
               source_->Record(right.row()).Profile[score];
    }
    // The naming columns compare their cached texts as text, ignoring case, so code "10" sorts
    // before "9".
    return QString::compare(source_->Text(left.row(), column), source_->Text(right.row(), column),
                            Qt::CaseInsensitive) < 0;
}

std::vector<int> TGroupFilterModel::ShownRows() const {
    std::vector<int> rows;
    const int count = rowCount();
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        // Column 0 stands for the whole row; each shown row, in view order, is mapped back to its
        // source index.
        rows.push_back(mapToSource(index(row, 0)).row());
    }
    return rows;
}

std::vector<analysis::TRespondent> TGroupFilterModel::ShownRecords() const {
    std::vector<analysis::TRespondent> records;
    const std::vector<int> rows = ShownRows();
    records.reserve(rows.size());
    // Each record is copied, so the result stays usable after the model is reset.
    std::transform(rows.begin(), rows.end(), std::back_inserter(records),
                   [this](int row) { return source_->Record(row); });
    return records;
}

} // namespace group
