#!/usr/bin/env bash
# Installs the build into a scratch folder and checks what a desktop reads
# from it: the desktop entry and the AppStream metadata pass their
# validators, the entry's icon is in the hicolor theme at every size, the
# MIME definition makes the X11 bitmaps (package xbitmaps) and *.bm files
# image/x-xbitmap for xdg-mime, and the screenshots the metadata names are
# the ones kept in docs/screenshots/.
# Usage: check-metadata.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
for tool in desktop-file-validate appstreamcli file man dpkg-parsechangelog xdg-mime gio \
    update-mime-database; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is missing (scripts/packages/package.txt)"; exit 77; }
done
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share="$stage/usr/share"
desktop=$(echo "$share"/applications/*.desktop)
metainfo=$(echo "$share"/metainfo/*.metainfo.xml)
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

[[ -x "$stage/usr/bin/quiventa" ]] || fail "the program is not installed as /usr/bin/quiventa"
[[ -x "$stage/usr/bin/quiventa-check" ]] ||
    fail "quiventa-check is not installed as /usr/bin/quiventa-check, though the metadata provides it"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $(basename "$desktop")"
# validate-tree also checks that the metadata's launchable names the
# installed desktop entry.
appstreamcli validate-tree --no-net --strict "$stage/usr" ||
    fail "appstreamcli rejects the installed metadata"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ "$(entry Name)" == Quiventa ]] || fail "desktop entry Name is '$(entry Name)'"
# File managers offer "Open with Quiventa" for XBM files and pass the file.
[[ "$(entry Exec)" == "quiventa %f" ]] || fail "desktop entry Exec is '$(entry Exec)'"
[[ "$(entry MimeType)" == "image/x-xbitmap;" ]] || fail "desktop entry MimeType is '$(entry MimeType)'"
[[ "$(entry Categories)" == "Graphics;Viewer;" ]] ||
    fail "desktop entry Categories are '$(entry Categories)'"

# The MIME definition, as a desktop reads it once shared-mime-info's
# database is made again: every X11 bitmap (none has the .xbm extension;
# terminal starts with a licence comment) and a copy named .bm are XBM
# images, a text beginning with another #define is not. xdg-mime asks
# GLib's gio on a GNOME desktop, which reads XDG_DATA_HOME.
mime="$share/mime/packages/org.quiventa.Quiventa.xml"
bitmaps=/usr/include/X11/bitmaps
if [[ ! -f "$mime" ]]; then
    fail "no MIME definition in $share/mime/packages"
elif [[ ! -d "$bitmaps" ]]; then
    fail "no X11 bitmaps in $bitmaps (package xbitmaps)"
else
    data="$stage/xdg-data"
    mkdir -p "$data/mime/packages"
    cp "$mime" "$data/mime/packages/"
    update-mime-database "$data/mime" || fail "update-mime-database rejects the MIME definition"
    cp "$bitmaps/escherknot" "$stage/knot.bm"
    printf '#define NOTES 1\nplain text\n' >"$stage/notes"
    filetype() { XDG_DATA_HOME="$data" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$1" 2>&1; }
    checked=0
    for bitmap in "$bitmaps"/* "$stage/knot.bm"; do
        type=$(filetype "$bitmap")
        [[ "$type" == image/x-xbitmap ]] || fail "xdg-mime says $bitmap is '$type', not image/x-xbitmap"
        checked=$((checked + 1))
    done
    ((checked > 50)) || fail "only $checked X11 bitmaps were checked"
    type=$(filetype "$stage/notes")
    [[ "$type" == text/plain ]] || fail "xdg-mime says a plain text is '$type'"
fi

icon=$(entry Icon)
for size in 32 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
    if [[ ! -f "$png" ]]; then
        fail "no ${size}x${size} icon '$icon' in the hicolor theme"
    elif ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
        fail "$png is not a $size x $size PNG: $(file -b "$png")"
    fi
done

svg="$share/icons/hicolor/scalable/apps/$icon.svg"
[[ -f "$svg" ]] && grep -q '<svg' "$svg" || fail "no scalable icon '$icon' in the hicolor theme"

# The manual page renders without a warning from man or groff, and the
# changelog parses as Debian's format, naming this version.
page="$share/man/man1/quiventa.1.gz"
if [[ ! -f "$page" ]]; then
    fail "no manual page quiventa(1)"
else
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "the manual page has warnings: $warnings"
fi
changelog="$share/doc/quiventa/changelog.gz"
[[ -f "$share/doc/quiventa/copyright" ]] || fail "no copyright file in /usr/share/doc/quiventa"
if [[ ! -f "$changelog" ]]; then
    fail "no changelog.gz in /usr/share/doc/quiventa"
else
    zcat "$changelog" >"$stage/changelog"
    logged=$(dpkg-parsechangelog -l "$stage/changelog" -S Version 2>&1) ||
        fail "the changelog does not parse: $logged"
fi

version=$(sed -n 's/^project(Quiventa VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[[ "${logged:-}" == "$version" ]] || fail "the changelog's last version is '${logged:-}', not $version"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the metadata names no release $version"
for provided in "<mediatype>image/x-xbitmap</mediatype>" "<binary>quiventa</binary>" \
    "<binary>quiventa-check</binary>"; do
    grep -qF "$provided" "$metainfo" || fail "the metadata does not provide $provided"
done
shots=$(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
[[ -n "$shots" ]] || fail "the metadata names no screenshot"
for shot in $shots; do
    [[ -f "$source/docs/screenshots/$shot" ]] || fail "docs/screenshots/$shot does not exist"
done

[[ $failed -eq 0 ]] && echo "desktop entry, icons and metadata are in order"
exit $failed
