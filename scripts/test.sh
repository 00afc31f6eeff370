#!/usr/bin/env bash
# Sets up, checks the sources with clang-format and clang-tidy (scripts/lint.sh),
# then builds and runs every test twice: a normal build in build/ and an
# AddressSanitizer + UndefinedBehaviorSanitizer build (clang, with the fuzz
# targets) in build-asan/. Warnings are errors in both; so is any lint finding.
# Last, the Debian package is built into dist/ and tested in a fresh chroot.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase's wall time, printed as it ends and together at the end.
phases=()
phase() { # NAME COMMAND...
    local name=$1 start=$SECONDS
    shift
    "$@"
    phases+=("$(printf '%-24s %5d s' "$name" $((SECONDS - start)))")
    echo "test.sh: ${phases[-1]}"
}
trap 'printf "test.sh: %s\n" "${phases[@]}"' EXIT

phase setup scripts/setup.sh test

# Compilations are cached (ccache) and shared by every clone on this machine:
# paths are taken relative to the checkout, and a unit's cached object serves
# another clone of the same sources.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
# Tests wait on X servers, child processes and files as much as they compute:
# twice as many at once as there are cores keeps the cores busy. The suite is
# meant to pass on a loaded machine.
test_jobs=$(($(nproc) * 2))

phase configure-normal cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
      -DMILMAN_BENCH=ON -DMILMAN_WERROR=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
phase configure-sanitizer cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DCMAKE_CXX_COMPILER=clang++-14 -DBUILD_TESTING=ON -DMILMAN_SANITIZE=ON \
      -DMILMAN_FUZZ=ON -DMILMAN_BENCH=OFF -DMILMAN_WERROR=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
phase lint scripts/lint.sh build

phase build-normal cmake --build build
phase test-normal ctest --test-dir build --output-on-failure -j"$test_jobs"

phase build-sanitizer cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase test-sanitizer ctest --test-dir build-asan --output-on-failure -j"$test_jobs"

# The Windows build and its tests under wine, against the Linux build above.
# Qt for Windows is cross-built once into a cache (about an hour on two cores,
# too long for every run): until scripts/windows.sh has built it, this phase
# says so and is left out.
phase windows env CMAKE_CXX_COMPILER_LAUNCHER=ccache scripts/windows.sh --tests --only-if-cached dist

# The Debian package, built apart from both builds (debian/, lintian), then
# installed with apt-get and run in a fresh Debian 12 chroot.
phase package scripts/package.sh dist
phase package-test tests/package/test_deb.sh dist
