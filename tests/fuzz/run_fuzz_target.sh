#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time over its seed corpus.
#   run_fuzz_target.sh <target binary> <seed corpus folder> <work folder> [dictionary]
# New inputs go to <work>/corpus (the repository's seeds are only read); crashes, property failures and
# over-limit allocations are saved in <work>/artifacts and fail the run.
#   TIROVA_FUZZ_SECONDS    time to fuzz (default 3, the CI smoke run; `make fuzz` passes 30)
#   TIROVA_FUZZ_RSS_MB     resident memory limit (default 512)
#   TIROVA_FUZZ_MALLOC_MB  largest single allocation (default 32): far above anything a valid input of the
#                          fuzzers' sizes needs, far below what a corrupt count would ask for
#   TIROVA_FUZZ_ARGS       further libFuzzer flags (e.g. "-jobs=1 -workers=1" for a long campaign)
set -euo pipefail
target=$1
seeds=$2
work=$3
mkdir -p "$work/corpus" "$work/artifacts"
# A smaller quarantine keeps ASan's own memory well inside the resident limit over a long run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
args=(-max_total_time="${TIROVA_FUZZ_SECONDS:-3}" -rss_limit_mb="${TIROVA_FUZZ_RSS_MB:-512}"
      -malloc_limit_mb="${TIROVA_FUZZ_MALLOC_MB:-32}" -timeout=10 -print_final_stats=1
      -artifact_prefix="$work/artifacts/")
[ -n "${4:-}" ] && args+=(-dict="$4")
# shellcheck disable=SC2206
extra=(${TIROVA_FUZZ_ARGS:-})
exec "$target" "${args[@]}" "${extra[@]}" "$work/corpus" "$seeds"
