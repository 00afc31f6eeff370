// Windows only: UTF-8 paths and texts as the wide strings the system calls
// take, and back; the system's text for an error code.
#pragma once

#include <string>

namespace platform {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// The system's text for a GetLastError() code, in UTF-8.
std::string WindowsErrorText(unsigned long error);
// The errno that a GetLastError() code stands for.
int ErrnoOf(unsigned long error);

} // namespace platform
