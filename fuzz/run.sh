#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each on a fresh copy of its seed
# corpus, either for a time or for a number of executions.
#
#   fuzz/run.sh [SECONDS]                 each target for SECONDS (default 60)
#   fuzz/run.sh --runs N                  each target for N executions
#   options: --seconds S, --build DIR (default build-fuzz), --jobs J (targets
#   run side by side; default from the number of cores), --only NAME[,NAME]
#   (those targets alone), --workers W (each target as W processes side by
#   side on one corpus, the N executions shared among them; default 1)
#
# Fails when a target finds a crash, a leak or a sanitizer report; the input
# is kept under DIR/artifacts/TARGET/ and the log under DIR/logs/.
#
# It installs nothing: scripts/install-deps.sh build fuzz (or --all, which
# scripts/test.sh runs) installs clang and libFuzzer. Without them it exits
# with 77, which CTest counts as skipped. QUIVENTA_WERROR=ON in the
# environment makes every warning of its build an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
runs=
build="$top/build-fuzz"
cores=$(nproc)
jobs=$((cores / 2))
only=
workers=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) echo "usage: $0 [SECONDS] [--seconds S | --runs N] [--build DIR] [--jobs J]" \
            "[--only NAME,...] [--workers W]" >&2; exit 2 ;;
  esac
done

skip() {
  echo "SKIP: $* (scripts/install-deps.sh build fuzz installs it)"
  exit 77
}
for tool in cmake ninja clang++-14; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
linked=0
clang++-14 -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null &&
  linked=1
rm -rf "$probe"
[[ $linked -eq 1 ]] || skip "clang++-14 cannot link a libFuzzer target (libclang-rt-14-dev)"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DQUIVENTA_BUILD_GUI=OFF -DQUIVENTA_BUILD_TESTS=OFF \
  -DQUIVENTA_FUZZ=ON -DQUIVENTA_WERROR="${QUIVENTA_WERROR:-OFF}" >/dev/null
cmake --build "$build"

# Each target: its seed folder and its own options.
targets=(reader gradient sysinfo check fix textcontrol lsp standard)
declare -A options=(
  # Texts up to 4 KB keep the runs fast. The painter's last column and row
  # need texts of 8 and 32 KB; the unit tests cover those.
  [reader]="-max_len=4096 -dict=$top/fuzz/reader.dict"
  [gradient]="-max_len=64"
  # Room for data beyond the 1024-byte value buffer.
  [sysinfo]="-max_len=2048"
  # The language server's stream: a few messages, framed or not.
  [lsp]="-max_len=4096"
  # Text1's control: a starting text and a few hundred steps.
  [textcontrol]="-max_len=1024"
  # Whole files as quiventa-check reads them; the reader's dictionary
  # serves, the same texts being pasted or opened.
  # Xlib asks malloc for whatever size a file declares (gigabytes from a
  # few bytes), which the C library refuses with a null pointer: no limit
  # on single allocations for this target.
  [check]="-max_len=4096 -dict=$top/fuzz/reader.dict -malloc_limit_mb=1000000000"
  # The standard reading made here against libX11's, on the check's files
  # and seeds at Xlib's own rules.
  [standard]="-max_len=4096 -dict=$top/fuzz/standard.dict"
  # The fix: files as for the check, and PNG and PNM pictures among its
  # seeds. Each input is checked twice over (the fixed text and its own
  # fix), so a third of the time finds what it finds: the later
  # -max_total_time wins over the common one.
  [fix]="-max_len=4096 -dict=$top/fuzz/reader.dict -malloc_limit_mb=1000000000 $( [[ -z "$runs" ]] && echo "-max_total_time=$(( (seconds + 2) / 3 ))")"
)

if [[ -n "$only" ]]; then
  IFS=, read -r -a targets <<<"$only"
fi
(( workers < 1 )) && workers=1
limit="-max_total_time=$seconds"
[[ -n "$runs" ]] && limit="-runs=$(((runs + workers - 1) / workers))"
(( jobs < 1 )) && jobs=1

run_target() {
  local name=$1
  local work="$build/corpus/$name" artifacts="$build/artifacts/$name/"
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts" "$build/logs"
  cp "$top/fuzz/corpus/$name"/* "$work"/
  # The fix takes every file the check takes, besides its pictures.
  [[ $name == fix || $name == standard ]] && cp "$top/fuzz/corpus/check"/* "$work"/
  rm -f "$build/logs/$name".*log
  local worker_pids=() w status=0
  for ((w = 1; w <= workers; w++)); do
    # shellcheck disable=SC2086 # the options are words on purpose
    "$build/fuzz/${name}_fuzzer" $limit ${options[$name]} -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$work" \
      </dev/null >"$build/logs/$name.$w.log" 2>&1 &
    worker_pids+=($!)
  done
  for w in "${worker_pids[@]}"; do
    wait "$w" || status=$?
  done
  cat "$build/logs/$name".[0-9]*.log >"$build/logs/$name.log"
  return $status
}

declare -A pids=()
failed=0
report() {
  local name=$1 status=$2 log="$build/logs/$1.log"
  local executed seconds_taken
  # The sum over the workers, and the longest of their times.
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{ s += $1 } END { if (NR) print s }')
  seconds_taken=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" |
    awk 'NR == 1 || $1 > m { m = $1 } END { if (NR) print m }')
  if [[ $status -eq 0 ]]; then
    echo "$name: ${executed:-?} executions in ${seconds_taken:-?} s, no crash, no sanitizer report"
  else
    failed=1
    echo "$name: FAILED after ${executed:-?} executions (exit $status); log $log"
    grep -E 'ERROR|rule broken|SUMMARY|runtime error' "$log" | head -n 20 || true
    ls "$build/artifacts/$name/" 2>/dev/null | sed 's/^/  kept input: /'
  fi
}

running=()
for name in "${targets[@]}"; do
  run_target "$name" &
  pids[$name]=$!
  running+=("$name")
  if (( ${#running[@]} >= jobs )); then
    first=${running[0]}
    status=0; wait "${pids[$first]}" || status=$?
    report "$first" "$status"
    running=("${running[@]:1}")
  fi
done
for name in "${running[@]}"; do
  status=0; wait "${pids[$name]}" || status=$?
  report "$name" "$status"
done
exit $failed
