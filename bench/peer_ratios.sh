#!/bin/bash
# Whole-process time of bmp2gif against giflib's read, exact-colour and write
# path (../shared/bench/peer_giflib -e), side by side in one hyperfine run per
# picture, cold, as the ratio of medians; and peak resident memory of each.
#   bench/peer_ratios.sh BMP2GIF PEER_GIFLIB IMAGES_DIR [RUNS]
# IMAGES_DIR holds the pictures of ../shared/bench/gen_images.py.
set -euo pipefail
bmp2gif=${1:?usage: $0 BMP2GIF PEER_GIFLIB IMAGES_DIR [RUNS]}
peer=${2:?}
images=${3:?}
runs=${4:-30}
work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
printf '%-22s %8s %10s %10s %8s\n' picture ratio "ours KiB" "peer KiB" "mem"
for picture in chart_508x396 chart_1024x721 photo_1024x768 chart_4096x4096; do
    in="$images/$picture.ppm"
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$work/t.json" \
        "$bmp2gif $in $work/a.gif" "$peer -q -e $in $work/b.gif" >/dev/null 2>&1
    ratio=$(python3 -c "import json,sys; r=json.load(open('$work/t.json'))['results']; \
print('%.2f' % (r[0]['median'] / r[1]['median']))")
    ours=$( { /usr/bin/time -f %M "$bmp2gif" "$in" "$work/a.gif"; } 2>&1 | tail -1)
    theirs=$( { /usr/bin/time -f %M "$peer" -q -e "$in" "$work/b.gif"; } 2>&1 | tail -1)
    printf '%-22s %8s %10s %10s %8s\n' "$picture" "$ratio" "$ours" "$theirs" \
        "$(echo "scale=2; $ours / $theirs" | bc)"
done
