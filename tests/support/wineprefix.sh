# Sourced by the tests that run Windows programs under Wine: a fresh
# prefix in a temporary folder ($tmp), deleted with everything Wine wrote
# when the test ends, and made in the background (its process $boot) while
# the test compiles. No mono or gecko installers, no menu entries or file
# associations for the desktop, and no window: a console program needs
# none of them.
tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# Whatever Wine writes outside the prefix stays in the temporary folder too.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$HOME"
cleanup() {
  # Only the server of this prefix is stopped.
  [[ -d "$WINEPREFIX" ]] && wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
wine wineboot -i </dev/null >"$tmp/wineboot.log" 2>&1 &
boot=$!

# Cross-compiles the sources named (relative to $top) in parallel with
# $cxx and options "$@" up to "--", links them statically into EXE, then
# waits for the prefix:  crossBuild EXE -O2 -- core/a.cpp core/b.cpp
crossBuild() {
  local exe=$1 flags=() objects=() pids=() source object pid
  shift
  while [[ $1 != -- ]]; do flags+=("$1"); shift; done
  shift
  for source in "$@"; do
    object="$tmp/$(basename "$source" .cpp).o"
    "$cxx" -std=c++20 "${flags[@]}" -Wall -Wextra -Wpedantic -Werror -I"$top" \
      -c "$top/$source" -o "$object" &
    pids+=($!)
    objects+=("$object")
  done
  for pid in "${pids[@]}"; do wait "$pid" || return 1; done
  "$cxx" -static -o "$exe" "${objects[@]}" || return 1
  if ! wait "$boot"; then
    cat "$tmp/wineboot.log"
    return 1
  fi
}
