#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: every
# file in its place, and the desktop entry, the AppStream metadata, the file
# type and the icon accepted by their validators, the manual pages rendered
# without a warning.
# Usage: install_files.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

id=ru.kelta.Milman
expected=(bin/milman bin/bmp2gif share/milman/Data/11111.Milman.Result
          share/applications/$id.desktop share/mime/packages/$id.xml
          share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg
          share/man/man1/milman.1 share/man/man1/milman-report.1 share/man/man1/bmp2gif.1)
for size in 16 32 48 64 128 256; do
    expected+=(share/icons/hicolor/${size}x$size/apps/$id.png)
done
if [[ -n ${MILMAN_REPORT:-} ]]; then
    expected+=(bin/milman-report)
fi
for f in "${expected[@]}"; do
    [[ -f $prefix/$f ]] || fail "$f is not installed"
done
for f in bin/milman bin/bmp2gif; do
    [[ -x $prefix/$f ]] || fail "$f is not executable"
done

# The installed sample is the record the build lays out beside the program.
cmp -s "$build/bin/Data/11111.Milman.Result" "$prefix/share/milman/Data/11111.Milman.Result" ||
    fail "the installed sample differs from the build's"

# Each PNG icon is the size its folder names.
for size in 16 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
    [[ $got == "${size}x$size" ]] || fail "the ${size}x$size icon is $got"
done

# Validators: hints count as findings too.
out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"
xmllint --noout "$prefix/share/mime/packages/$id.xml" "$prefix/share/metainfo/$id.metainfo.xml" \
    "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "xmllint"

# The desktop entry opens a file with the program and names the file type.
entry=$prefix/share/applications/$id.desktop
grep -qx 'Exec=milman %f' "$entry" || fail "the desktop entry does not run 'milman %f'"
grep -qx 'MimeType=application/x-milman-result;' "$entry" || fail "the desktop entry names no file type"

# Manual pages: rendered through the UTF-8 preprocessor, as man does, with every warning.
for page in "$prefix"/share/man/man1/*.1; do
    out=$(groff -k -Tutf8 -man -ww -z "$page" 2>&1) || fail "groff $page"
    [[ -z $out ]] || fail "groff $(basename "$page"): $out"
done

((failures == 0)) || exit 1
echo "install: all checks passed"
