# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads, for
# std::thread). Libraries built for Windows by scripts/windows.sh are found
# under MILMAN_WINDOWS_PREFIX; the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix)

# MILMAN_WINDOWS_PREFIX: where scripts/windows.sh installed Qt and the other
# libraries built for Windows (a list).
set(MILMAN_WINDOWS_PREFIX "" CACHE STRING "Prefixes of the libraries built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MILMAN_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MILMAN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# pkg-config looks only at the libraries built for Windows.
set(_milman_pc "")
foreach(_prefix IN LISTS MILMAN_WINDOWS_PREFIX)
    list(APPEND _milman_pc ${_prefix}/lib/pkgconfig)
endforeach()
list(JOIN _milman_pc ":" _milman_pc)
set(ENV{PKG_CONFIG_LIBDIR} "${_milman_pc}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Boost.Math is headers only: its headers are found, never a host package.
set(Boost_NO_BOOST_CMAKE ON)
