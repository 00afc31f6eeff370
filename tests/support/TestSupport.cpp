#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// "Suite.Name" of the running test, usable in a file name ('/' of
// parameterised tests replaced); "no-test" outside a test.
std::string RunningTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) {
        return "no-test";
    }
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name;
}

// The temporary folders of this process that are there now.
int gLiveFolders = 0;

} // namespace

TTempFolder::TTempFolder()
    : path_(fs::temp_directory_path() /
            ("milman-tests-" + std::to_string(::getpid()) + "-" + RunningTestName())) {
    // A second folder while the first is there (a test may want two) gets a number.
    if (gLiveFolders++ > 0) {
        path_ += "-" + std::to_string(gLiveFolders);
    }
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TTempFolder::~TTempFolder() {
    --gLiveFolders;
    std::error_code ignored;
    // Give the owner back full rights on everything first, so that a folder a
    // test made read-only can be emptied when the tests do not run as root.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    const std::string bytes = ReadAll(path);
    return {bytes.begin(), bytes.end()};
}

} // namespace testsupport
