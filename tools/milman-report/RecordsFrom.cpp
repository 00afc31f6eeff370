#include "tools/milman-report/RecordsFrom.h"

#include "analysis/Groups.h"
#include "analysis/ScoreNames.h"
#include "platform/AtomicFileSet.h"
#include "platform/Calendar.h"
#include "platform/FileNames.h"
#include "platform/System.h"
#include "report/OutputFolder.h"
#include "tools/milman-report/Console.h"
#include "tools/milman-report/CsvReader.h"

#include <array>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace milman_report {
namespace {

// The problems told one by one; the rest are counted.
constexpr std::size_t kProblemsShown = 20;

// A file name longer than this cannot be made on the usual file systems.
constexpr std::size_t kMaxFileNameBytes = 255;

constexpr std::string_view kDateForms =
    "YYYY-MM-DD hh:mm:ss, YYYY-MM-DD, DD.MM.YYYY hh:mm:ss or DD.MM.YYYY";

// Where the columns that make a record stand in the header.
struct TColumns {
    std::size_t Code = 0;
    std::size_t Name = 0;
    std::size_t Tested = 0;
    std::array<std::size_t, record::kProfileSize> Scores{};
};

// A row that makes a record.
struct TRow {
    std::size_t Index = 0; // in the table, the header being 0
    record::TTypedRecord Typed;
    record::TRecordLines Lines;
    std::string FileName;
};

std::string RowName(std::size_t index) {
    return "row " + std::to_string(index + 1);
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// A text cell as written: the tables this program writes put an apostrophe
// before a text that a spreadsheet program would take for a formula
// (tables::SafeText), and a spreadsheet program drops it again.
std::string CellText(const std::string& cell) {
    if (cell.size() >= 2 && cell.front() == '\'' &&
        std::string_view("=+-@\t\r").find(cell[1]) != std::string_view::npos) {
        return cell.substr(1);
    }
    return cell;
}

bool IsBlankRow(const std::vector<std::string>& row) {
    for (const std::string& field : row) {
        if (!field.empty()) {
            return false;
        }
    }
    return true;
}

// The columns of `header` that make a record; fails naming each column that
// is missing, or one that stands twice.
TColumns FindColumns(const std::vector<std::string>& header) {
    std::map<std::string, std::vector<std::size_t>> fields; // by the name in lower case
    for (std::size_t i = 0; i < header.size(); ++i) {
        fields[AsciiLower(TrimBlanks(header[i]))].push_back(i);
    }
    std::string missing;
    const auto find = [&](const std::string& name) -> std::size_t {
        const auto it = fields.find(AsciiLower(name));
        if (it == fields.end()) {
            missing += (missing.empty() ? "" : ", ") + name;
            return 0;
        }
        if (it->second.size() > 1) {
            throw ECsvError("column " + name + " stands twice (fields " +
                            std::to_string(it->second[0] + 1) + " and " +
                            std::to_string(it->second[1] + 1) + ")");
        }
        return it->second.front();
    };
    TColumns columns;
    columns.Code = find("code");
    columns.Name = find("name");
    columns.Tested = find("tested");
    for (std::size_t i = 0; i < columns.Scores.size(); ++i) {
        columns.Scores[i] = find(analysis::ScoreColumnNames()[i]);
    }
    if (!missing.empty()) {
        throw ECsvError(
            "missing " +
            std::string(missing.find(',') == std::string::npos ? "column " : "columns ") + missing);
    }
    return columns;
}

// The score of a cell; empty, with the reason in `why`, when it is none or
// does not fit the field of score `element`.
std::optional<std::int32_t> ReadScore(std::string_view cell, std::size_t element,
                                      std::string& why) {
    const std::string_view text = TrimBlanks(cell);
    if (text.empty()) {
        why = "empty";
        return std::nullopt;
    }
    // from_chars takes a minus sign, not a plus.
    const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || ptr != end ||
        (text.front() == '+' && digits.front() == '-')) {
        why = "'" + std::string(text) + "' is not a whole number";
        return std::nullopt;
    }
    if (value < record::FieldMin(element) || value > record::FieldMax(element)) {
        why = std::to_string(value) + " does not fit its field (" +
              std::to_string(record::FieldMin(element)) + " to " +
              std::to_string(record::FieldMax(element)) + ")";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Now, as the local clock shows it.
record::TDateTime Now() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::LocalTime(now);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
}

// "row 5, column code: " for a problem of a row's cell.
std::string CellPlace(std::size_t row, std::string_view column) {
    return RowName(row) + ", column " + std::string(column) + ": ";
}

// The typed record of data row `index`, or nothing with each problem of its
// cells added to `problems`.
std::optional<TRow> ReadRow(const std::vector<std::string>& cells, std::size_t index,
                            const TColumns& columns, const record::TDateTime& entered,
                            std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    TRow row;
    row.Index = index;
    row.Typed.Code = CellText(cells[columns.Code]);
    row.Typed.Name = CellText(cells[columns.Name]);
    std::string why;
    if (const auto tested = ParseTestDate(cells[columns.Tested], why)) {
        row.Typed.Tested = *tested;
    } else {
        problems.push_back(CellPlace(index, "tested") + why);
    }
    for (std::size_t i = 0; i < row.Typed.Profile.size(); ++i) {
        if (const auto score = ReadScore(cells[columns.Scores[i]], i, why)) {
            row.Typed.Profile[i] = *score;
        } else {
            problems.push_back(CellPlace(index, analysis::ScoreColumnNames()[i]) + why);
        }
    }
    try {
        row.FileName = record::TypedRecordFileName(row.Typed.Code);
        if (row.FileName.size() > kMaxFileNameBytes) {
            problems.push_back(CellPlace(index, "code") + "the file name " + row.FileName +
                               " is longer than " + std::to_string(kMaxFileNameBytes) + " bytes");
        }
    } catch (const record::ETypedRecordError& e) {
        problems.push_back(CellPlace(index, "code") + e.what());
    }
    if (problems.size() > before) {
        return std::nullopt;
    }
    try {
        row.Lines = record::TypedRecordLines(row.Typed, entered);
    } catch (const record::ETypedRecordError& e) {
        // Its messages start with the part they are about: "code: …", "name: …".
        const std::string message = e.what();
        const bool cell = message.rfind("code: ", 0) == 0 || message.rfind("name: ", 0) == 0;
        problems.push_back(RowName(index) + (cell ? ", column " : ": ") + message);
        return std::nullopt;
    }
    return row;
}

// The rows of `table` that make records; every problem of the others added
// to `problems`.
std::vector<TRow> ReadRows(const TCsvTable& table, std::vector<std::string>& problems) {
    const std::vector<std::string>& header = table.Rows.front();
    const TColumns columns = FindColumns(header);
    const record::TDateTime entered = Now();
    std::vector<TRow> rows;
    for (std::size_t index = 1; index < table.Rows.size(); ++index) {
        const std::vector<std::string>& cells = table.Rows[index];
        if (IsBlankRow(cells)) {
            continue;
        }
        if (cells.size() != header.size()) {
            problems.push_back(RowName(index) + ": " + std::to_string(cells.size()) +
                               " fields, but the header has " + std::to_string(header.size()) +
                               " (a separator in a field that is not quoted?)");
            continue;
        }
        if (auto row = ReadRow(cells, index, columns, entered, problems)) {
            rows.push_back(std::move(*row));
        }
    }
    return rows;
}

// A problem for each row whose code an earlier row has, as records are
// matched by their codes.
void FindRepeatedCodes(const std::vector<TRow>& rows, std::vector<std::string>& problems) {
    std::map<std::string, const TRow*> first;
    for (const TRow& row : rows) {
        const auto [it, added] = first.emplace(analysis::MatchingCode(row.Typed.Code), &row);
        if (!added) {
            const TRow& earlier = *it->second;
            problems.push_back(CellPlace(row.Index, "code") + "the code '" + row.Typed.Code +
                               "' is the code of " + RowName(earlier.Index) + " too" +
                               (earlier.Typed.Code == row.Typed.Code
                                    ? ""
                                    : " ('" + earlier.Typed.Code +
                                          "': codes match without the blanks around them)"));
        }
    }
}

// A problem for each row whose record the output folder holds already, under
// its name with ".Result" in any case.
void FindExistingRecords(const std::vector<TRow>& rows, const report::TOutputFolder& folder,
                         std::vector<std::string>& problems) {
    std::map<std::string, std::string> present; // base name to the file's name
    std::error_code error;
    const std::string path = folder.Path().empty() ? "." : folder.Path();
    for (fs::directory_iterator it(platform::FsPath(path), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = platform::Utf8Path(it->path().filename());
        if (record::IsRecordFileName(name)) {
            present.emplace(record::RecordBaseName(name), name);
        }
    }
    for (const TRow& row : rows) {
        if (const auto it = present.find(row.Typed.Code); it != present.end()) {
            problems.push_back(CellPlace(row.Index, "code") + folder.Path() + it->second +
                               " is there already (a run never replaces a record)");
        }
    }
}

void TellProblems(TConsole& console, const std::string& table,
                  const std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
        console.Message(table + ": " + problems[i]);
    }
    if (problems.size() > kProblemsShown) {
        console.Message(table + ": and " + std::to_string(problems.size() - kProblemsShown) +
                        " more problems");
    }
    console.Message(table + ": no record written");
}

// One line for a row whose scores the charts cannot show as they are.
void TellOutsideCharts(TConsole& console, const std::string& table, const TRow& row) {
    std::string scores;
    for (std::size_t i = 0; i < row.Typed.Profile.size(); ++i) {
        const std::int32_t value = row.Typed.Profile[i];
        if (value < record::kChartMin || value > record::kChartMax) {
            scores += (scores.empty() ? "" : ", ") + analysis::ScoreColumnNames()[i] + " = " +
                      std::to_string(value);
        }
    }
    if (!scores.empty()) {
        console.Message(table + ": " + RowName(row.Index) + ": scores outside the charts' range (" +
                        std::to_string(record::kChartMin) + " to " +
                        std::to_string(record::kChartMax) + "), written as typed: " + scores);
    }
}

} // namespace

std::optional<record::TDateTime> ParseTestDate(std::string_view text, std::string& why) {
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty()) {
        why = "empty: a record needs its test date";
        return std::nullopt;
    }
    const std::string quoted = "'" + std::string(trimmed) + "'";
    const std::optional<platform::TDateTimeFields> f = platform::ReadDateTimeFields(trimmed, true);
    if (!f) {
        why = quoted + " is not a date in the form " + std::string(kDateForms);
        return std::nullopt;
    }
    if (const std::string problem = platform::DateTimeProblem(*f); !problem.empty()) {
        why = quoted + " " + problem;
        return std::nullopt;
    }
    const record::TDateTime date{f->Year,   f->Month, f->Day, f->Hour.value_or(0),
                                 f->Minute, f->Second};
    return date;
}

int RunRecordsFrom(const TRecordsFromSettings& settings, std::FILE* messages) {
    TConsole console(messages, false, settings.Summary, 0);
    const std::string& name = settings.Table;
    std::vector<TRow> rows;
    std::vector<std::string> problems;
    const report::TOutputFolder folder(settings.OutputFolder);
    try {
        const TCsvTable table = ReadCsv(ReadTableFile(name));
        if (table.Rows.empty()) {
            throw ECsvError("the table is empty");
        }
        rows = ReadRows(table, problems);
    } catch (const ECsvError& e) {
        problems.emplace_back(e.what());
    }
    if (problems.empty() && rows.empty()) {
        problems.emplace_back("the table has no rows below its header");
    }
    FindRepeatedCodes(rows, problems);
    FindExistingRecords(rows, folder, problems);
    if (!problems.empty()) {
        TellProblems(console, name, problems);
        return 1;
    }
    for (const TRow& row : rows) {
        TellOutsideCharts(console, name, row);
    }

    folder.Make();
    platform::TAtomicFileSet files;
    for (const TRow& row : rows) {
        const std::string text = record::JoinRecordText(row.Lines);
        files.Add(folder.Path() + row.FileName, [&text](platform::TStream& stream) {
            stream.WriteBuffer(text.data(), text.size());
        });
    }
    files.Commit();
    console.Summary(std::to_string(rows.size()) + (rows.size() == 1 ? " record" : " records") +
                    " written into " + (folder.Path().empty() ? "." : folder.Path()));
    return 0;
}

} // namespace milman_report
