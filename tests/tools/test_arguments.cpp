// The command line: what each option sets, and what is a usage error.
#include "tools/milman-report/Arguments.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a C-style argv from `words` with the program name put first, so {"a.Result"} gives argc
// 2. The pointers point into `words`, which is taken by value and lives until ParseArguments
// returns.
milman_report::TArguments Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "milman-report");
    std::vector<char*> argv;
    argv.reserve(words.size());
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // argv[argc] is a null pointer, as it is for main; argc, counted from `words`, leaves it out.
    argv.push_back(nullptr);
    return milman_report::ParseArguments(static_cast<int>(words.size()), argv.data());
}

// Checks the values a run with a single input gets when no option is given, and then the short and
// long spellings of the options with values.
TEST(Arguments, OptionsInAnyOrderAndBothSpellings) {
    const milman_report::TArguments defaults = Parse({"a.Result"});
    EXPECT_EQ(defaults.OutputFolder, "Results");
    EXPECT_EQ(defaults.Jobs, 0);
    EXPECT_FALSE(defaults.Quiet);
    EXPECT_EQ(defaults.Inputs, std::vector<std::string>{"a.Result"});
    EXPECT_EQ(defaults.Mode, milman_report::TMode::Reports);
    EXPECT_FALSE(defaults.Pdf);
    EXPECT_TRUE(defaults.Labels.empty());
    EXPECT_TRUE(defaults.Formats.Csv);
    EXPECT_FALSE(defaults.Formats.Xlsx);
    EXPECT_FALSE(defaults.Formats.Sav);
    EXPECT_FALSE(defaults.CodesOnly);
    EXPECT_EQ(defaults.Reference, "");
    EXPECT_EQ(Parse({"a", "--reference", "Staff/"}).Reference, "Staff/");

    // All four command lines must parse alike. Between them they cover short options with the
    // value attached (-oout, -j3) or in the next word, long options with "=" or a separate word,
    // options after or between inputs, and "--" before the inputs.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"-o", "out", "-j", "3", "--quiet", "a", "b"},
             {"a", "-oout", "-j3", "-q", "b"},
             {"--output=out", "a", "--jobs", "3", "b", "--quiet"},
             {"-q", "--output", "out", "--jobs=3", "--", "a", "b"}}) {
        const milman_report::TArguments parsed = Parse(words);
        EXPECT_EQ(parsed.OutputFolder, "out");
        EXPECT_EQ(parsed.Jobs, 3);
        EXPECT_TRUE(parsed.Quiet);
        EXPECT_EQ(parsed.Inputs, (std::vector<std::string>{"a", "b"}));
    }
    // After "--" a word starting with "-" is an input, so "-j" here needs no number.
    EXPECT_EQ(Parse({"--", "-j"}).Inputs, std::vector<std::string>{"-j"});
    EXPECT_TRUE(Parse({"--help"}).Help);
    EXPECT_TRUE(Parse({"a", "--version"}).Version);
}

// Every case sets --pdf and --codes-only, so the table varies only the mode, the labels and the
// formats.
TEST(Arguments, StudyOptions) {
    struct TCase {
        std::vector<std::string> Words;
        milman_report::TMode Mode;
        std::vector<std::string> Labels;
        bool Csv, Xlsx, Sav;
    };
    // In the first and third cases the formats leave out csv and Csv comes out false, so --format
    // replaces the default rather than adding to it. The third case also shows that --compare may
    // be repeated, and that without --labels the labels stay empty.
    const TCase cases[] = {
        {{"--compare", "--pdf", "--labels=Учителя,Менеджеры", "--format=xlsx,sav", "--codes-only",
          "A", "B"},
         milman_report::TMode::Compare,
         {"Учителя", "Менеджеры"},
         false,
         true,
         true},
        {{"A", "--codes-only", "--retest", "--labels", "май,июнь", "B", "--format", "sav,csv",
          "--pdf"},
         milman_report::TMode::Retest,
         {"май", "июнь"},
         true,
         false,
         true},
        {{"--format=xlsx", "--compare", "--compare", "--pdf", "--codes-only", "A", "B"},
         milman_report::TMode::Compare,
         {},
         false,
         true,
         false},
    };
    for (const TCase& c : cases) {
        const milman_report::TArguments parsed = Parse(c.Words);
        // Each failure message prints the case's words, so a failing row can be told from the
        // others.
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(parsed.Mode, c.Mode) << words;
        EXPECT_TRUE(parsed.Pdf) << words;
        EXPECT_TRUE(parsed.CodesOnly) << words;
        EXPECT_EQ(parsed.Labels, c.Labels) << words;
        EXPECT_EQ(parsed.Formats.Csv, c.Csv) << words;
        EXPECT_EQ(parsed.Formats.Xlsx, c.Xlsx) << words;
        EXPECT_EQ(parsed.Formats.Sav, c.Sav) << words;
        EXPECT_EQ(parsed.Inputs, (std::vector<std::string>{"A", "B"})) << words;
    }
    // In a plain run too, the tables' formats and the names left out.
    const milman_report::TArguments plain = Parse({"--format=sav", "--codes-only", "a", "b", "c"});
    // With three inputs and no --compare or --retest the mode stays Reports, yet --format and
    // --codes-only still take effect.
    EXPECT_EQ(plain.Mode, milman_report::TMode::Reports);
    EXPECT_FALSE(plain.Formats.Csv);
    EXPECT_TRUE(plain.Formats.Sav);
    EXPECT_TRUE(plain.CodesOnly);
}

// Both lines must end in the same TArguments, whatever the order of -q, -o, --records-from and -j
// and whichever spelling of --records-from is used; in this mode the inputs stay empty.
TEST(Arguments, RecordsFromTakesATableAndTheFolderOfTheRecords) {
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--records-from=paper.csv", "-o", "Data"},
             {"-q", "--output=Data", "--records-from", "paper.csv", "-j", "2"}}) {
        const milman_report::TArguments parsed = Parse(words);
        EXPECT_EQ(parsed.Mode, milman_report::TMode::RecordsFrom);
        EXPECT_EQ(parsed.RecordsFrom, "paper.csv");
        EXPECT_EQ(parsed.OutputFolder, "Data");
        EXPECT_TRUE(parsed.Inputs.empty());
    }
}

// Every case must throw EUsageError whose text contains the expected message. Only a substring is
// checked, so "99999999999" is matched without its quoted value.
TEST(Arguments, UsageErrors) {
    // "--pd=yes" reports "--pdf", so a shortened long name is accepted and named in full in the
    // error. The -P, -h and -V cases show that long-only options have no one-letter form.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "missing INPUT"},
        {{"-q"}, "missing INPUT"},
        {{"-j", "0", "a"}, "invalid number of jobs '0'"},
        {{"-j", "-2", "a"}, "invalid number of jobs '-2'"},
        {{"-j", "2x", "a"}, "invalid number of jobs '2x'"},
        {{"--jobs=", "a"}, "invalid number of jobs ''"},
        {{"-j", "99999999999", "a"}, "invalid number of jobs"},
        {{"-x", "a"}, "invalid option -- 'x'"},
        {{"--frobnicate", "a"}, "unrecognized option '--frobnicate'"},
        {{"a", "-o"}, "option requires an argument -- 'o'"},
        {{"a", "--output"}, "option '--output' requires an argument"},
        {{"-o", "", "a"}, "the output folder name is empty"},
        {{"--compare", "a"}, "--compare takes two INPUTs, not 1"},
        {{"--compare", "a", "b", "c"}, "--compare takes two INPUTs, not 3"},
        {{"--retest", "a"}, "--retest takes two INPUTs, not 1"},
        {{"--retest", "a", "b", "c"}, "--retest takes two INPUTs, not 3"},
        {{"--compare"}, "missing INPUT"},
        {{"--compare", "--retest", "a", "b"}, "--compare and --retest cannot be given together"},
        {{"--records-from=t.csv", "--compare", "-o", "d"},
         "--compare and --records-from cannot be given together"},
        {{"--records-from=t.csv"}, "--records-from needs -o DIR"},
        {{"--records-from=t.csv", "-o", "d", "x"}, "--records-from takes no INPUT"},
        {{"--records-from=t.csv", "-o", "d", "--format=csv"}, "--format is about reports"},
        {{"--records-from=t.csv", "-o", "d", "--codes-only"}, "--codes-only is about reports"},
        {{"--records-from=t.csv", "-o", "d", "--labels=A,B"}, "--labels is about reports"},
        {{"--records-from=", "-o", "d"}, "the table name of --records-from is empty"},
        {{"--reference=", "a"}, "the reference folder name is empty"},
        {{"--records-from=a.csv", "--records-from=b.csv", "-o", "d"},
         "--records-from names one table, not 'a.csv' and 'b.csv'"},
        {{"-o", "d", "--records-from"}, "option '--records-from' requires an argument"},
        {{"--retest", "a", "b", "--compare"}, "--compare and --retest cannot be given together"},
        {{"--compare", "--labels=A", "a", "b"}, "invalid labels 'A'"},
        {{"--compare", "--labels=A,", "a", "b"}, "invalid labels 'A,'"},
        {{"--retest", "--labels=,B", "a", "b"}, "invalid labels ',B'"},
        {{"--compare", "--labels=", "a", "b"}, "invalid labels ''"},
        {{"--compare", "--labels=A,B,C", "a", "b"}, "invalid labels 'A,B,C'"},
        {{"a", "b", "--compare", "--labels"}, "option '--labels' requires an argument"},
        {{"--labels=A,B", "a", "b"}, "--labels names the groups"},
        {{"--history", "--labels=A,B", "a", "b"}, "--labels names the groups"},
        {{"--history", "--retest", "a", "b"}, "--retest and --history cannot be given together"},
        {{"--history", "--reference=r", "a"}, "--reference with --history gives the SDs"},
        {{"--history"}, "missing INPUT"},
        {{"--rci=r.csv", "a"}, "--rci gives the reliabilities that --history judges"},
        {{"--history", "--rci=", "a"}, "the reliability table name of --rci is empty"},
        {{"--format=pdf", "a"}, "invalid format 'pdf'"},
        {{"--format=", "a"}, "invalid format ''"},
        {{"--format=csv,", "a"}, "invalid format ''"},
        {{"--format=CSV", "a"}, "invalid format 'CSV'"},
        {{"a", "--format"}, "option '--format' requires an argument"},
        // An argument given to an option that takes none, by its long name.
        {{"--pdf=yes", "a"}, "option '--pdf' doesn't allow an argument"},
        {{"a", "--quiet=1"}, "option '--quiet' doesn't allow an argument"},
        {{"--compare=x", "a", "b"}, "option '--compare' doesn't allow an argument"},
        {{"--retest=", "a", "b"}, "option '--retest' doesn't allow an argument"},
        {{"--codes-only=no", "a"}, "option '--codes-only' doesn't allow an argument"},
        {{"--help=me"}, "option '--help' doesn't allow an argument"},
        {{"--version=2", "a"}, "option '--version' doesn't allow an argument"},
        {{"--pd=yes", "a"}, "option '--pdf' doesn't allow an argument"},
        // Letters of long-only options are no short options.
        {{"-P", "a"}, "invalid option -- 'P'"},
        {{"-h", "a"}, "invalid option -- 'h'"},
        {{"-qV", "a"}, "invalid option -- 'V'"},
    };
    // A case that parses without throwing is marked as a failure and the loop goes on. Any
    // exception other than EUsageError is not caught here, so it leaves the test and fails it.
    for (const auto& [words, message] : cases) {
        try {
            Parse(words);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(words);
        } catch (const milman_report::EUsageError& e) {
            // The whole text and the words are printed on a mismatch, so the message that was
            // actually given can be seen.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << e.what() << " for " << ::testing::PrintToString(words);
        }
    }
}

// The manual page names every option the program takes, and no other.
TEST(Arguments, TheManualPageNamesEveryOptionAndNoOther) {
    // MANUAL_PAGE names the roff source of the manual page; if it cannot be opened, the test stops
    // here.
    std::ifstream file(MANUAL_PAGE);
    ASSERT_TRUE(file.is_open()) << MANUAL_PAGE;
    // Reads the whole file into one string so that the regex can scan it.
    const std::string page{std::istreambuf_iterator<char>(file), {}};
    // roff writes a hyphen as \-.
    const std::regex option(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), option);
         it != std::sregex_iterator(); ++it) {
        // Turns each "\-" in the captured name back into "-", so "records\-from" becomes
        // "records-from".
        named.insert(std::regex_replace(it->str(1), std::regex(R"(\\-)"), "-"));
    }
    const std::vector<std::string> names = milman_report::OptionNames();
    // Comparing the two as sets ignores order and repeats. An option that the parser knows but the
    // page never names fails the test, and so does one that the page names but the parser does not
    // know.
    EXPECT_EQ(named, std::set<std::string>(names.begin(), names.end()));
}

} // namespace
