/*
 * Turns the English reasons the reading gives into the interface's language. Each known wording is
 * an anchored regular expression whose capture groups fill the %1…%9 of its translated text.
 * ReadableReason first tries the whole reason, then each "; "-separated part on its own. Any text
 * that matches no wording, or whose wording has no loaded translation, is returned unchanged.
 */
#include "group/NotReadText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <optional>

namespace group {
namespace {

// Must equal the context literal in every QT_TRANSLATE_NOOP below, or QCoreApplication::translate
// looks under a different context and finds no translation.
constexpr const char* kContext = "group::NotRead";

// Each wording of the reading, as a pattern whose groups are the %1, %2… of
// its translation, and the English text a translator sees.
struct TWording {
    const char* Pattern;
    const char* Source;
};

// Patterns are anchored at both ends, so a wording matches only a whole reason or a whole part.
// Each pattern needs at least as many groups as the highest %n in its Source, because a missing
// group fills in as an empty string.
constexpr std::array<TWording, 10> kWordings = {{
    {R"re(^not a results record: the file has (\d+) lines?, a results record has (\d+)$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "not a results record: the file has %1 lines, a results record has %2")},
    {R"re(^not a results record: the file has more than (\d+) bytes$)re",
     QT_TRANSLATE_NOOP("group::NotRead", "not a results record: the file has more than %1 bytes")},
    {R"re(^not a results record: not a text file \(byte (0x[0-9A-F]{2}) at offset (\d+)\)$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "not a results record: not a text file (byte %1 at offset %2)")},
    {R"re(^not a results record: the file is UTF-8 text; results records are Windows-1251$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "not a results record: the file is UTF-8 text; results records are "
                       "Windows-1251")},
    {R"re(^not a results record: text after the (\d+) lines of a results record \(line (\d+)\)$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "not a results record: text after the %1 lines of a results record (line "
                       "%2)")},
    {R"re(^cannot be opened: (.*)$)re",
     QT_TRANSLATE_NOOP("group::NotRead", "cannot be opened: %1")},
    {R"re(^line (\d+), columns (\d+)–(\d+): '(.*)' is not a valid integer value$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "line %1, columns %2–%3: '%4' is not a valid integer value")},
    {R"re(^line (\d+), columns (\d+)–(\d+): '(.*)' is wider than its field \(columns (\d+)–(\d+)\)$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "line %1, columns %2–%3: '%4' is wider than its field (columns %5–%6)")},
    {R"re(^identification line "(.*)" is not "Код: …  Имя: …  Дата ПФО: …"$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "identification line \"%1\" is not \"Код: …  Имя: …  Дата ПФО: …\"")},
    {R"re(^test date "(.*)" is not in the form DD\.MM\.YYYY hh:mm:ss$)re",
     QT_TRANSLATE_NOOP("group::NotRead",
                       "test date \"%1\" is not in the form DD.MM.YYYY hh:mm:ss")},
}};

// `text` with each %1…%9 replaced by that group of `match`, in one pass, so
// that a group holding "%2" stays as it is.
QString Filled(const QString& text, const QRegularExpressionMatch& match) {
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') &&
            text[i + 1] <= QLatin1Char('9')) {
            // The inserted group is never rescanned, since the loop moves on in `text` and not in
            // `filled`.
            filled += match.captured(text[i + 1].digitValue());
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

// The translation of `part` when it is one of the reading's wordings and a
// translation is loaded.
std::optional<QString> Translated(const QString& part) {
    // Compiled once, on the first call, and shared by every later call.
    static const auto patterns = [] {
        std::array<QRegularExpression, kWordings.size()> compiled;
        for (std::size_t i = 0; i < kWordings.size(); ++i) {
            compiled[i] = QRegularExpression(QString::fromUtf8(kWordings[i].Pattern));
        }
        return compiled;
    }();
    for (std::size_t i = 0; i < kWordings.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(part);
        // The first wording that matches decides; none after it is tried.
        if (match.hasMatch()) {
            const QString translated = QCoreApplication::translate(kContext, kWordings[i].Source);
            // An unchanged lookup means no translation is loaded, so returning nullopt lets the
            // caller keep the input text exactly as it was.
            if (translated == QLatin1String(kWordings[i].Source)) {
                return std::nullopt; // no translation: the reading's own words
            }
            return Filled(translated, match);
        }
    }
    return std::nullopt;
}

} // namespace

QString ReadableReason(const std::string& reason) {
    const QString text = QString::fromStdString(reason);
    // The whole reason is tried first so that a wording that itself contains "; " is matched, such
    // as the one ending "UTF-8 text; results records are Windows-1251". Splitting first would
    // break that wording into two parts that match nothing.
    if (std::optional<QString> whole = Translated(text)) {
        return *whole;
    }
    // A record read in part gives each part's reason, joined by "; ".
    QStringList parts = text.split(QStringLiteral("; "));
    for (QString& part : parts) {
        part = Translated(part).value_or(part);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace group
