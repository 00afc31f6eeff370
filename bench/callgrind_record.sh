#!/bin/bash
# Instructions per record of a plain milman-report run, as callgrind counts
# them: the difference between 200 and 100 records, one job, divided by 100.
# With KEEP_DIR, the callgrind files of both runs are left there
# (callgrind.100, callgrind.200) for callgrind_annotate.
#   bench/callgrind_record.sh BUILD_DIR [KEEP_DIR]
# Needs valgrind and python3. The output goes to /dev/shm when it exists.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [KEEP_DIR]}
keep=${2:-}
tool=$build/bin/milman-report
sample=$(ls "$build"/bin/Data/*.Result | head -n 1)
work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT

# Records with random scores, in the sample's fixed columns.
python3 "$(dirname "$0")/make_records.py" "$sample" 27 "$work/in100:100" "$work/in200:200"

instructions() { # COUNT
    rm -rf "$work/out"
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$1" \
        "$tool" -q -j 1 -o "$work/out" "$work/in$1" >/dev/null 2>&1
    callgrind_annotate "$work/callgrind.$1" 2>/dev/null |
        awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}
run100=$(instructions 100)
run200=$(instructions 200)
echo "100 records: $run100, 200 records: $run200 instructions"
echo "per record: $(((run200 - run100) / 100)) instructions"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$work/callgrind.100" "$work/callgrind.200" "$keep/"
fi
