#!/bin/bash
# milman-report --history against the plain run over the same 10,000 records
# (2,500 codes, four sessions each, a year apart): wall time of both side by
# side in one hyperfine run, and the peak memory (maximum resident set) of
# each, from GNU time.
#   bench/history_run.sh BUILD_DIR
# Needs hyperfine, GNU time (/usr/bin/time) and python3.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
tool=$(realpath "$build/bin/milman-report")
sample=$(ls "$build"/bin/Data/*.Result | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$sample" "$work/in" <<'PY'
import os, random, sys
sample, folder = sys.argv[1], sys.argv[2]
lines = open(sample, "rb").read().split(b"\n")
random.seed(28)
os.makedirs(folder)
for code in range(2500):
    for session in range(4):
        record = list(lines)
        record[1] = ("Код: R%04d  Имя: Респондент %d  Дата ПФО: 01.09.%d 10:00:00"
                     % (code, code, 2020 + session)).encode("cp1251")
        for row in range(8, 15):
            record[row] = record[row][:2] + b"".join(b"%6d" % random.randint(0, 12) for _ in range(4))
        record[18] = b"".join(b"%4d" % random.randint(0, 12) for _ in range(4))
        with open(os.path.join(folder, "r%04d_%d.Result" % (code, session)), "wb") as f:
            f.write(b"\n".join(record))
PY

cd "$work"
hyperfine --warmup 1 --runs 3 --export-markdown "$work/times.md" \
    -n plain "rm -rf plain && $tool -q -o plain in" \
    -n history "rm -rf history && $tool -q --history -o history in" >/dev/null
cat "$work/times.md"
for mode in plain history; do
    option=$([ "$mode" = history ] && echo --history || true)
    rm -rf "$work/$mode"
    /usr/bin/time -f "$mode: %M KiB maximum resident set, %e s" \
        "$tool" -q $option -o "$work/$mode" "$work/in" 2>&1 >/dev/null | tail -n 1
done
