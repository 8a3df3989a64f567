#!/usr/bin/env bash
# Builds the Debian package from the build directory, checks its control
# data and file list, has lintian check it (no errors, no warnings),
# installs it with apt-get as a user would, checks the
# installed files, starts the installed program under a private X server
# until its main window shows, closes that window as a user would and
# expects the program to end with status 0, then removes the package again.
# Needs root for apt-get and lintian; exits 77 (skipped) without either.
# Usage: check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

app_id=org.quiventa.Quiventa
timeout_tenths=200 # 20 s for the window to show and for the program to end

# Run under scripts/with-xvfb.sh: start the installed program, close its
# main window, and report how it ended.
if [[ "${1:-}" == --run-installed ]]; then
    /usr/bin/quiventa &
    pid=$!
    wid=""
    for _ in $(seq $timeout_tenths); do
        # --onlyvisible: Qt also makes an unmapped leader window with the caption.
        wid=$(xdotool search --onlyvisible --name '^Quiventa$' 2>/dev/null | head -n1 || true)
        [[ -n "$wid" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$wid" ]]; then
        echo "FAIL: no window with the caption \"Quiventa\" appeared"
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    wm_class=$(xprop -id "$wid" WM_CLASS)
    class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
    if [[ "$wm_class" != *"\"$class\""* ]]; then
        echo "FAIL: the window's $wm_class does not match StartupWMClass=$class"
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    # Asks the window manager to close the window (WM_DELETE_WINDOW), as the
    # close box does.
    wmctrl -i -c "$wid"
    for _ in $(seq $timeout_tenths); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program is still running after its window was closed"
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    status=0
    wait "$pid" || status=$?
    if [[ $status -ne 0 ]]; then
        echo "FAIL: the program ended with status $status"
        exit 1
    fi
    echo "the installed program showed its window and ended cleanly"
    exit 0
fi

build=$1
source=$2
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: installing the package needs root (apt-get); run the tests as root to check it"
    exit 77
fi
for tool in cpack dpkg-deb dpkg-shlibdeps file xdotool xprop wmctrl lintian readelf man; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is missing (scripts/packages/package.txt)"; exit 77; }
done
if dpkg-query -W -f='${Status}' quiventa 2>/dev/null | grep -q 'ok installed' ||
    [[ -e /usr/bin/quiventa ]]; then
    echo "SKIP: Quiventa is already installed on this machine; this test installs and removes"
    echo "its own package and will not replace yours (apt-get remove -y quiventa first)"
    exit 77
fi

work=$(mktemp -d)
installed=0
cleanup() {
    if [[ $installed -eq 1 ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 \
            quiventa </dev/null >/dev/null || echo "could not remove the package quiventa"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# apt-get reads the package as its own unprivileged user.
chmod 755 "$work"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack could not build the package"; exit 1; }
debs=("$work"/quiventa_*.deb)
[[ -f "${debs[0]}" ]] || { cat "$work/cpack.log"; echo "FAIL: cpack made no quiventa_*.deb"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

# Control data.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(Quiventa VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[[ "$(field Package)" == quiventa ]] || fail "package name is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "version is '$(field Version)', not $version"
[[ "$(field Section)" == graphics ]] || fail "section is '$(field Section)'"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] ||
    fail "architecture is '$(field Architecture)'"
[[ -n "$(field Maintainer)" ]] || fail "no maintainer"
[[ -n "$(field Description)" ]] || fail "no description"
depends=$(field Depends)
echo "Depends: $depends"
# What dpkg-shlibdeps finds for the program: the C library and Qt's widgets.
# quiventa-check adds Xlib (its reference reader) and libpng.
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libx11-6 libpng16-16; do
    [[ "$depends" =~ (^|, )$lib( |,|$) ]] || fail "Depends lacks $lib"
done

# File list: owned by root, directories 755, files 644, the program 755.
while read -r mode owner _ _ _ path _; do
    path=${path#.}
    [[ "$owner" == root/root ]] || fail "$path is owned by $owner"
    case "$mode" in
    d*) [[ "$mode" == drwxr-xr-x ]] || fail "directory $path has mode $mode" ;;
    *) want=-rw-r--r--
        [[ "$path" == /usr/bin/* ]] && want=-rwxr-xr-x
        [[ "$mode" == "$want" ]] || fail "$path has mode $mode, not $want" ;;
    esac
done < <(dpkg-deb -c "$deb")
dpkg-deb -x "$deb" "$work/contents"
for program in quiventa quiventa-check; do
    file -b "$work/contents/usr/bin/$program" | grep -q ', stripped' ||
        fail "the packaged $program is not stripped"
done
# Built with Debian's hardening: a position-independent executable, RELRO
# with BIND_NOW.
program="$work/contents/usr/bin/quiventa"
file -b "$program" | grep -q 'pie executable' || fail "the packaged program is not PIE"
readelf -lW "$program" | grep -q GNU_RELRO || fail "the packaged program has no RELRO segment"
readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "the packaged program is not linked with BIND_NOW"

# lintian, Debian's package checker: not one error or warning (its
# informational notes are shown but allowed).
lintian --tag-display-limit 0 --info "$deb" >"$work/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.log" || true
if grep -Eq '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings (E: and W: lines above)"
fi

# Install it as a user would.
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 \
    --no-install-recommends "$deb" </dev/null >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "FAIL: apt-get could not install the package"; exit 1; }
dpkg-query -W -f='${Status}' quiventa | grep -q 'install ok installed' ||
    { echo "FAIL: apt-get did not leave quiventa installed"; exit 1; }

desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
expected=(/usr/bin/quiventa "$desktop" "$metainfo" /usr/bin/quiventa-check
          /usr/share/man/man1/quiventa-check.1.gz
          /usr/share/locale/de/LC_MESSAGES/quiventa-check.mo)
for size in 32 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/quiventa.png")
done
expected+=(/usr/share/icons/hicolor/scalable/apps/quiventa.svg
    /usr/share/doc/quiventa/changelog.gz /usr/share/doc/quiventa/copyright
    /usr/share/man/man1/quiventa.1.gz /usr/share/mime/packages/$app_id.xml)
for path in "${expected[@]}"; do
    [[ -f "$path" ]] || fail "$path is not installed"
    dpkg -S "$path" >/dev/null 2>&1 || fail "$path is not listed as the package's"
done
file -b /usr/bin/quiventa | grep -q '^ELF' || fail "/usr/bin/quiventa is not a program"
man -w quiventa >/dev/null 2>&1 || fail "man finds no manual page for quiventa"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the installed entry"
appstreamcli validate --no-net --strict "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli rejects the installed metadata"; }

# The package's MIME definition, taken in by shared-mime-info's trigger:
# the X11 bitmaps are XBM images for the desktop.
if command -v xdg-mime >/dev/null && [[ -f /usr/include/X11/bitmaps/escherknot ]]; then
    type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype /usr/include/X11/bitmaps/escherknot)
    [[ "$type" == image/x-xbitmap ]] || fail "after the install, escherknot is '$type'"
fi

"$source/scripts/with-xvfb.sh" "$0" --run-installed || fail "the installed program did not run as expected"

# The installed check, as a user runs it: no display, its manual page.
check_version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/quiventa-check --version) ||
    fail "quiventa-check --version failed"
[[ "$check_version" == "quiventa-check $version" ]] ||
    fail "quiventa-check --version says '$check_version'"
# The installed catalogue is found from the installed program.
german=$(printf '#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n 0x01};\n' |
    LANGUAGE=de LANG=C.UTF-8 /usr/bin/quiventa-check - || true)
[[ "$german" == *"deklarierte Breite x Höhe: 8 x 1"* ]] ||
    fail "LANGUAGE=de quiventa-check does not speak German: $german"
gzip -t /usr/share/man/man1/quiventa-check.1.gz || fail "the manual page is not a valid gzip file"
if command -v groff >/dev/null; then
    warnings=$(zcat /usr/share/man/man1/quiventa-check.1.gz | groff -man -ww -z 2>&1)
    [[ -z "$warnings" ]] || fail "groff warns about the manual page: $warnings"
fi

# Remove it again and leave the machine as it was.
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=120 quiventa \
    </dev/null >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get could not remove the package"; }
installed=0
for path in "${expected[@]}"; do
    [[ ! -e "$path" ]] || fail "$path is still there after the package was removed"
done

[[ $failed -eq 0 ]] && echo "the package builds, installs, runs and uninstalls cleanly"
exit $failed
