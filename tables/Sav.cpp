#include "tables/Sav.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "tables/Csv.h"

#include <readstat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tables {
namespace {

// The width of a numeric format, between SPSS's default and what any value
// needs, and the most decimals it shows.
constexpr int kMinNumberWidth = 8;
constexpr int kMaxNumberWidth = 40;
constexpr int kMaxDecimals = 3;
constexpr int kDateTimeWidth = 20;
// How wide a string variable is shown, at most, in characters.
constexpr std::size_t kMaxStringDisplayWidth = 40;

[[noreturn]] void Fail(const std::string& reason) {
    throw platform::EStreamError("Cannot write the SPSS file: " + reason);
}

// The days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// SPSS counts time in seconds from the start of the Gregorian calendar,
// 1582-10-14 00:00:00.
double SpssSeconds(const TDateTime& value) {
    const std::int64_t days =
        DaysFromCivil(value.Year, value.Month, value.Day) - DaysFromCivil(1582, 10, 14);
    return static_cast<double>(days * 86400 + value.Hour * 3600 + value.Minute * 60 + value.Second);
}

// What a column's values need: the bytes of the longest text, or the digits
// and decimals of the numbers.
struct TColumnExtent {
    std::size_t TextBytes = 1;
    int IntegerWidth = 1; // digits before the decimal point, with the sign
    int Decimals = 0;

    void Add(const TColumn& column, const TCell& cell) {
        if (column.Type == TColumnType::Text) {
            if (const auto* text = std::get_if<std::string>(&cell)) {
                TextBytes = std::max(TextBytes, text->size());
            } else if (const auto* number = std::get_if<double>(&cell);
                       number != nullptr && std::isfinite(*number)) {
                TextBytes = std::max(TextBytes, ShortestNumber(*number).size());
            }
        } else if (column.Type == TColumnType::Number) {
            if (const auto* number = std::get_if<double>(&cell);
                number != nullptr && std::isfinite(*number)) {
                AddNumber(*number);
            }
        }
    }

    // The number's shortest plain decimal text: its digits before the point,
    // and after it as many decimals as it has, up to kMaxDecimals.
    void AddNumber(double value) {
        char buffer[512]; // the longest, the smallest subnormal, takes 326
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        const std::size_t point = text.find('.');
        const std::size_t integerWidth = point == std::string_view::npos ? text.size() : point;
        IntegerWidth = std::max(IntegerWidth, static_cast<int>(integerWidth));
        if (point != std::string_view::npos) {
            const auto decimals = static_cast<int>(text.size() - point - 1);
            Decimals = std::max(Decimals, std::min(decimals, kMaxDecimals));
        }
    }

    int NumberWidth() const {
        const int width = IntegerWidth + (Decimals > 0 ? Decimals + 1 : 0);
        return std::clamp(width, kMinNumberWidth, kMaxNumberWidth);
    }
};

// Where ReadStat's output goes: gathered into chunks (ReadStat hands over
// about a row at a time), then written to the stream. A failure of the stream
// cannot travel as an exception through ReadStat's C code; it is kept here,
// ReadStat is told the write failed, and the exception is thrown again once
// ReadStat has returned.
struct TOutput {
    static constexpr std::size_t kChunkSize = 64 * 1024;

    platform::TStream* Stream = nullptr;
    std::string Chunk;
    std::exception_ptr Error;

    void Flush() {
        Stream->WriteBuffer(Chunk.data(), Chunk.size());
        Chunk.clear();
    }
};

ssize_t WriteData(const void* data, size_t length, void* context) {
    auto* output = static_cast<TOutput*>(context);
    try {
        output->Chunk.append(static_cast<const char*>(data), length);
        if (output->Chunk.size() >= TOutput::kChunkSize) {
            output->Flush();
        }
        return static_cast<ssize_t>(length);
    } catch (...) {
        output->Error = std::current_exception();
        return -1;
    }
}

struct TWriterFree {
    void operator()(readstat_writer_t* writer) const { readstat_writer_free(writer); }
};

class TWriter {
public:
    explicit TWriter(platform::TStream& stream) : writer_(readstat_writer_init()) {
        if (!writer_) {
            Fail("out of memory");
        }
        output_.Stream = &stream;
        output_.Chunk.reserve(TOutput::kChunkSize + 4096);
        Check(readstat_set_data_writer(writer_.get(), WriteData));
    }

    readstat_writer_t* Get() const { return writer_.get(); }
    TOutput* Output() { return &output_; }
    void Flush() { output_.Flush(); }

    // A failure of the stream as the stream reported it, any other failure
    // with ReadStat's text for it.
    void Check(readstat_error_t error, const std::string& place = {}) const {
        if (output_.Error) {
            std::rethrow_exception(output_.Error);
        }
        if (error != READSTAT_OK) {
            Fail((place.empty() ? std::string() : place + ": ") + readstat_error_message(error));
        }
    }

private:
    std::unique_ptr<readstat_writer_t, TWriterFree> writer_;
    TOutput output_;
};

std::string CellPlace(const TTable& table, std::size_t row, std::size_t column) {
    return "column \"" + table.Columns[column].Name + "\", " + RowPlace(table, row);
}

readstat_variable_t* AddVariable(const TWriter& writer, const TColumn& column,
                                 const TColumnExtent& extent) {
    readstat_variable_t* variable = nullptr;
    switch (column.Type) {
    case TColumnType::Text:
        variable = readstat_add_variable(writer.Get(), column.Name.c_str(), READSTAT_TYPE_STRING,
                                         extent.TextBytes);
        if (variable != nullptr) {
            readstat_variable_set_measure(variable, READSTAT_MEASURE_NOMINAL);
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_LEFT);
            readstat_variable_set_format(variable,
                                         ("A" + std::to_string(extent.TextBytes)).c_str());
            readstat_variable_set_display_width(
                variable,
                static_cast<int>(std::min<std::size_t>(extent.TextBytes, kMaxStringDisplayWidth)));
        }
        break;
    case TColumnType::Number:
        variable =
            readstat_add_variable(writer.Get(), column.Name.c_str(), READSTAT_TYPE_DOUBLE, 0);
        if (variable != nullptr) {
            const int width = extent.NumberWidth();
            const std::string format =
                "F" + std::to_string(width) + "." + std::to_string(extent.Decimals);
            readstat_variable_set_format(variable, format.c_str());
            readstat_variable_set_measure(variable, READSTAT_MEASURE_SCALE);
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_RIGHT);
            readstat_variable_set_display_width(variable, width);
        }
        break;
    case TColumnType::DateTime:
        variable =
            readstat_add_variable(writer.Get(), column.Name.c_str(), READSTAT_TYPE_DOUBLE, 0);
        if (variable != nullptr) {
            readstat_variable_set_format(variable, "DATETIME20");
            readstat_variable_set_measure(variable, READSTAT_MEASURE_SCALE);
            readstat_variable_set_alignment(variable, READSTAT_ALIGNMENT_RIGHT);
            readstat_variable_set_display_width(variable, kDateTimeWidth);
        }
        break;
    }
    if (variable == nullptr) {
        Fail("column \"" + column.Name + "\" cannot be added");
    }
    if (!column.Label.empty()) {
        readstat_variable_set_label(variable, column.Label.c_str());
    }
    return variable;
}

// Inserts one cell into the current row; ReadStat's result.
readstat_error_t InsertCell(readstat_writer_t* writer, const TTable& table, std::size_t row,
                            std::size_t column, const readstat_variable_t* variable,
                            const TCell& cell) {
    const auto* text = std::get_if<std::string>(&cell);
    const auto* number = std::get_if<double>(&cell);
    switch (table.Columns[column].Type) {
    case TColumnType::Text:
        if (text != nullptr) {
            return readstat_insert_string_value(writer, variable, text->c_str());
        }
        if (number != nullptr && std::isfinite(*number)) {
            return readstat_insert_string_value(writer, variable, ShortestNumber(*number).c_str());
        }
        return readstat_insert_string_value(writer, variable, "");
    case TColumnType::Number:
        if (number != nullptr && std::isfinite(*number)) {
            return readstat_insert_double_value(writer, variable, *number);
        }
        if (text != nullptr && !text->empty()) {
            Fail(CellPlace(table, row, column) + ": \"" + *text + "\" is not a number");
        }
        return readstat_insert_missing_value(writer, variable);
    case TColumnType::DateTime:
        if (text != nullptr && !text->empty()) {
            const auto value = ParseDateTime(*text);
            if (!value) {
                Fail(CellPlace(table, row, column) + ": \"" + *text + "\" is not a date and time");
            }
            return readstat_insert_double_value(writer, variable, SpssSeconds(*value));
        }
        if (number != nullptr) {
            Fail(CellPlace(table, row, column) + ": a number is not a date and time");
        }
        return readstat_insert_missing_value(writer, variable);
    }
    return READSTAT_OK;
}

} // namespace

bool SavAvailable() {
    return true;
}

void WriteSav(const TTable& table, platform::TStream& stream) {
    const std::size_t columnCount = table.Columns.size();
    std::vector<TCell> cells(columnCount);
    const auto readRow = [&](std::size_t row) {
        std::fill(cells.begin(), cells.end(), TCell());
        table.Row(row, cells);
    };

    // The width of a string variable is part of the dictionary, which precedes
    // the data: a first pass finds the longest values.
    // A string wider than SPSS allows would be cut short by its readers.
    std::vector<TColumnExtent> extents(columnCount);
    for (std::size_t row = 0; row < table.RowCount; ++row) {
        readRow(row);
        for (std::size_t column = 0; column < columnCount; ++column) {
            extents[column].Add(table.Columns[column], cells[column]);
            if (extents[column].TextBytes > kSavTextLimit) {
                Fail(CellPlace(table, row, column) + ": a text of " +
                     std::to_string(extents[column].TextBytes) +
                     " bytes, more than an SPSS string holds (" + std::to_string(kSavTextLimit) +
                     ")");
            }
        }
    }

    TWriter writer(stream);
    writer.Check(readstat_writer_set_compression(writer.Get(), READSTAT_COMPRESS_ROWS));
    std::vector<readstat_variable_t*> variables(columnCount);
    for (std::size_t column = 0; column < columnCount; ++column) {
        variables[column] = AddVariable(writer, table.Columns[column], extents[column]);
    }
    writer.Check(readstat_begin_writing_sav(writer.Get(), writer.Output(),
                                            static_cast<long>(table.RowCount)));
    writer.Check(readstat_validate_metadata(writer.Get()));
    for (std::size_t column = 0; column < columnCount; ++column) {
        writer.Check(readstat_validate_variable(writer.Get(), variables[column]),
                     "column \"" + table.Columns[column].Name + "\"");
    }

    for (std::size_t row = 0; row < table.RowCount; ++row) {
        readRow(row);
        writer.Check(readstat_begin_row(writer.Get()));
        for (std::size_t column = 0; column < columnCount; ++column) {
            const readstat_error_t error =
                InsertCell(writer.Get(), table, row, column, variables[column], cells[column]);
            if (error != READSTAT_OK) {
                writer.Check(error, CellPlace(table, row, column));
            }
        }
        writer.Check(readstat_end_row(writer.Get()));
    }
    writer.Check(readstat_end_writing(writer.Get()));
    writer.Flush();
}

} // namespace tables
