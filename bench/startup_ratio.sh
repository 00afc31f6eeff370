#!/bin/bash
# Start-up of milman against a bare Qt window with the same menu bar
# (bench/bare_window), from exec to the map of the main window, in an X server
# of its own (Xvfb, no window manager): RUNS runs of each, alternating, and the
# ratio of the medians. milman is started on the sample record; the time until
# its title names the record (the record shown) is given too. Other milman
# executables named after RUNS (an earlier build's, say) take their turns in
# the same alternation, so that all are compared under the same load.
#   bench/startup_ratio.sh BUILD_DIR [RUNS [MILMAN...]]
# Needs Xvfb and a build with MILMAN_BENCH=ON.
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [RUNS [MILMAN...]]}")
runs=${2:-15}
shift $(($# < 2 ? $# : 2))
milmans=("$build/bin/milman" "$@")
bare=$build/bench/bare_window
watch=$build/bench/map_watch
sample=$build/bin/Data/11111.Milman.Result
work=$(mktemp -d)
# The server picks a free display and names it on the descriptor it is given.
exec {number}>"$work/display"
Xvfb -displayfd "$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
exec {number}>&-
trap 'kill $server; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")
# Settings of their own, the same for both programs, and no theme or
# accessibility bridge that one of them would load and the other not.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
export LANG=C.UTF-8
mkdir -m 700 "$work/runtime"
# One run of each first, so that all start from warm file caches.
"$watch" "$bare" >/dev/null
for milman in "${milmans[@]}"; do
    "$watch" --title 11111.Milman "$milman" "$sample" >/dev/null
done
for _ in $(seq "$runs"); do
    "$watch" "$bare" >>"$work/bare"
    for i in "${!milmans[@]}"; do
        "$watch" --title 11111.Milman "${milmans[$i]}" "$sample" >>"$work/milman$i"
    done
done
python3 - "$work" "${milmans[@]}" <<'EOF'
import os, statistics, sys
work, milmans = sys.argv[1], sys.argv[2:]
def column(path, name):
    values = []
    for line in open(path):
        words = line.split()
        values.append(float(words[words.index(name) + 1]))
    return statistics.median(values)
bare = column(os.path.join(work, "bare"), "map")
print("bare window: map %.1f ms" % bare)
for i, milman in enumerate(milmans):
    path = os.path.join(work, "milman%d" % i)
    mapped, shown = column(path, "map"), column(path, "title")
    print("%s SAMPLE: map %.1f ms, record shown %.1f ms, ratio (map) %.2f"
          % (milman, mapped, shown, mapped / bare))
EOF
