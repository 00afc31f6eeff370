#!/usr/bin/env bash
# The installed file type, compiled by update-mime-database into a temporary
# prefix, makes xdg-mime name a results record application/x-milman-result:
# by its name alone (content that is no record), by its content alone (a name
# without the ending), and by both; other text stays other text.
# Usage: install_mime.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
update-mime-database "$prefix/share/mime"

# xdg-mime asks GIO on this desktop, which reads the shared-mime-info database
# of every folder in XDG_DATA_DIRS.
export XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$work/home-data XDG_DATA_DIRS=$prefix/share:/usr/share
export HOME=$work/home
mkdir -p "$HOME" "$XDG_DATA_HOME"

sample=$prefix/share/milman/Data/11111.Milman.Result
mkdir -p "$work/files"
cp "$sample" "$work/files/both.Result"
cp "$sample" "$work/files/11111-record"
printf 'just some words\n' >"$work/files/by-name.Result"
printf 'just some words\n' >"$work/files/plain"
# The heading alone, as UTF-8: a record's bytes are Windows-1251, so this is no record.
printf 'Результаты ответов на вопросы анкеты Мильмана\n' >"$work/files/utf8-heading"

failures=0
expect() {
    local got
    got=$(xdg-mime query filetype "$work/files/$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: $1 is $got, not $2" >&2
        failures=$((failures + 1))
    fi
}
expect both.Result application/x-milman-result
expect by-name.Result application/x-milman-result
expect 11111-record application/x-milman-result
expect plain text/plain
expect utf8-heading text/plain

((failures == 0)) || exit 1
echo "file type: all checks passed"
