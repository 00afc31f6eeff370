#!/usr/bin/env bash
# Builds the Debian package milman_<version>_<arch>.deb from this checkout the
# Debian way (debian/, dpkg-buildpackage, binary only and unsigned), checks it
# with lintian, and leaves the .deb with its .changes and .buildinfo in
# OUT_DIR (default dist/). The source tree is left as it was found.
# Usage: scripts/package.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The package's Build-Depends, dpkg-dev, debhelper and lintian.
scripts/setup.sh package

# The version is the one CMakeLists.txt gives the programs (`milman
# --version`); a package named otherwise would misstate what it holds.
version=$(sed -n 's/^project(milman VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [[ -z $version ]]; then
    echo "package.sh: no version in CMakeLists.txt's project(milman VERSION ...)" >&2
    exit 1
fi
if [[ $version != "$changelog_version" ]]; then
    echo "package.sh: CMakeLists.txt says version $version but debian/changelog" \
        "$changelog_version: add a changelog entry for $version" >&2
    exit 1
fi
stem=milman_${version}_$(dpkg-architecture -qDEB_HOST_ARCH)
rm -f "$out/$stem".{deb,changes,buildinfo}

# Compilations go through ccache where it is installed, into the cache the
# test builds use (dh gives the build a HOME of its own under debian/, hence
# the explicit folder). Unlike test.sh's builds, the paths stay absolute: ccache
# then runs the compiler with the very arguments dpkg-buildflags made, and a
# unit it hands back is the compiler's own output, byte for byte, so the
# package is the same with or without it. Relative paths would change the
# debug information, and with it the programs' build IDs.
unset CCACHE_BASEDIR CCACHE_NOHASHDIR
if command -v ccache >/dev/null && [[ -d /usr/lib/ccache ]]; then
    CCACHE_DIR=$(ccache -k cache_dir)
    export CCACHE_DIR
    export PATH=/usr/lib/ccache:$PATH
fi

# What the tree holds before the build, to be compared with what it holds
# after: the build may write only into debian/ and obj-<triplet>, and the
# clean at its end removes both again. A leftover of an earlier, failed build
# goes first.
# OUT_DIR is left out where it lies inside the tree.
rel_out=$(realpath --relative-to=. "$out")
outside=()
[[ $rel_out == ..* ]] || outside=(":(exclude)$rel_out")
snapshot() { git status --porcelain --ignored -- . "${outside[@]}" 2>/dev/null || true; }
debian/rules clean >/dev/null
before=$(snapshot)

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
MILMAN_DEB_DIR=$out dpkg-buildpackage -us -uc -b -j"$jobs" --post-clean \
    --buildinfo-file="$out/$stem.buildinfo" --buildinfo-option=-u"$out" \
    --changes-file="$out/$stem.changes" --changes-option=-u"$out"

after=$(snapshot)
if [[ $before != "$after" ]]; then
    echo "package.sh: the package build changed the source tree:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi

# The .changes names the .deb and the .buildinfo, so lintian reads all three.
# Info tags are shown; errors and warnings fail the build.
lintian --display-info --fail-on error,warning "$out/$stem.changes"

echo "package.sh: $out/$stem.deb ($(du -k "$out/$stem.deb" | cut -f1) KiB)"
