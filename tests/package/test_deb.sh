#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 (bookworm) chroot with
# apt-get, as a user would on a plain system, and runs what it installed:
# milman --version and its window on the offscreen platform, milman-report
# over the installed sample record, bmp2gif on a small BMP. Checks that the
# desktop entry, file type, AppStream metadata, icons and manual pages are in
# their places and that the desktop's caches take them in, then removes the
# package again. Exits non-zero, naming each failure, when anything is wrong.
#
# The bootstrapped base system is kept as a tarball in ~/.cache/milman/ (one
# per suite and architecture; delete it to bootstrap afresh), and the packages
# apt downloads in a folder beside it. Every run unpacks the base into a new
# folder of its own (in memory), so no run changes what the next one starts
# from.
#
# Needs root (debootstrap, chroot, mount): runs itself through sudo where that
# is available, and is skipped, with the reason, only where it is not.
# Usage: tests/package/test_deb.sh [DIST_DIR]   (default dist/, where
#        scripts/package.sh puts the .deb)
set -euo pipefail
script=$(realpath "$0")
repo=$(dirname "$script")/../..
repo=$(cd "$repo" && pwd)
dist=${1:-$repo/dist}
if [[ ! -d $dist ]]; then
    echo "test_deb.sh: FAILED: no folder $dist: build the package first with scripts/package.sh" >&2
    exit 1
fi
dist=$(cd "$dist" && pwd)

if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        exec sudo -- "$script" "$dist"
    fi
    echo "test_deb.sh: SKIPPED: a chroot needs root; this user is not root and there is no sudo"
    exit 0
fi

# Progress lines carry the seconds since the start.
say() { echo "test_deb.sh: [${SECONDS}s] $*"; }
die() {
    echo "test_deb.sh: FAILED: $*" >&2
    exit 1
}
failures=0
fail() {
    echo "test_deb.sh: FAIL: $*" >&2
    failures=$((failures + 1))
}

version=$(sed -n 's/^project(milman VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$dist/milman_${version}_$arch.deb
[[ -f $deb ]] || die "no $deb: build it first with scripts/package.sh"

# debootstrap, and the rest of what building the package needs.
"$repo/scripts/setup.sh" package

suite=bookworm
# The Debian mirror this machine's apt reads a suite from (its deb822
# sources), so that the chroot downloads from the same place.
mirror_of() { # SUITE
    awk -v RS= -v suite="$1" '{
        uri = ""; hit = 0
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
            k = split(lines[i], f, /[ \t]+/)
            if (f[1] == "URIs:") uri = f[2]
            if (f[1] == "Suites:") for (j = 2; j <= k; j++) if (f[j] == suite) hit = 1
        }
        if (hit && uri != "") { print uri; exit }
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
}
mirror=$(mirror_of "$suite")
mirror=${mirror:-http://deb.debian.org/debian}
security=$(mirror_of "$suite-security")

cache=${XDG_CACHE_HOME:-$HOME/.cache}/milman
base=$cache/debootstrap-$suite-$arch-minbase.tar
archives=$cache/apt-archives-$suite-$arch
mkdir -p "$cache" "$archives/partial"

work=$(mktemp -d "${TMPDIR:-/tmp}/milman-deb-test.XXXXXX")
root=$work/root
mkdir "$root"
# Whatever happens, nothing stays mounted and the chroot goes. A folder that
# is still mounted into it is never deleted through: the chroot is left, and
# its path said.
cleanup() {
    local m
    rm -f "$base.part.$$"
    for m in "$root/var/cache/apt/archives" "$root/proc" "$root"; do
        if mountpoint -q "$m" 2>/dev/null; then
            umount "$m" || umount -l "$m" || true
        fi
    done
    if grep -q -F " $work/" /proc/mounts; then
        echo "test_deb.sh: something is still mounted under $work; left in place" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The chroot lives in memory: unpacking it and removing it take a moment
# there, against many seconds for its ten thousand files on a busy disk.
mount -t tmpfs -o size=4G,mode=0755 milman-deb-test "$root"
# The base system: bootstrapped once into the cache, then unpacked from there.
if [[ -f $base ]]; then
    tar --numeric-owner -C "$root" -xf "$base"
    say "unpacked the $suite base from $base"
else
    say "bootstrapping $suite from $mirror (a few minutes, once)"
    timeout 1800 debootstrap --variant=minbase --arch="$arch" "$suite" "$root" "$mirror" \
        >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log" >&2; die "debootstrap of $suite from $mirror failed"; }
    # The packages debootstrap downloaded and its package lists stay out of
    # the base: each run reads the lists afresh, and keeps what it downloads
    # beside the base.
    find "$root/var/cache/apt/archives" "$root/var/lib/apt/lists" -maxdepth 1 -type f -delete
    tar --numeric-owner -C "$root" -cf "$base.part.$$" .
    mv "$base.part.$$" "$base"
    say "kept the $suite base in $base"
fi

# The suite with its updates and, where this machine has them, its security
# updates: what a Debian 12 system installs from.
{
    echo "deb $mirror $suite main"
    echo "deb $mirror $suite-updates main"
    [[ -z $security ]] || echo "deb $security $suite-security main"
} >"$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind "$archives" "$root/var/cache/apt/archives"

# A command in the chroot, in a plain environment: none of this machine's
# variables (a DISPLAY, a QT_QPA_PLATFORM) reaches the programs.
in_chroot() {
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"
}
apt_get() {
    timeout 1200 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get -q -y "$@" >>"$work/apt.log" 2>&1 ||
        { tail -30 "$work/apt.log" >&2; die "apt-get $* failed in the chroot"; }
}

say "updating the chroot's package lists from $mirror"
apt_get update
# The desktop's caches come first, as on a desktop system: installing the
# package must bring its file type and launcher into them through dpkg's
# triggers, without the README's manual commands.
apt_get install --no-install-recommends shared-mime-info desktop-file-utils
# The package alone, without its Recommends: what it Depends on must be enough
# for every program it holds.
cp "$deb" "$root/tmp/"
apt_get install --no-install-recommends "/tmp/$(basename "$deb")"
status=$(in_chroot dpkg-query -W -f="\${Status} \${Version}" milman 2>&1) || true
[[ $status == "install ok installed $version" ]] || die "milman is not installed: $status"
say "installed $(basename "$deb") into a fresh $suite chroot in $root"

# What lands where.
id=ru.kelta.Milman
expected=(usr/bin/milman usr/bin/milman-report usr/bin/bmp2gif
          usr/share/milman/Data/11111.Milman.Result
          "usr/share/applications/$id.desktop" "usr/share/mime/packages/$id.xml"
          "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg"
          usr/share/man/man1/milman.1.gz usr/share/man/man1/milman-report.1.gz
          usr/share/man/man1/bmp2gif.1.gz usr/share/doc/milman/copyright)
for size in 16 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for f in "${expected[@]}"; do
    [[ -f $root/$f ]] || fail "/$f is not installed"
done
for f in milman milman-report bmp2gif; do
    [[ -x $root/usr/bin/$f ]] || fail "/usr/bin/$f is not executable"
done
# The triggers of shared-mime-info and desktop-file-utils ran.
grep -q -s "<glob pattern=\"\*.Result\"" "$root/usr/share/mime/application/x-milman-result.xml" ||
    fail "the MIME database does not know application/x-milman-result"
grep -q -s "^application/x-milman-result=.*$id.desktop" "$root/usr/share/applications/mimeinfo.cache" ||
    fail "the desktop entry is not in the applications' MIME cache"

# Every library the programs link is there.
missing=$(in_chroot sh -c 'ldd /usr/bin/milman /usr/bin/milman-report /usr/bin/bmp2gif' |
    grep 'not found' || true)
[[ -z $missing ]] || fail "libraries missing: $missing"

for program in milman milman-report bmp2gif; do
    got=$(in_chroot "$program" --version 2>&1) || fail "$program --version exited with $?"
    [[ $got == "$program (Milman) $version" ]] ||
        fail "$program --version printed '$got', not '$program (Milman) $version'"
done

# The window program starts on the offscreen platform (Qt's platform plugin,
# widgets, fonts) and is still running when stopped after a few seconds.
rc=0
in_chroot env QT_QPA_PLATFORM=offscreen timeout 5 milman >"$work/milman.log" 2>&1 || rc=$?
[[ $rc -eq 124 ]] || fail "milman on the offscreen platform exited with $rc before it was stopped: $(cat "$work/milman.log")"

# milman-report over a folder holding the installed sample: every report file
# and table, each GIF and PDF whole enough to be recognised, the pages set in
# the Liberation fonts the package depends on.
mkdir "$root/tmp/records"
cp "$root/usr/share/milman/Data/11111.Milman.Result" "$root/tmp/records/"
if in_chroot milman-report --pdf -q -o /tmp/reports /tmp/records >"$work/report.log" 2>&1; then
    out=$root/tmp/reports
    for f in 11111.Milman.An.rtf scores.csv summary.csv figures.csv; do
        [[ -s $out/$f ]] || fail "milman-report wrote no $f"
    done
    for f in 11111.Milman.Ож.gif 11111.Milman.Pa.gif 11111.Milman.ЭП.gif \
        group.Ож.gif group.Pa.gif group.ЭП.gif; do
        [[ $(head -c 6 "$out/$f" 2>/dev/null) == GIF8[79]a ]] ||
            fail "milman-report's $f is not a GIF file"
    done
    for f in 11111.Milman.pdf group.pdf; do
        [[ $(head -c 5 "$out/$f" 2>/dev/null) == %PDF- ]] || fail "milman-report's $f is not a PDF file"
        grep -a -q "BaseFont */[A-Z]*+*LiberationSans" "$out/$f" 2>/dev/null ||
            fail "milman-report's $f is not set in Liberation Sans"
    done
    # One header line and one row: the sample's code in its second field.
    [[ $(wc -l <"$out/scores.csv") -eq 2 ]] || fail "scores.csv does not hold one record"
    [[ $(sed -n 2p "$out/scores.csv" | cut -d, -f2) == 11111 ]] ||
        fail "scores.csv's row is not the sample's: $(sed -n 2p "$out/scores.csv")"
else
    fail "milman-report exited with an error: $(cat "$work/report.log")"
fi

# bmp2gif on a 3 x 2 BMP of 24 bits (rows bottom up, each padded to 4 bytes):
# a GIF of the same size.
{
    printf 'BM\x4e\0\0\0\0\0\0\0\x36\0\0\0'                     # file header: size 78, pixels at 54
    printf '\x28\0\0\0\x03\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0' # 3 x 2, one plane, 24 bits, no compression
    printf '\x18\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0' # 24 bytes of pixels, 72 dpi
    printf '\0\0\xff\0\xff\0\xff\0\0\0\0\0'                     # red, green, blue
    printf '\xff\xff\xff\0\0\0\x80\x80\x80\0\0\0'               # white, black, grey
} >"$root/tmp/picture.bmp"
if in_chroot bmp2gif /tmp/picture.bmp /tmp/picture.gif >"$work/bmp2gif.log" 2>&1; then
    gif=$root/tmp/picture.gif
    [[ $(head -c 6 "$gif") == GIF8[79]a ]] || fail "bmp2gif's output does not begin with a GIF signature"
    # The logical screen's width and height, 16 bits each, low byte first.
    screen=$(od -A n -t u1 -j 6 -N 4 "$gif" | tr -s ' ')
    [[ $screen == " 3 0 2 0" ]] ||
        fail "bmp2gif's GIF has the screen bytes '$screen', not those of 3 x 2 (3 0 2 0)"
else
    fail "bmp2gif exited with an error: $(cat "$work/bmp2gif.log")"
fi

# Removal takes every file of the package with it.
apt_get remove --purge milman
for f in usr/bin/milman usr/bin/milman-report usr/bin/bmp2gif usr/share/milman \
    usr/share/applications/$id.desktop usr/share/mime/packages/$id.xml; do
    [[ ! -e $root/$f ]] || fail "/$f is left after apt-get remove --purge milman"
done

if ((failures)); then
    echo "test_deb.sh: FAILED: $failures check(s) of the installed package failed" >&2
    exit 1
fi
say "the package installs, runs and removes cleanly in a fresh $suite chroot"
