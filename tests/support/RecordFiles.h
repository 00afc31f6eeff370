// Results records written as the programs read them, for the tests and the
// benchmarks: any line 1 and any scores in the sample's fixed columns.
#pragma once

#include "record/Record.h"

#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

// Writes `bytes` to `path`, creating its folders.
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

// A record file: the sample with this line 1 (UTF-8) and these scores, in the
// fixed columns that Open reads.
std::string RecordText(const std::string& line1, const record::TMotivationalProfile& p);

// Every score drawn from 0..13.
record::TMotivationalProfile RandomProfile(std::mt19937& random);

} // namespace testsupport
