// The command line: what each option sets, and what is a usage error.
#include "tools/milman-report/Arguments.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

batch::TArguments Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "milman-report");
    std::vector<char*> argv;
    argv.reserve(words.size());
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return batch::ParseArguments(static_cast<int>(words.size()), argv.data());
}

TEST(Arguments, OptionsInAnyOrderAndBothSpellings) {
    const batch::TArguments defaults = Parse({"a.Result"});
    EXPECT_EQ(defaults.OutputFolder, "Results");
    EXPECT_EQ(defaults.Jobs, 0);
    EXPECT_FALSE(defaults.Quiet);
    EXPECT_EQ(defaults.Inputs, std::vector<std::string>{"a.Result"});

    for (const auto& words : std::vector<std::vector<std::string>>{
             {"-o", "out", "-j", "3", "--quiet", "a", "b"},
             {"a", "-oout", "-j3", "-q", "b"},
             {"--output=out", "a", "--jobs", "3", "b", "--quiet"},
             {"-q", "--output", "out", "--jobs=3", "--", "a", "b"}}) {
        const batch::TArguments parsed = Parse(words);
        EXPECT_EQ(parsed.OutputFolder, "out");
        EXPECT_EQ(parsed.Jobs, 3);
        EXPECT_TRUE(parsed.Quiet);
        EXPECT_EQ(parsed.Inputs, (std::vector<std::string>{"a", "b"}));
    }
    EXPECT_EQ(Parse({"--", "-j"}).Inputs, std::vector<std::string>{"-j"});
    EXPECT_TRUE(Parse({"--help"}).Help);
    EXPECT_TRUE(Parse({"a", "--version"}).Version);
}

TEST(Arguments, UsageErrors) {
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
    };
    for (const auto& [words, message] : cases) {
        try {
            Parse(words);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(words);
        } catch (const batch::EUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << e.what() << " for " << ::testing::PrintToString(words);
        }
    }
}

} // namespace
