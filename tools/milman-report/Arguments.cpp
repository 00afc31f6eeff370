/*
 * Parses milman-report's command line with getopt_long, driven by the single table kOptions, from
 * which the short-option string, the long-option table and the options part of --help are all
 * built. ParseArguments reads the options in argv order into a TArguments and tracks in TGiven the
 * two options whose defaults hide whether they were given. SetMode refuses two different modes.
 * After the loop, the remaining words become Inputs, and CheckInputs applies the rules that join
 * options to each other and to the mode. Each refusal is thrown as EUsageError; RefuseOption turns
 * getopt's ':' and '?' returns into GNU-style messages.
 */
#include "tools/milman-report/Arguments.h"

#include "platform/System.h"
#include "tables/Sav.h"

#include <algorithm>
#include <charconv>
#include <getopt.h>
#include <string_view>

namespace milman_report {
namespace {

// Upper bound that ParseJobs accepts for -j.
constexpr int kMaxJobs = 1024;

// The values getopt_long returns for the options that have no short form: above
// every character, so that an unknown short option never reads as one of them.
enum : int {
    // The enumerators that follow count up from here (kCompare 257 … kVersion 267), so the tests
    // "Id < 256" below tell short options from long-only ones.
    kPdf = 256,
    kCompare,
    kRetest,
    kLabels,
    kFormat,
    kCodesOnly,
    kRecordsFrom,
    kReference,
    kHistory,
    kRci,
    kHelp,
    kVersion,
};

// Every option, in the order --help lists them: the one list that getopt's
// tables and the options part of --help are made from.
struct TOptionEntry {
    int Id;               // what getopt_long returns: the short option's letter,
                          // or one of the values above for a long option alone
    const char* Long;     // the name after "--"
    const char* Argument; // the value's name in --help; nullptr for none
    const char* Help;     // --help's text, wrapped ("\n") to fit its column
};

// Adding an entry here puts it into getopt's tables, --help and OptionNames; it also needs its own
// case in ParseArguments' switch.
constexpr TOptionEntry kOptions[] = {
    {'o', "output", "DIR",
     "write the reports into DIR (default: Results), created\n"
     "when missing"},
    {'j', "jobs", "N", "run N jobs at once (default: one per core)"},
    {'q', "quiet", nullptr, "show no progress line and no closing summary"},
    {kPdf, "pdf", nullptr,
     "also write BASE.pdf, the report page of each record, and\n"
     "group.pdf, the group's mean profile and summary"},
    {kCompare, "compare", nullptr,
     "compare GROUP_A with GROUP_B: compare.csv (Welch's t test,\n"
     "Mann-Whitney U test, Cohen's d, Holm-adjusted p values),\n"
     "scores and summary of both; compare.pdf with --pdf"},
    {kRetest, "retest", nullptr,
     "compare SESSION_1 with SESSION_2, records paired by code:\n"
     "retest.csv (paired t test, Wilcoxon signed-rank test),\n"
     "changes.csv, retest_unpaired.csv, scores and summary of\n"
     "the pairs; retest.pdf with --pdf"},
    {kHistory, "history", nullptr,
     "history.csv (one row per session of every code with two or\n"
     "more records, in test-date order; equal dates by file\n"
     "name, unreadable dates last), history_change.csv (one\n"
     "row per code: the change of each score from the first\n"
     "session to the last); history/CODE.pdf with --pdf"},
    {kRci, "rci", "FILE",
     "with --history, add SCORE_rci, the reliable change index\n"
     "(last - first) / (sqrt(2) SD sqrt(1 - rxx)) (Jacobson and\n"
     "Truax 1991), for each score FILE gives: a CSV table with\n"
     "the columns score, sd and rxx; |RCI| > 1.96 is a\n"
     "reliable change. An empty sd takes the score's sd in\n"
     "the group of --reference=DIR, when given"},
    {kLabels, "labels", "A,B",
     "name the two groups or sessions (default: the inputs'\n"
     "folder names)"},
    {kFormat, "format", "LIST",
     "write the scores, figures and standing tables (and the\n"
     "compare or retest table) as LIST, comma-separated: csv\n"
     "(default), xlsx, sav"},
    {kCodesOnly, "codes-only", nullptr,
     "leave names, identification lines and file paths out of\n"
     "every table and study page; the code stays"},
    {kReference, "reference", "DIR",
     "read each record against the records of DIR and below,\n"
     "a local group named by DIR's name: standing.csv, and\n"
     "with --pdf each page, show where its scores stand (not\n"
     "with --compare, --retest or --records-from; with\n"
     "--history, its SDs stand in for the ones --rci omits)"},
    {kRecordsFrom, "records-from", "TABLE",
     "write CODE.Result into DIR for each row of TABLE, a CSV\n"
     "file (UTF-8, comma or semicolon) with the columns code,\n"
     "name, tested and the 32 scores named as in scores.csv\n"
     "(a scores.csv serves as it is); tested is YYYY-MM-DD\n"
     "hh:mm:ss, YYYY-MM-DD, DD.MM.YYYY hh:mm:ss or DD.MM.YYYY;\n"
     "all records or none: a bad row, a code twice, or a\n"
     "record of the code in DIR already writes nothing"},
    {kHelp, "help", nullptr, "display this help and exit"},
    {kVersion, "version", nullptr, "output version information and exit"},
};

// --help's column where an option's text begins.
constexpr std::size_t kHelpColumn = 21;

// getopt's short options: a leading ':' has a missing argument reported as ':'.
const std::string& ShortOptions() {
    // Built once, on the first call. For the first three entries it gives ":o:j:q": 'o' and 'j'
    // take a value, so a ':' follows each of them.
    static const std::string letters = [] {
        std::string text = ":";
        for (const TOptionEntry& entry : kOptions) {
            // Long-only entries have no letter and are left out.
            if (entry.Id < 256) {
                text += static_cast<char>(entry.Id);
                text += entry.Argument != nullptr ? ":" : "";
            }
        }
        return text;
    }();
    return letters;
}

// getopt_long's table, ended by a zero entry.
const option* LongOptions() {
    // A function-local static, so the pointer returned stays valid for every getopt_long call.
    static const std::vector<option> options = [] {
        std::vector<option> table;
        for (const TOptionEntry& entry : kOptions) {
            // flag is nullptr, so getopt_long returns val, the entry's Id: "-o" and "--output"
            // reach the same case of the switch.
            table.push_back({entry.Long,
                             entry.Argument != nullptr ? required_argument : no_argument, nullptr,
                             entry.Id});
        }
        // getopt_long finds the end of its table by this all-zero entry.
        table.push_back({nullptr, 0, nullptr, 0});
        return table;
    }();
    return options.data();
}

// The long option that takes no argument and whose value is `value`, when
// `value` can only have come from it: getopt_long returns '?' with optopt set
// to that value for "--pdf=yes". A short option's letter counts only when the
// letter is a valid short option (which would not have failed by itself).
const TOptionEntry* LongOptionGivenAnArgument(int value) {
    const bool isShort = value > 0 && value < 256 &&
                         ShortOptions().find(static_cast<char>(value)) != std::string::npos;
    // A value from 1 to 255 that is not a short letter, or a value of zero or below, is no entry's
    // Id, so the table is not searched.
    if (value < 256 && !isShort) {
        return nullptr;
    }
    // Example: for "--quiet=x", getopt_long returns '?' with optopt 'q'; 'q' is a short letter,
    // and this loop finds the quiet entry, which takes no argument.
    for (const TOptionEntry& entry : kOptions) {
        if (entry.Id == value && entry.Argument == nullptr) {
            return &entry;
        }
    }
    return nullptr;
}

// The options part of --help: "  -o, --output=DIR   text", the text's further
// lines under its first; an option too wide for the column has its text
// begin on the next line.
std::string OptionsHelpText() {
    // Example: "  -o, --output=DIR" is 18 characters, so 3 spaces bring its text to column 21. "
    // --records-from=TABLE" (26) and "      --reference=DIR" (21) leave no room, so their texts
    // start on the next line, indented 21 spaces.
    std::string text;
    for (const TOptionEntry& entry : kOptions) {
        std::string left = entry.Id < 256
                               ? std::string("  -") + static_cast<char>(entry.Id) + ", --"
                               : std::string("      --");
        left += entry.Long;
        if (entry.Argument != nullptr) {
            left += std::string("=") + entry.Argument;
        }
        text += left;
        // The "+ 2" keeps at least two spaces between an option and its text.
        text += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                               : "\n" + std::string(kHelpColumn, ' ');
        // Each "\n" inside Help is followed by kHelpColumn spaces, so the continuation lines line
        // up under the first line of the text.
        for (const char* c = entry.Help; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') {
                text += std::string(kHelpColumn, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

// from_chars takes no leading '+' or whitespace, and it takes a '-'. So "4x" fails on ptr != end,
// a value too large fails with result_out_of_range, and "-3", "0" and "2000" fail on the range
// check.
int ParseJobs(const std::string& text) {
    int jobs = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, jobs);
    if (text.empty() || error != std::errc() || ptr != end || jobs < 1 || jobs > kMaxJobs) {
        throw EUsageError("invalid number of jobs '" + text + "' (a whole number from 1 to " +
                          std::to_string(kMaxJobs) + ")");
    }
    return jobs;
}

// Always at least one item, empty ones included: "" gives {""}, and "csv,,xlsx" gives {"csv", "",
// "xlsx"}.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Once no comma is left, comma - start is far beyond the text's end, and substr then takes
        // the rest of the text.
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

TFormats ParseFormats(const std::string& text) {
    // Starts with all formats off, so --format replaces the default instead of adding to it, and a
    // later --format replaces an earlier one. A repeated name such as "csv,csv" is accepted, while
    // an empty item such as the one in "csv," is refused as invalid format ''.
    TFormats formats{false, false, false};
    for (const std::string& item : SplitList(text)) {
        if (item == "csv") {
            formats.Csv = true;
        } else if (item == "xlsx") {
            formats.Xlsx = true;
        } else if (item == "sav") {
            // "sav" is checked when the line is parsed, so the run fails before anything is
            // written.
            if (!tables::SavAvailable()) {
                throw EUsageError(tables::kSavUnavailable);
            }
            formats.Sav = true;
        } else {
            throw EUsageError("invalid format '" + item + "' (csv, xlsx or sav, comma-separated)");
        }
    }
    return formats;
}

// Exactly two non-empty, distinct names: "A", "A,B,C", "A," and "A,A" are all refused.
std::vector<std::string> ParseLabels(const std::string& text) {
    std::vector<std::string> labels = SplitList(text);
    if (labels.size() != 2 || labels[0].empty() || labels[1].empty()) {
        throw EUsageError("invalid labels '" + text + "' (two names, comma-separated)");
    }
    if (labels[0] == labels[1]) {
        throw EUsageError("invalid labels '" + text + "' (the two names must differ)");
    }
    return labels;
}

// The option that asks for `mode`.
std::string ModeOption(TMode mode) {
    // Reports has no option of its own and yields an empty string. SetMode and CheckInputs only
    // ask for the option of another mode.
    switch (mode) {
    case TMode::Compare:
        return "--compare";
    case TMode::Retest:
        return "--retest";
    case TMode::History:
        return "--history";
    case TMode::RecordsFrom:
        return "--records-from";
    case TMode::Reports:
        break;
    }
    return {};
}

// Giving the same mode again is accepted. For two different modes, minmax orders them as TMode
// declares them, so "--history --compare" reports "--compare and --history cannot be given
// together".
void SetMode(TArguments& arguments, TMode mode) {
    if (arguments.Mode != TMode::Reports && arguments.Mode != mode) {
        const auto [first, second] = std::minmax(arguments.Mode, mode);
        throw EUsageError(ModeOption(first) + " and " + ModeOption(second) +
                          " cannot be given together");
    }
    arguments.Mode = mode;
}

// The same table named twice is accepted; a different second table is refused.
void SetRecordsFrom(TArguments& arguments, const std::string& table) {
    if (table.empty()) {
        throw EUsageError("the table name of --records-from is empty");
    }
    if (!arguments.RecordsFrom.empty() && arguments.RecordsFrom != table) {
        throw EUsageError("--records-from names one table, not '" + arguments.RecordsFrom +
                          "' and '" + table + "'");
    }
    // The mode is checked before the table is stored, so a clash with --compare and the like is
    // reported first.
    SetMode(arguments, TMode::RecordsFrom);
    arguments.RecordsFrom = table;
}

// The options given that have no default a mode can tell apart.
struct TGiven {
    // The output folder and the formats both have defaults in TArguments, so only these flags tell
    // whether -o or --format was actually given.
    bool Output = false;
    bool Format = false;
};

// A run that makes records writes no report and no table: it takes no INPUT
// and none of their options, and the folder the records go into is named,
// never the reports' default.
void CheckRecordsFrom(const TArguments& arguments, const TGiven& given) {
    if (!arguments.Inputs.empty()) {
        throw EUsageError("--records-from takes no INPUT, but was given '" +
                          arguments.Inputs.front() + "'");
    }
    if (!given.Output) {
        throw EUsageError("--records-from needs -o DIR, the folder the records go into");
    }
    // --format is judged by given.Format, because Formats always holds a value. The first option
    // set, in this order, is the one reported.
    const std::pair<bool, const char*> reportOptions[] = {{arguments.Pdf, "--pdf"},
                                                          {given.Format, "--format"},
                                                          {arguments.CodesOnly, "--codes-only"},
                                                          {!arguments.Labels.empty(), "--labels"}};
    for (const auto& [set, option] : reportOptions) {
        if (set) {
            throw EUsageError(std::string(option) +
                              " is about reports and tables, which --records-from does not write");
        }
    }
}

// The inputs the mode needs, and --labels only where there are groups or
// sessions to name.
void CheckInputs(const TArguments& arguments, const TGiven& given) {
    // Standing is read per record: only a run that reports records has any. A
    // history takes the group's SDs for its reliable change.
    if (!arguments.Reference.empty() && arguments.Mode == TMode::History && arguments.Rci.empty()) {
        // Checked before the general --reference rule below, so --history with --reference but no
        // --rci gets this more specific message.
        throw EUsageError("--reference with --history gives the SDs that --rci leaves empty: "
                          "give --rci too");
    }
    // History passes here only because the check above already required --rci for it.
    if (!arguments.Reference.empty() && arguments.Mode != TMode::Reports &&
        arguments.Mode != TMode::History) {
        throw EUsageError("--reference and " + ModeOption(arguments.Mode) +
                          " cannot be given together");
    }
    if (!arguments.Rci.empty() && arguments.Mode != TMode::History) {
        throw EUsageError("--rci gives the reliabilities that --history judges changes with");
    }
    // Records-from runs return here, before the INPUT checks, since such a run takes no INPUT.
    if (arguments.Mode == TMode::RecordsFrom) {
        CheckRecordsFrom(arguments, given);
        return;
    }
    if (arguments.Inputs.empty()) {
        throw EUsageError("missing INPUT: name a .Result file or a folder");
    }
    // Compare and Retest need exactly two inputs; Reports and History take one or more.
    if ((arguments.Mode == TMode::Compare || arguments.Mode == TMode::Retest) &&
        arguments.Inputs.size() != 2) {
        throw EUsageError(ModeOption(arguments.Mode) + " takes two INPUTs, not " +
                          std::to_string(arguments.Inputs.size()));
    }
    // --labels with --records-from is refused in CheckRecordsFrom, so only Reports and History are
    // tested here.
    if (!arguments.Labels.empty() &&
        (arguments.Mode == TMode::Reports || arguments.Mode == TMode::History)) {
        throw EUsageError("--labels names the groups of --compare or the sessions of --retest");
    }
}

// Throws the usage error of an option getopt did not take: `c` is ':' for a
// missing argument, else '?'.
[[noreturn]] void RefuseOption(int c, char** argv) {
    // getopt_long returns ':' only because ShortOptions begins with ':'.
    if (c == ':') {
        // glibc sets optopt for a long option too; the word itself tells them apart.
        if (std::string_view(argv[optind - 1]).substr(0, 2) == "--") {
            // argv[optind - 1] is the word getopt just read. A bundle such as "-qo" with nothing
            // after it does not start with "--", so it falls through to the letter message with
            // optopt 'o'.
            throw EUsageError(std::string("option '") + argv[optind - 1] +
                              "' requires an argument");
        }
        throw EUsageError(std::string("option requires an argument -- '") +
                          static_cast<char>(optopt) + "'");
    }
    if (const TOptionEntry* o = LongOptionGivenAnArgument(optopt)) {
        throw EUsageError(std::string("option '--") + o->Long + "' doesn't allow an argument");
    }
    // A letter that is not a short option, for example "-x".
    if (optopt > 0 && optopt < 256) {
        throw EUsageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
    }
    // The word as typed, for example "--pfd".
    throw EUsageError(std::string("unrecognized option '") + argv[optind - 1] + "'");
}

} // namespace

// Options act in argv order, and the first bad one throws at once. --help and --version return at
// once, skipping any later words and CheckInputs: "--help --bogus" gives help, but "--bogus
// --help" fails.
TArguments ParseArguments(int argc, char** argv) {
    TArguments arguments;
    TGiven given;
    // getopt keeps its state in globals: start afresh and report nothing itself.
    optind = 0;
    opterr = 0;
    for (;;) {
        // In GNU style, getopt_long accepts unique prefixes such as "--comp". It also moves
        // non-option words after the options, so inputs may appear anywhere on the line.
        const int c = getopt_long(argc, argv, ShortOptions().c_str(), LongOptions(), nullptr);
        if (c == -1) {
            break;
        }
        switch (c) {
        case 'o':
            // Empty for "-o ''" or "--output=".
            if (*optarg == '\0') {
                throw EUsageError("the output folder name is empty");
            }
            arguments.OutputFolder = optarg;
            given.Output = true;
            break;
        case 'j':
            // A later -j overrides an earlier one, as a later --labels, --reference or --rci does
            // too.
            arguments.Jobs = ParseJobs(optarg);
            break;
        case 'q':
            arguments.Quiet = true;
            break;
        case kPdf:
            arguments.Pdf = true;
            break;
        case kCompare:
            SetMode(arguments, TMode::Compare);
            break;
        case kRetest:
            SetMode(arguments, TMode::Retest);
            break;
        case kLabels:
            arguments.Labels = ParseLabels(optarg);
            break;
        case kFormat:
            arguments.Formats = ParseFormats(optarg);
            given.Format = true;
            break;
        case kCodesOnly:
            arguments.CodesOnly = true;
            break;
        case kRecordsFrom:
            SetRecordsFrom(arguments, optarg);
            break;
        case kReference:
            if (*optarg == '\0') {
                throw EUsageError("the reference folder name is empty");
            }
            arguments.Reference = optarg;
            break;
        case kHistory:
            SetMode(arguments, TMode::History);
            break;
        case kRci:
            if (*optarg == '\0') {
                throw EUsageError("the reliability table name of --rci is empty");
            }
            arguments.Rci = optarg;
            break;
        case kHelp:
            arguments.Help = true;
            return arguments;
        case kVersion:
            arguments.Version = true;
            return arguments;
        default:
            // Only ':' or '?' reach this point, since every Id in kOptions has its own case.
            RefuseOption(c, argv);
        }
    }
    // After getopt_long has moved them, every word from optind on is an input, including the words
    // after "--".
    for (int i = optind; i < argc; ++i) {
        arguments.Inputs.emplace_back(argv[i]);
    }
    // Run last, because its rules depend on the whole line, such as -o given after --records-from.
    CheckInputs(arguments, given);
    return arguments;
}

int AvailableCores() {
    return platform::UsableCores();
}

namespace {

// What a plain run writes, the definitions of its figures, the exit status
// and examples: the second half of --help.
std::string OutputHelpText() {
    // One literal made from adjacent strings; HelpText places it after the options list.
    return "DIR receives, per record, BASE.An.rtf, BASE.Ож.gif, BASE.Pa.gif and BASE.ЭП.gif\n"
           "(BASE is the file name without .Result); then scores.csv (one row per record\n"
           "reported, in input order), summary.csv (n, mean, sd, min, median and max of\n"
           "each score), figures.csv and, with --reference, standing.csv (below), and\n"
           "group.Ож.gif, group.Pa.gif and group.ЭП.gif (the group's mean scores).\n"
           "\n"
           "figures.csv has one row per record: file, code, name, tested, then for each\n"
           "sphere (gl_ general life, ws_ work or study) the figures of its ideal (x) and\n"
           "real (y) profiles over the seven scales: gap_P ... gap_OD = y - x; d, the\n"
           "distance of Cronbach and Gleser (1953), sqrt(sum of gap^2); its parts, which\n"
           "add up to d^2 (k = 7, means M and sds S with divisor k): level = k(My - Mx)^2,\n"
           "spread = k(Sy - Sx)^2, shape = 2k Sx Sy (1 - r); and r, Pearson's correlation\n"
           "of x and y (empty when either profile is flat; shape is then 0).\n"
           "\n"
           "standing.csv (with --reference) has one row per record and score: file, code,\n"
           "name, tested, score (its column in scores.csv), value v, then against the\n"
           "group, the record's own file left out of it (below and equal count the group's\n"
           "values smaller than v and the same as v): ref_n, ref_mean, ref_sd (divisor\n"
           "n - 1); z = (v - ref_mean) / ref_sd; t = 50 + 10z (linear T); pr = 100 (below +\n"
           "equal/2) / n (percentile rank, mid-point definition); normal_t = 50 + 10\n"
           "invPhi((below + equal/2 + 0.5) / (n + 1)) (normalised T); sten = min(10,\n"
           "max(1, floor(2z + 6))); ch_below = 100 F((v - ref_mean) / (ref_sd sqrt((n + 1)\n"
           "/ n))), F Student's t with n - 1 degrees of freedom: the estimated percentage\n"
           "of the population below v (Crawford and Howell 1998). z, t, sten and ch_below\n"
           "need n >= 2 and ref_sd > 0; an undefined figure is an empty cell, and standard\n"
           "error says once which and why. The group is local, the records you chose: its\n"
           "figures describe where a record stands in it; they are not norms.\n"
           "\n"
           "Exit status: 0 when every record was reported (or written), 1 when any was\n"
           "left out or none was found, 2 for a usage error.\n"
           "\n"
           "Examples: milman-report -o Reports Data/\n"
           "          milman-report --compare --pdf --labels=Teachers,Managers -o Study A/ B/\n"
           "          milman-report --retest --format=csv,xlsx,sav -o Retest May/ June/\n"
           "          milman-report --reference=Staff/ --pdf -o Reports New/\n"
           "          milman-report --history --rci=rci.csv --pdf -o History A/ B/\n"
           "          milman-report --records-from=paper.csv -o Data/\n";
}

} // namespace

// Same order as kOptions, without the leading "--".
std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const TOptionEntry& entry : kOptions) {
        names.emplace_back(entry.Long);
    }
    return names;
}

// The first literal is wrapped in std::string so that + can join it to the returned strings.
std::string HelpText() {
    return std::string(
               "Usage: milman-report [OPTION]... INPUT...\n"
               "  or:  milman-report --compare [OPTION]... GROUP_A GROUP_B\n"
               "  or:  milman-report --retest [OPTION]... SESSION_1 SESSION_2\n"
               "  or:  milman-report --history [OPTION]... INPUT...\n"
               "  or:  milman-report --records-from=TABLE -o DIR\n"
               "Write the report of every results record named, as the program's Save does,\n"
               "with a table of all scores, its summary, the figures of each record's\n"
               "profile and the profile of the group; with --reference, also each record's\n"
               "standing in a local reference group.\n"
               "With --compare or --retest, write only the tables and pages that compare two\n"
               "groups, or two sessions of the same respondents paired by their code.\n"
               "With --history, write only the history of every respondent (known by the\n"
               "code) whose records are found two or more times.\n"
               "With --records-from, write a results record for each row of a table of\n"
               "typed-in scores.\n"
               "\n"
               "INPUT is a .Result file or a folder: every *.Result in it and below (.result\n"
               "and .RESULT too), in name order; their sub-folders are kept under the output\n"
               "folder.\n"
               "\n") +
           OptionsHelpText() + "\n" + OutputHelpText();
}

std::string VersionText() {
    return std::string("milman-report (Milman) ") + MILMAN_VERSION + "\n";
}

} // namespace milman_report
