#!/usr/bin/env bash
# The window program's command line without a display: --help and
# --version print and end with status 0 (73 when they cannot be written),
# anything it cannot use ends with a message on stderr and status 2, all
# with no DISPLAY, WAYLAND_DISPLAY or
# QT_QPA_PLATFORM set (a window would abort there, so none may be made).
# Usage: commandline_test.sh QUIVENTA
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# run NAME ARGS...: runs the program with no display; NAME.out, NAME.err, NAME.rc
run() {
    local name=$1
    shift
    # In English: the texts compared below are the untranslated ones.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL=C \
        timeout 20 "$program" "$@" \
        >"$work/$name.out" 2>"$work/$name.err" </dev/null
    echo $? >"$work/$name.rc"
}
expect_status() { [[ "$(cat "$work/$1.rc")" == "$2" ]] || fail "$1: status $(cat "$work/$1.rc"), not $2; stderr: $(cat "$work/$1.err")"; }
expect_empty() { [[ ! -s "$work/$1.$2" ]] || fail "$1: std$2 is not empty: $(cat "$work/$1.$2")"; }

help='Usage: quiventa [options] [FILE]
Quiventa draws an XBM image by the rules of the product that prints it.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the program'"'"'s version and exit.

Arguments:
  FILE           An XBM file to open and draw once the window is shown.'

for option in --help -h; do
    run "help$option" "$option"
    expect_status "help$option" 0
    expect_empty "help$option" err
    [[ "$(cat "$work/help$option.out")" == "$help" ]] ||
        fail "$option prints:"$'\n'"$(cat "$work/help$option.out")"
done
# A file beside --help is not opened: the help ends the program first.
run help-and-file --help "$work/missing.xbm"
expect_status help-and-file 0

for option in --version -v; do
    run "version$option" "$option"
    expect_status "version$option" 0
    expect_empty "version$option" err
    [[ "$(cat "$work/version$option.out")" == "Quiventa 1.0.0" ]] &&
        [[ "$(tail -c1 "$work/version$option.out" | od -An -c | tr -d ' ')" == '\n' ]] ||
        fail "$option prints '$(cat "$work/version$option.out")'"
done

# Unusable command lines: status 2, a message naming the problem, no window.
run unknown --bogus
run unknown-short -x
run two-files a.xbm b.xbm
run qt-option -platform offscreen
for case in unknown unknown-short two-files qt-option; do
    expect_status $case 2
    expect_empty $case out
    grep -q "Try 'quiventa --help'" "$work/$case.err" || fail "$case: no hint on stderr: $(cat "$work/$case.err")"
done
grep -q "Unknown option 'bogus'" "$work/unknown.err" || fail "unknown: $(cat "$work/unknown.err")"
grep -q "Only one FILE" "$work/two-files.err" || fail "two-files: $(cat "$work/two-files.err")"

# The help or the version that cannot be written out (a full disk) is an
# error, as in quiventa-check: status 73 and the reason on stderr.
if [[ -w /dev/full ]]; then
    for option in --help --version; do
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL=C \
            timeout 20 "$program" "$option" >/dev/full 2>"$work/full.err" </dev/null
        status=$?
        [[ $status == 73 ]] || fail "$option to a full device: status $status, not 73"
        grep -q "^quiventa: write error: No space left on device$" "$work/full.err" ||
            fail "$option to a full device: stderr is '$(cat "$work/full.err")'"
    done
fi

[[ $failed -eq 0 ]] && echo "the command line works without a display"
exit $failed
