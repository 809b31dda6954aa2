#!/bin/bash
# usage: install.sh BUILD_DIR
# Installs the build into a temporary prefix as a packager would and checks
# what a desktop needs: the program, the web view module where the program
# looks for it (<prefix>/<libdir>/tipvault), a desktop entry that validates
# and starts that program, and the icon the entry names.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/tipvault.desktop
[ -x "$prefix/bin/tipvault" ] || fail "no program in bin"
module=$(find "$prefix" -name tipvault-webview.so)
[ -n "$module" ] || fail "no web view module installed"
case $(dirname "$module") in "$prefix"/lib*/tipvault) ;; *) fail "the web view module is not in <libdir>/tipvault: $module" ;; esac
! ldd "$module" | grep -q "not found" || fail "the web view module misses libraries: $(ldd "$module" | grep 'not found')"
[ -f "$entry" ] || fail "no desktop entry in share/applications"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$prefix/bin/$exec_name" ] || fail "the entry starts '$exec_name', which is not installed"
icon=$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg
[ -f "$icon" ] || fail "the entry's icon '$icon_name' is not installed as $icon"
grep -q '<svg' "$icon" || fail "the icon is no SVG"
echo ok
