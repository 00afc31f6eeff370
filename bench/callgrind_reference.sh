#!/bin/bash
# Instructions per record that --reference adds to a plain milman-report run,
# as callgrind counts them: the per-record difference between 200 and 100
# records, with a reference group of 10,000 records, less the same difference
# without one. Reading the group is the same in both runs and cancels out.
#   bench/callgrind_reference.sh BUILD_DIR
# Needs valgrind and python3. One job (-j 1), so that the count is stable.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
tool=$build/bin/milman-report
sample=$(ls "$build"/bin/Data/*.Result | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Records with random scores, in the sample's fixed columns.
python3 "$(dirname "$0")/make_records.py" "$sample" 27 \
    "$work/reference:10000" "$work/in100:100" "$work/in200:200"

instructions() { # INPUT [OPTION]...
    local input=$1
    shift
    rm -rf "$work/out"
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" \
        "$tool" -q -j 1 -o "$work/out" "$@" "$work/$input" >/dev/null 2>&1
    callgrind_annotate "$work/callgrind" 2>/dev/null |
        awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}
plain100=$(instructions in100)
plain200=$(instructions in200)
ref100=$(instructions in100 --reference="$work/reference")
ref200=$(instructions in200 --reference="$work/reference")
plain=$(((plain200 - plain100) / 100))
reference=$(((ref200 - ref100) / 100))
echo "plain run: $plain instructions per record"
echo "with --reference (10,000 records): $reference instructions per record"
echo "added by --reference: $((reference - plain)) instructions per record"
