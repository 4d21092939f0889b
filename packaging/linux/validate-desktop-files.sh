#!/usr/bin/env bash
# Installs the build into a temporary root with `cmake --install` and checks the
# desktop integration files there: the desktop entry (desktop-file-validate),
# the AppStream metainfo (appstreamcli validate) and every icon size.
# Usage: validate-desktop-files.sh BUILD_DIR APP_ID "SIZES"
set -euo pipefail
build=$1 app_id=$2 sizes=$3

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "SKIP: ${tool%%:*} is missing (install the Debian package ${tool#*:}, see scripts/setup.sh)"
    exit 77
  fi
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null

fail=0
check() { if ! "$@"; then echo "FAIL: $*"; fail=1; fi; }

check test -x "$root/usr/bin/orvane-client"
check desktop-file-validate "$root/usr/share/applications/orvane-client.desktop"
check appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
check grep -qx 'Icon=orvane-client' "$root/usr/share/applications/orvane-client.desktop"
check test -s "$root/usr/share/icons/hicolor/scalable/apps/orvane-client.svg"
for size in $sizes; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/orvane-client.png"
  # Bytes 16-23 of a PNG are its width and height, big-endian.
  got=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}' || true)
  [ "$got" = "${size}x${size}" ] || { echo "FAIL: $png is ${got:-missing}, not ${size}x${size}"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "desktop entry, metainfo and icons valid"
exit "$fail"
