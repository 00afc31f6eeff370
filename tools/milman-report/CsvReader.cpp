/*
 * ReadCsv removes a leading UTF-8 byte-order mark, picks the separator from the header line with
 * CsvSeparator, splits the text into rows with TCsvParser, and only then checks that every field
 * is UTF-8. A broken quoted field is therefore reported before a bad byte. ReadTableFile supplies
 * the text, refusing files over the size limit. Problems in the text raise ECsvError and problems
 * with the file raise platform::EFOpenError.
 */
#include "tools/milman-report/CsvReader.h"

#include "platform/Descriptor.h"
#include "platform/TextEncoding.h"
#include "tables/Csv.h"

#include <cstdio>

namespace milman_report {
namespace {

std::string RowName(std::size_t index) {
    // Index 0 becomes "row 1", so the header is row 1, as a spreadsheet program counts.
    return "row " + std::to_string(index + 1);
}

// Fails unless every field of `rows` is UTF-8 text, naming the first that is
// not and its first byte that is no part of a UTF-8 character.
void CheckUtf8(const std::vector<std::vector<std::string>>& rows) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t field = 0; field < rows[row].size(); ++field) {
            std::string_view text = rows[row][field];
            while (!text.empty()) {
                // A length of zero is taken to mean that no UTF-8 character starts at the front of
                // `text`.
                const std::size_t length = platform::Utf8SequenceLength(text);
                if (length == 0) {
                    char byte[8];
                    // Eight bytes hold "0x", two hex digits and the terminator.
                    std::snprintf(byte, sizeof byte, "0x%02X",
                                  static_cast<unsigned char>(text.front()));
                    throw ECsvError(RowName(row) + ", field " + std::to_string(field + 1) +
                                    ": the byte " + byte +
                                    " is not UTF-8 text (save the table as CSV in UTF-8)");
                }
                text.remove_prefix(length);
            }
        }
    }
}

// Reads the rows of `text` field by field.
class TCsvParser {
public:
    TCsvParser(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // Each pass reads one field and then takes the one character that ends it: a separator keeps
    // the row open, and a line end closes it. For example, "a,b\r\nc" gives [[a,b],[c]], and
    // "a\n\nb" gives [[a],[""],[b]] because the empty line yields one empty field.
    std::vector<std::vector<std::string>> Rows() {
        while (at_ < text_.size()) {
            ReadField();
            row_.push_back(std::move(field_));
            field_.clear();
            // When the text ends right after a field, the loop stops here and the row is closed
            // after the loop.
            if (at_ >= text_.size()) {
                break;
            }
            const char c = text_[at_++];
            if (c != separator_) {
                // A line end: CR LF counts once.
                if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
                    ++at_;
                }
                EndRow();
            } else if (at_ == text_.size()) {
                row_.emplace_back(); // a separator at the very end leads an empty field
            }
        }
        // When the text ends with a line end, row_ is already empty, so "a\n" yields one row and
        // no trailing empty row.
        if (!row_.empty()) {
            EndRow();
        }
        // The rows are moved out, so a parser yields its rows only once.
        return std::move(rows_);
    }

private:
    // The end of the text also ends a field, which lets an unquoted last field end without a line
    // end.
    bool AtFieldEnd() const {
        return at_ >= text_.size() || text_[at_] == separator_ || text_[at_] == '\r' ||
               text_[at_] == '\n';
    }

    void EndRow() {
        rows_.push_back(std::move(row_));
        row_.clear();
    }

    // One field, up to the separator or line end that ends it (not taken).
    void ReadField() {
        if (at_ < text_.size() && text_[at_] == '"') {
            ReadQuoted();
            return;
        }
        while (!AtFieldEnd()) {
            field_ += text_[at_++];
        }
    }

    void ReadQuoted() {
        // At this point rows_.size() is the 0-based index of the row being read, so RowName
        // numbers it as the header-first count.
        const std::size_t row = rows_.size();
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) {
                throw ECsvError(RowName(row) + ", field " + std::to_string(row_.size() + 1) +
                                ": a quoted field is not closed");
            }
            const char c = text_[at_++];
            if (c != '"') {
                field_ += c;
            } else if (at_ < text_.size() && text_[at_] == '"') {
                field_ += '"';
                ++at_;
            } else {
                break;
            }
        }
        // After the closing quote, only a separator, a line end or the end of the text may follow,
        // so "a"b fails.
        if (!AtFieldEnd()) {
            throw ECsvError(RowName(row) + ", field " + std::to_string(row_.size() + 1) +
                            ": text after the closing quote of a quoted field");
        }
    }

    std::string_view text_;
    char separator_;
    // The position of the next unread character, shared by every reading method.
    std::size_t at_ = 0;
    std::string field_;
    std::vector<std::string> row_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace

// Counting stops at the first line end outside quotes, so the whole text may be passed in and only
// the header counts. For "a;b;c,d" the counts are 2 semicolons to 1 comma, giving ';'. A tie,
// including none of either, gives ','.
char CsvSeparator(std::string_view header) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (const char c : header) {
        if (c == '"') {
            quoted = !quoted; // a doubled quote toggles twice
        } else if (!quoted && (c == '\r' || c == '\n')) {
            break;
        } else if (!quoted) {
            commas += c == ',' ? 1 : 0;
            semicolons += c == ';' ? 1 : 0;
        }
    }
    return semicolons > commas ? ';' : ',';
}

TCsvTable ReadCsv(std::string_view text) {
    // The mark is removed before the separator is chosen and the fields are split, so it cannot
    // become part of the first header name.
    if (text.substr(0, tables::kUtf8Bom.size()) == tables::kUtf8Bom) {
        text.remove_prefix(tables::kUtf8Bom.size());
    }
    TCsvTable table;
    table.Separator = CsvSeparator(text);
    table.Rows = TCsvParser(text, table.Separator).Rows();
    CheckUtf8(table.Rows);
    return table;
}

// A table larger than this is no table of typed-in scores (a million rows
// take some 200 MB).
constexpr std::size_t kMaxTableSize = std::size_t{512} << 20;

std::string ReadTableFile(const std::string& path) {
    const auto fail = [&path](const std::string& reason) {
        throw platform::EFOpenError(path, reason);
    };
    // `fail` throws, so each refusal leaves the function at once.
    const platform::TReadableFile file = platform::OpenRegularFile(path, fail);
    if (static_cast<std::uint64_t>(file.Size) > kMaxTableSize) {
        fail("the file has more than " + std::to_string(kMaxTableSize >> 20) + " MiB");
    }
    // The buffer is one byte larger than the reported size, so a read that fills it shows the file
    // grew after opening.
    std::string bytes(static_cast<std::size_t>(file.Size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        done += platform::ReadFully(file.Fd.Get(), bytes.data() + done, bytes.size() - done,
                                    [&fail](int error) { fail(platform::SystemErrorText(error)); });
        // A read short of the buffer means the end of the file was reached.
        if (done < bytes.size()) {
            break;
        }
        // The file grew after it was opened.
        if (bytes.size() > kMaxTableSize) {
            fail("the file has more than " + std::to_string(kMaxTableSize >> 20) + " MiB");
        }
        bytes.resize(bytes.size() * 2);
    }
    // The buffer is cut back to the bytes actually read, dropping the spare byte.
    bytes.resize(done);
    return bytes;
}

} // namespace milman_report
