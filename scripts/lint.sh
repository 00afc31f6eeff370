#!/usr/bin/env bash
# Static checks of the project's own C++ files; any finding fails.
#   1. clang-format: every .cpp and .h file is formatted as .clang-format says.
#   2. clang-tidy: every translation unit of the program and its tools in the
#      builds' compile commands (not the tests, benchmarks and fuzz targets,
#      not the generated moc/rcc files, not system headers) passes the checks
#      of .clang-tidy, two at a time; the project's headers they include are
#      checked with them.
# Usage: scripts/lint.sh [build-dir...]   (default build/; each configured by
#        CMake, which writes compile_commands.json; building is not needed.)
#        LINT_JOBS=N runs N clang-tidy processes at once; LINT_CACHE=DIR keeps
#        the keys of the units that passed (default ~/.cache/milman-lint).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
builds=("$@")
((${#builds[@]})) || builds=(build)
jobs=${LINT_JOBS:-2}
folders=(analysis app bench chart fuzz gif group platform profile record report study tables tests tools ui)
# The folders of the program and its tools: their units go through clang-tidy.
production=(analysis app chart gif group platform profile record report study tables tools ui)

for tool in clang-format-14 clang-tidy-14 python3; do
    command -v "$tool" >/dev/null || { echo "lint: $tool is missing (scripts/setup.sh test)" >&2; exit 2; }
done

mapfile -t sources < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
echo "lint: clang-format on ${#sources[@]} files"
clang-format-14 --dry-run -Werror "${sources[@]}"

for build in "${builds[@]}"; do
    [[ -f $build/compile_commands.json ]] ||
        { echo "lint: $build/compile_commands.json is missing: configure $build first" >&2; exit 2; }
done
# Each project file once, with the first build that compiles it, though several
# targets or builds may compile it. A unit that passed before with the same
# input is not checked again: its key is a hash of what clang-tidy reads (the
# preprocessed unit with its comments, so NOLINT counts; the compile flags; the
# .clang-tidy file; clang-tidy's version), with this checkout's path taken out
# so that every clone of the project shares the cache. Lines
# "build-dir<TAB>file<TAB>key" for the units still to check.
folder_pattern=$(IFS='|'; echo "${folders[*]}")
production_pattern=$(IFS='|'; echo "${production[*]}")
cache=${LINT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/milman-lint}
mkdir -p "$cache"
mapfile -t units < <(python3 - "$root" "$production_pattern" "$cache" "$jobs" "${builds[@]}" <<'PYTHON'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys
root, folders, cache, jobs, builds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
own = re.compile(re.escape(root) + "/(" + folders + ")/")
units = {}
for build in builds:
    with open(os.path.join(build, "compile_commands.json")) as database:
        for entry in json.load(database):
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            if own.match(path):
                units.setdefault(path, (build, entry))
common = hashlib.sha256()
common.update(subprocess.run(["clang-tidy-14", "--version"], capture_output=True).stdout)
with open(os.path.join(root, ".clang-tidy"), "rb") as config:
    common.update(config.read())
def key(path, entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    flags, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-c"):
            skip = arg == "-o"
        elif arg != entry["file"] and arg != path:
            flags.append(arg)
    unit = subprocess.run(["clang++-14", "-E", "-C", *flags, path], cwd=entry["directory"],
                          capture_output=True)
    if unit.returncode != 0:
        return "none"  # checked every time
    digest = common.copy()
    digest.update("\0".join(flags).replace(root, "@").encode())
    digest.update(unit.stdout.replace(root.encode(), b"@"))
    return digest.hexdigest()
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    keys = dict(zip(units, pool.map(lambda path: key(path, units[path][1]), units)))
for path in sorted(units):
    if keys[path] == "none" or not os.path.exists(os.path.join(cache, keys[path])):
        print(units[path][0] + "\t" + path + "\t" + keys[path])
PYTHON
)
if ((${#units[@]} == 0)); then
    echo "lint: clean (every unit as it passed before)"
    exit 0
fi
echo "lint: clang-tidy on ${#units[@]} translation units, $jobs at a time"

# Diagnostics from the project's headers too, never from Qt's or the system's.
header_filter="^$(printf '%s' "$root" | sed 's/[][\.^$*+?(){}|]/\\&/g')/($folder_pattern)/"
export header_filter cache
# A unit's output is printed in one piece, and only when it has findings.
printf '%s\n' "${units[@]}" | tr '\t\n' '\0\0' | xargs -0 -n 3 -P "$jobs" bash -c '
    if ! out=$(clang-tidy-14 -p "$1" --quiet --warnings-as-errors="*" \
                   --header-filter="$header_filter" "$2" 2>&1); then
        printf "%s\n" "$out"
        exit 1
    fi
    [[ $3 == none ]] || touch "$cache/$3"' lint-unit || { echo "lint: clang-tidy found problems (above)" >&2; exit 1; }
echo "lint: clean"
