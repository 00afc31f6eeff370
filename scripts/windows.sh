#!/usr/bin/env bash
# Builds the program for 64-bit Windows with mingw-w64 into build-windows/ and
# packs the portable folder as milman-windows-x64.zip.
#   windows.sh [--tests] [--only-if-cached] [OUT]
#     OUT               where the zip goes (default dist/)
#     --tests           also builds the Windows suites and runs them under wine,
#                       then the Windows programs against the Linux build's in
#                       build/ (which must be built)
#     --only-if-cached  does nothing, saying so, unless Qt for Windows is in
#                       its cache already
# Qt and the other libraries are cross-built once into a cache folder, keyed by
# their versions and options (MILMAN_WINDOWS_CACHE, default
# ~/.cache/milman/windows): Qt takes about an hour of a 2-core machine; a later
# run only builds the program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tests=0
only_if_cached=0
out=dist
for argument in "$@"; do
    case $argument in
    --tests) tests=1 ;;
    --only-if-cached) only_if_cached=1 ;;
    -*) echo "windows.sh: unknown option $argument" >&2; exit 2 ;;
    *) out=$argument ;;
    esac
done
cache=${MILMAN_WINDOWS_CACHE:-$HOME/.cache/milman/windows}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Qt: static, the modules the program and its tests use, its own copies of the
# image, font and text libraries. FreeType serves the offscreen platform that
# the tests run on; the tablet and Direct2D pieces are left out (the source
# lacks the first, nothing here needs the second).
qt_version=6.4.2
qt_options=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF
            -DQT_BUILD_TESTS=OFF -DQT_HOST_PATH=/usr
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
            -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_opengl=OFF
            -DFEATURE_vulkan=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
            -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF
            -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_system_zlib=OFF
            -DFEATURE_system_png=OFF -DFEATURE_jpeg=OFF -DFEATURE_system_harfbuzz=OFF
            -DFEATURE_system_pcre2=OFF -DFEATURE_printsupport=ON -DFEATURE_testlib=ON)
# The cache is keyed by Qt's version, its options and the cross compiler's
# version (empty while the compiler is not installed).
compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2> /dev/null || true)
qt_key=$(printf '%s\n' "$qt_version" "${qt_options[@]}" "$compiler" | sha256sum | cut -c1-12)
qt_prefix=$cache/qt-$qt_version-$qt_key

if ((only_if_cached)) && [[ ! -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]]; then
    echo "windows.sh: Qt for Windows is not in $cache yet, so the Windows build is left" \
         "out; scripts/windows.sh builds it (about an hour on two cores)"
    exit 0
fi

# The cross compiler, wine to run what it builds, and what fetches the sources.
packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev cmake ninja-build fonts-liberation
          qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
          googletest libboost-math-dev zip)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    as_root apt-get update -q
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Fetches a Debian source package into $1 (unpacked), adding a deb-src entry
# for the registry the machine already uses when there is none.
fetch_source() { # DIR PACKAGE
    local dir=$1 package=$2
    if ! apt-get source --print-uris "$package" > /dev/null 2>&1; then
        local list=/etc/apt/sources.list.d/milman-sources.sources
        local uri
        uri=$(grep -h -m1 '^URIs:.*debian$' /etc/apt/sources.list.d/*.sources 2> /dev/null |
              awk '{print $2}' || true)
        printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "${uri:-http://deb.debian.org/debian}" | as_root tee "$list" > /dev/null
        as_root apt-get update -q
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -q --download-only "$package" && dpkg-source -x ./*.dsc src > /dev/null)
}

build_qt() {
    local work=$cache/work/qt
    echo "windows.sh: building Qt $qt_version for Windows into $qt_prefix (once)"
    fetch_source "$work" qt6-base
    # Qt 6.4.2's Windows platform plugin and printing ask about dynamic OpenGL
    # in a build without OpenGL, and use the DirectWrite font engine in one
    # without Direct2D, which Qt then leaves out of its Gui library: neither
    # compiles or links. Each question is made to hold only where the answer
    # exists (GDI draws the text instead).
    local plugin=$work/src/src/plugins/platforms/windows
    sed -i '/^static inline bool isSoftwareGl()$/,/^}$/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$plugin/qwindowswindow.cpp"
    sed -i 's/^#if QT_CONFIG(directwrite\(3\?\))$/#if QT_CONFIG(directwrite\1) \&\& QT_CONFIG(direct2d)/' \
        "$plugin/qwindowsintegration.cpp" \
        "$work/src/src/printsupport/platform/windows/qprintengine_win.cpp"
    cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}"
    cmake --build "$work/build" --parallel "$jobs"
    cmake --install "$work/build"
    rm -rf "$work"
}
[[ -f $qt_prefix/lib/cmake/Qt6/Qt6Config.cmake ]] || build_qt

# The other libraries: libxlsxwriter (from Debian's source, against mingw's
# zlib); for the test suites googletest (from Debian's copy of its source) and
# giflib, the decoder that checks our GIF files (from Debian's source); and
# Boost.Math, which is headers only and is taken from the machine's copy.
deps_key=$(printf '%s\n' "$(dpkg-query -W -f='${Version}' libxlsxwriter-dev googletest libgif-dev)" \
           "$compiler" | sha256sum | cut -c1-12)
deps_prefix=$cache/deps-$deps_key

build_deps() {
    local work=$cache/work/deps
    echo "windows.sh: building libxlsxwriter and googletest for Windows into $deps_prefix (once)"
    fetch_source "$work" libxlsxwriter
    cmake -S "$work/src" -B "$work/xlsxwriter" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps_prefix" \
          -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
    cmake --build "$work/xlsxwriter" --parallel "$jobs"
    cmake --install "$work/xlsxwriter"
    cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_INSTALL_PREFIX="$deps_prefix" -Dgtest_disable_pthreads=OFF
    cmake --build "$work/googletest" --parallel "$jobs"
    cmake --install "$work/googletest"
    fetch_source "$work/gif" giflib
    (cd "$work/gif/src" &&
     x86_64-w64-mingw32-gcc-posix -O2 -c dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_hash.c \
         openbsd-reallocarray.c &&
     x86_64-w64-mingw32-gcc-ar-posix rcs libgif.a ./*.o)
    mkdir -p "$deps_prefix/include" "$deps_prefix/lib"
    cp "$work/gif/src/gif_lib.h" "$deps_prefix/include/"
    cp "$work/gif/src/libgif.a" "$deps_prefix/lib/"
    ln -sfn /usr/include/boost "$deps_prefix/include/boost"
    rm -rf "$work"
}
[[ -f $deps_prefix/lib/libgif.a ]] || build_deps

# The program, and with MILMAN_WINDOWS_TESTS=1 its suites.
build=${MILMAN_WINDOWS_BUILD:-build-windows}
# -O2 as the Linux build: at -O3, GCC 12 warns falsely of overlapping copies
# inside std::string, and warnings are errors.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
      -DMILMAN_WINDOWS_PREFIX="$qt_prefix;$deps_prefix" -DQT_HOST_PATH=/usr \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DBUILD_TESTING=$tests -DMILMAN_BENCH=OFF -DMILMAN_WERROR=ON \
      ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"}
cmake --build "$build" --parallel "$jobs"
# The fonts the charts and pages are drawn with on Linux, carried beside the
# programs (Windows has Arial but not its Liberation twin, and the offscreen
# drawing of milman-report finds no system fonts at all), with their licence.
fonts=/usr/share/fonts/truetype/liberation
mkdir -p "$build/bin/fonts"
cp "$fonts"/LiberationSans-*.ttf "$fonts"/LiberationMono-*.ttf "$build/bin/fonts/"
cp /usr/share/doc/fonts-liberation/copyright "$build/bin/fonts/LICENSE.txt"

# The portable folder: the programs beside Data/ with the sample, an empty
# Results/ (the program keeps its reports there, as it always did), Qt's
# translations of its dialogs, and a read-me.
stage=$build/zip/milman-windows-x64
rm -rf "$build/zip"
mkdir -p "$stage/Data" "$stage/Results" "$stage/translations"
cp -r "$build/bin/fonts" "$stage/"
cp "$build/bin/milman.exe" "$build/bin/milman-report.exe" "$build/bin/bmp2gif.exe" "$stage/"
cp "$build/bin/Data/11111.Milman.Result" "$stage/Data/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
cp desktop/windows/README.txt "$stage/README.txt"
mkdir -p "$out"
zip_path=$(cd "$out" && pwd)/milman-windows-x64.zip
rm -f "$zip_path"
(cd "$build/zip" && zip -q -r -X "$zip_path" milman-windows-x64)
echo "windows.sh: $zip_path ($(du -h "$zip_path" | cut -f1))"

if ((tests)); then
    # The suites under wine, then the programs against the Linux build's.
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    ctest --test-dir "$build" --output-on-failure -j"$(($(nproc) * 2))"
    tests/windows/test_windows_programs.py build/bin "$build/bin"
fi
