#!/usr/bin/env bash
# The structure-factor benchmark beside the reference kernel, in one run, as
# ratios: absolute times on shared machines vary from run to run, ratios
# measured side by side do not.
#
#   tools/compare_sf_reference.sh [REFERENCE_SOURCE]
#
# REFERENCE_SOURCE defaults to $SF_REFERENCE, else to
# ../shared/perf/sf_reference.cpp beside the repository (or beside its main
# checkout, for a worktree). It is built with the compiler command its
# header gives; the project's benchmark is taken from build/default (built
# here if missing). Each case prints the evaluations per second of both and
# project / reference for the exact and the fast mode.
set -euo pipefail
cd "$(dirname "$0")/.."

# Beside the repository, or beside its main checkout when this is a worktree.
default_reference=../shared/perf/sf_reference.cpp
if [ ! -f "$default_reference" ]; then
  common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  if [ -n "$common" ]; then default_reference=$(dirname "$common")/../shared/perf/sf_reference.cpp; fi
fi
reference=${1:-${SF_REFERENCE:-$default_reference}}
if [ ! -f "$reference" ]; then
  echo "compare_sf_reference: no reference kernel at $reference" >&2
  echo "  (give its path as the argument or in SF_REFERENCE)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The build line of the header: the comment lines from "g++" to the first one
# that does not end with a backslash.
build_line=$(awk '
  /^\/\/[[:space:]]+g\+\+/ { collecting = 1 }
  collecting {
    line = $0; sub(/^\/\/[[:space:]]*/, "", line)
    continues = (line ~ /\\[[:space:]]*$/); sub(/\\[[:space:]]*$/, "", line)
    command = command " " line
    if (!continues) { print command; exit }
  }' "$reference")
if [ -z "$build_line" ]; then
  echo "compare_sf_reference: no g++ command in the header of $reference" >&2
  exit 1
fi
build_line=${build_line//sf_reference.cpp/$reference}
build_line=${build_line//-o sf_reference/-o $work/sf_reference}
echo "reference:$build_line"
eval "$build_line"

bench=build/default/bench/bench_StructureFactor
if [ ! -x "$bench" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target bench_StructureFactor >/dev/null
fi

# The cases of the benchmark (P 21/c: 4 operations).
cases=("24 512" "50 1008")
for c in "${cases[@]}"; do
  set -- $c
  "$work/sf_reference" "$1" 4 "$2" >>"$work/reference.txt"
done
"$bench" --benchmark_format=csv --benchmark_min_time=1 2>/dev/null \
  | grep -E '^name,|^"EvaluateStructureFactors' >"$work/project.csv" || true

printf '%-22s %14s %14s %14s %8s %8s\n' case reference exact fast exact/ref fast/ref
for c in "${cases[@]}"; do
  set -- $c
  ref=$(awk -v a="$1" -v r="$2" '$2 == "atoms=" a && $4 == "refl=" r ":" { print $5 }' \
        "$work/reference.txt")
  project() {
    awk -F, -v name="\"EvaluateStructureFactors/atoms:$1/refl:$2/fast:$3\"" '
      NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "\"evals_per_s\"") column = i }
      $1 == name { print $column }' "$work/project.csv"
  }
  exact=$(project "$1" "$2" 0)
  fast=$(project "$1" "$2" 1)
  if [ -z "$ref" ] || [ -z "$exact" ] || [ -z "$fast" ]; then
    echo "compare_sf_reference: missing figures for $1 atoms, $2 reflections" >&2
    exit 1
  fi
  awk -v n="$1 atoms $2 refl" -v r="$ref" -v e="$exact" -v f="$fast" \
    'BEGIN { printf "%-22s %14.0f %14.0f %14.0f %8.2f %8.2f\n", n, r, e, f, e / r, f / r }'
done
