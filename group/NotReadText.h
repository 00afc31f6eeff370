// Why a file was not read, or a record left out, in the interface's
// language: the reasons the reading gives in English, each known wording
// translated with what it names (a line, a column, a byte, the system's own
// reason) kept as it stands.
#pragma once

#include <QString>

#include <string>

namespace group {

// `reason` in the interface's language; as it stands where no translation is
// loaded or the wording is not one of the reading's.
QString ReadableReason(const std::string& reason);

} // namespace group
