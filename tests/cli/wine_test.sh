#!/usr/bin/env bash
# quiventa-check built for Windows with the mingw-w64 cross compiler and
# run under Wine, in a fresh prefix that is deleted afterwards, against the
# Linux build on the same inputs: the files of tests/cli/files, the check,
# fix, reader and standard corpora of fuzz/corpus and the X11 bitmaps. For
# each case the standard output, the standard error and the exit status
# must be the Linux build's, and what --fix writes the same bytes. Both
# run in the same folder on the same relative names, so that nothing needs
# to be made alike afterwards. The picture options, which the Windows build
# leaves out, must be refused with status 69 and write nothing.
# Usage: wine_test.sh SOURCE_DIR LINUX_QUIVENTA_CHECK
set -euo pipefail
top=$(cd "${1:?source folder}" && pwd)
linux=$(realpath "${2:?quiventa-check built for Linux}")
cxx=x86_64-w64-mingw32-g++-posix
for tool in "$cxx" wine wineserver cmake ninja python3; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (scripts/packages/windows.txt; scripts/install-deps.sh windows)"; exit 77; }
done
jobs=${QUIVENTA_JOBS:-$(nproc)}

# A fresh prefix, made while the program compiles.
source "$top/tests/support/wineprefix.sh"
build="$tmp/build"
if ! cmake -S "$top" -B "$build" -G Ninja -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER="$cxx" \
    -DQUIVENTA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DQUIVENTA_WERROR="${QUIVENTA_WERROR:-OFF}" >"$tmp/configure.log" 2>&1; then
  cat "$tmp/configure.log"; echo "FAIL: quiventa-check did not configure for Windows"; exit 1
fi
if ! cmake --build "$build" -j "$jobs" --target quiventa-check >"$tmp/build.log" 2>&1; then
  tail -40 "$tmp/build.log"; echo "FAIL: quiventa-check did not build for Windows"; exit 1
fi
windows="$build/cli/quiventa-check.exe"
if ! wait "$boot"; then
  cat "$tmp/wineboot.log"
  exit 1
fi

# The inputs, copied under short names into one folder where both run.
work="$tmp/work"
mkdir -p "$work/in"
cp -r "$top/tests/cli/files" "$work/in/cli"
for corpus in check fix reader standard; do
  [[ -d "$top/fuzz/corpus/$corpus" ]] && cp -r "$top/fuzz/corpus/$corpus" "$work/in/$corpus"
done
[[ -d /usr/include/X11/bitmaps ]] && cp -r /usr/include/X11/bitmaps "$work/in/bitmaps"
# A name that is not ASCII reaches the program as UTF-16 on Windows.
cp "$top/tests/cli/files/hot-spot.xbm" "$work/in/cli/grüße €.xbm"
cd "$work"
mapfile -t inputs < <(find in -type f | LC_ALL=C sort)
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=

failures=0
cases=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for side in linux windows; do
  mkdir -p "$work/$side"
  ln -s ../in "$work/$side/in"
done
# side SIDE INPUT ARGS...: one program run in the current folder, its
# standard output, error and status left in stdout, stderr and status.
# Wine now and then ends a run with status 1 and no output at all, a
# trivial program's too that prints a line and returns 1 (about one run in
# a thousand or two here): such a Windows run is made once more, and
# counted; a program that really prints nothing does so again.
side() {
  local which=$1 input=$2 status=0
  shift 2
  if [[ $which == linux ]]; then
    "$linux" "$@" <"$input" >stdout 2>stderr || status=$?
  else
    wine "$windows" "$@" <"$input" >stdout 2>stderr || status=$?
    if [[ $status == 1 && ! -s stdout && ! -s stderr ]]; then
      echo "$*" >>"$work/retried"
      status=0
      wine "$windows" "$@" <"$input" >stdout 2>stderr || status=$?
    fi
  fi
  echo "$status" >status
}

# run NAME STDIN ARGS...: both programs with the same arguments and
# standard input, each in a folder of its own (in/ the inputs, out/ for
# what they write, made empty first); their standard output and error,
# their statuses and what they wrote in out/ must be alike.
run() {
  local name=$1 input=$2 side part
  shift 2
  cases=$((cases + 1))
  for side in linux windows; do
    rm -rf "$work/$side/out" && mkdir "$work/$side/out"
    (cd "$work/$side" && side "$side" "$input" "$@")
  done
  for part in status stdout stderr; do
    if ! cmp -s "$work/linux/$part" "$work/windows/$part"; then
      fail "$name: the $part differs (Linux, then Windows):"
      diff -u "$work/linux/$part" "$work/windows/$part" | head -20 || true
      return 0
    fi
  done
  if ! diff -r "$work/linux/out" "$work/windows/out" >"$work/out.diff"; then
    fail "$name: what was written differs:"
    head -20 "$work/out.diff"
  fi
}

# refused NAME ARGS...: the Windows build alone, which must refuse a
# picture option with status 69, say why, and write nothing.
refused() {
  local name=$1 status
  shift
  cases=$((cases + 1))
  rm -rf "$work/windows/out" && mkdir "$work/windows/out"
  (cd "$work/windows" && side windows /dev/null "$@")
  status=$(<"$work/windows/status")
  if [[ $status != 69 ]]; then
    fail "$name: status $status, not 69 (a picture option this build cannot do)"
  elif ! grep -q "built without libpng and libnetpbm" "$work/windows/stderr"; then
    fail "$name: the refusal does not say why: $(cat "$work/windows/stderr")"
  elif [[ -n $(ls -A "$work/windows/out") || -s "$work/windows/stdout" ]]; then
    fail "$name: something was written all the same"
  fi
}
# Each file's report as text, one at a time (its own status), and all of
# them at once as text and as JSON (checked on several threads, in order).
for file in "${inputs[@]}"; do run "check $file" /dev/null "$file"; done
run "check (all)" /dev/null "${inputs[@]}"
run "check --format json (all)" /dev/null --format json "${inputs[@]}"
# --fix OUT for each file: the notes, the status and the written file;
# a picture, which the Linux build fixes, is refused.
for file in "${inputs[@]}"; do
  if (cd "$work/linux" && "$linux" --fix - "$file" 2>&1 >/dev/null) |
      grep -q "the picture written in the layout"; then
    refused "--fix OUT $file (a picture)" --fix out/fixed.xbm "$file"
  else
    run "--fix OUT $file" /dev/null --fix out/fixed.xbm "$file"
  fi
done
# Standard input (a redirected file) and standard output.
for file in in/cli/hot-spot.xbm in/cli/standard.xbm in/check/nul-bytes.xbm in/cli/not-xbm.xbm; do
  run "check - < $file" "$work/$file" -
  run "--format json - < $file" "$work/$file" --format json -
  run "--fix - - < $file" "$work/$file" --fix - -
  run "--fix OUT - < $file" "$work/$file" --fix out/fixed.xbm -
done
# What cannot be read or written, and the command line's errors.
run "check of a missing file" /dev/null in/missing.xbm
run "check of a folder" /dev/null in/cli
run "--fix of a missing file" /dev/null --fix out/fixed.xbm in/missing.xbm
run "--fix over its own input" /dev/null --fix in/cli/hot-spot.xbm in/cli/hot-spot.xbm
run "--fix into a folder" /dev/null --fix out in/cli/hot-spot.xbm
run "unknown option" /dev/null --no-such-option
run "no FILE" /dev/null
run "--version" /dev/null --version
# The picture options are parsed in both builds: their usage errors alike.
run "--render without OUT" /dev/null --render
run "--diff with two files" /dev/null --diff out/difference.png in/cli/hot-spot.xbm in/cli/standard.xbm
run "--render and --fix together" /dev/null --render out/a.png --fix out/b.xbm in/cli/hot-spot.xbm

# --fix --in-place on a copy of tests/cli/files each: the files replaced,
# and those left as they were, alike.
for side in linux windows; do
  rm -rf "$work/$side/inplace" && cp -r "$work/in/cli" "$work/$side/inplace"
done
mapfile -t inplace < <(cd "$work/linux" && find inplace -type f | LC_ALL=C sort)
run "--fix --in-place" /dev/null --fix --in-place "${inplace[@]}"
if ! diff -r "$work/linux/inplace" "$work/windows/inplace" >"$work/inplace.diff"; then
  fail "--fix --in-place: the files fixed in place differ:"
  head -20 "$work/inplace.diff"
elif diff -rq "$work/in/cli" "$work/linux/inplace" >/dev/null; then
  fail "--fix --in-place changed no file, so the case shows nothing"
fi

# The language server on standard input and output: the same messages.
cases=$((cases + 1))
session() { python3 "$top/tests/cli/lsp_session.py" in/cli/hot-spot.xbm "$@" 2>&1 || true; }
session "$linux" --lsp >"$work/linux/lsp"
session wine "$windows" --lsp >"$work/windows/lsp"
if grep -q "ended its output early" "$work/windows/lsp"; then
  echo "--lsp" >>"$work/retried"
  session wine "$windows" --lsp >"$work/windows/lsp"
fi
if ! grep -q '"textDocument/publishDiagnostics"' "$work/linux/lsp"; then
  fail "--lsp: the Linux session published no diagnostics:"; head -5 "$work/linux/lsp"
elif ! cmp -s "$work/linux/lsp" "$work/windows/lsp"; then
  fail "--lsp: the sessions differ (Linux, then Windows):"
  diff -u "$work/linux/lsp" "$work/windows/lsp" | head -20 || true
fi

# The picture options: refused with status 69 and a message, nothing
# written, and not offered by --help. The PNG is the Linux build's own.
"$linux" --render in/hot-spot.png in/cli/hot-spot.xbm
refused "--render" --render out/picture.png in/cli/hot-spot.xbm
refused "--render to standard output" --render - --type pbm in/cli/hot-spot.xbm
refused "--diff" --diff out/difference.png in/cli/hot-spot.xbm
refused "--fix of a PNG picture" --fix out/fixed.xbm in/hot-spot.png
cases=$((cases + 1))
(cd "$work/windows" && side windows /dev/null --help)
help=$(<"$work/windows/stdout")
if grep -q -e 'quiventa-check --render' -e 'quiventa-check --diff' -e '--render OUT' \
    -e '--diff OUT' -e 'also be a PNG' <<<"$help"; then
  fail "--help offers the picture options: $help"
fi

retried=0
[[ -f "$work/retried" ]] && retried=$(wc -l <"$work/retried")
echo "$((cases - failures)) of $cases cases on ${#inputs[@]} files as the Linux build has them" \
  "(Wine; $retried Windows runs made again after Wine lost one)"
exit $((failures > 0))
