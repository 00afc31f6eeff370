// Windows only: the system's header as the platform layer's Win32 face uses
// it, without the macros that would rename the layer's own functions.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef FormatMessage
