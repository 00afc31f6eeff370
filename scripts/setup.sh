#!/usr/bin/env bash
# Installs the Debian packages the program needs; idempotent.
#   setup.sh run    what building, running and installing the program needs
#   setup.sh test   that plus what the test suites need
#   setup.sh package  the run set plus what building the Debian package and
#                     testing it in a fresh chroot need (scripts/package.sh,
#                     tests/package/test_deb.sh)
set -euo pipefail

# qt6-l10n-tools (lupdate, lrelease) and qt6-tools-dev (their CMake package)
# build the program's translations; qt6-translations-l10n holds Qt's own, for
# its dialogs and buttons. The last three hold the cache tools of the README's
# install commands: update-desktop-database, update-mime-database and
# gtk-update-icon-cache.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
          libgl-dev fonts-liberation libboost-math-dev libxlsxwriter-dev libreadstat-dev
          qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
          desktop-file-utils shared-mime-info gtk-update-icon-cache)
if [[ "${1:-run}" == test ]]; then
    packages+=(ccache xvfb xauth xdotool x11-utils imagemagick libgif-dev googletest libgtest-dev
               libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev clang-format-14
               clang-tidy-14 python3 appstream libxml2-utils xdg-utils
               libglib2.0-bin groff-base poppler-utils r-base-core pspp openbox
               python3-openpyxl dbus-daemon at-spi2-core python3-pyatspi)
fi
# The package's Build-Depends are the run set (debian/control lists it again):
# dpkg-buildpackage refuses to start while one is missing.
if [[ "${1:-run}" == package ]]; then
    packages+=(dpkg-dev debhelper lintian debootstrap)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
