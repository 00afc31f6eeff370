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
#        LINT_JOBS=N runs N clang-tidy processes at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
builds=("$@")
((${#builds[@]})) || builds=(build)
jobs=${LINT_JOBS:-2}
folders=(analysis app bench chart fuzz gif platform profile record report study tests tools)
# The folders of the program and its tools: their units go through clang-tidy.
production=(analysis app chart gif platform profile record report study tools)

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
# targets or builds may compile it: lines "build-dir<TAB>file".
folder_pattern=$(IFS='|'; echo "${folders[*]}")
production_pattern=$(IFS='|'; echo "${production[*]}")
mapfile -t units < <(python3 -c '
import json, os, re, sys
root, folders, builds = sys.argv[1], sys.argv[2], sys.argv[3:]
own = re.compile(re.escape(root) + "/(" + folders + ")/")
units = {}
for build in builds:
    with open(os.path.join(build, "compile_commands.json")) as database:
        for entry in json.load(database):
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            if own.match(path):
                units.setdefault(path, build)
for path in sorted(units):
    print(units[path] + "\t" + path)
' "$root" "$production_pattern" "${builds[@]}")
((${#units[@]})) || { echo "lint: no translation unit of the project in ${builds[*]}" >&2; exit 2; }
echo "lint: clang-tidy on ${#units[@]} translation units, $jobs at a time"

# Diagnostics from the project's headers too, never from Qt's or the system's.
header_filter="^$(printf '%s' "$root" | sed 's/[][\.^$*+?(){}|]/\\&/g')/($folder_pattern)/"
export header_filter
# A unit's output is printed in one piece, and only when it has findings.
printf '%s\n' "${units[@]}" | tr '\t\n' '\0\0' | xargs -0 -n 2 -P "$jobs" bash -c '
    if ! out=$(clang-tidy-14 -p "$1" --quiet --warnings-as-errors="*" \
                   --header-filter="$header_filter" "$2" 2>&1); then
        printf "%s\n" "$out"
        exit 1
    fi' lint-unit || { echo "lint: clang-tidy found problems (above)" >&2; exit 1; }
echo "lint: clean"
