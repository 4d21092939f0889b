#!/usr/bin/env bash
# Builds the Debian package (CPack), checks it with lintian, unpacks it with
# dpkg -x into a temporary root and opens the unpacked client under Xvfb to its
# login page. Uses the build folder $ORVANE_BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ORVANE_BUILD_DIR:-build}
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
for tool in lintian dpkg-deb dpkg-shlibdeps Xvfb /usr/bin/WebKitWebDriver; do
  command -v "$tool" >/dev/null || { echo "test-package: $tool is missing (make setup)" >&2; exit 1; }
done

rm -f "$build_dir"/orvane-client_*.deb
# What the package holds, then CPack itself (the `package` target would build
# every test and benchmark first).
cmake --build "$build_dir" --target orvane-client orvane_desktop_icons
(cd "$build_dir" && cpack --config CPackConfig.cmake)
deb=$(ls "$build_dir"/orvane-client_*.deb)
echo "test-package: built $deb"

echo "test-package: control"
dpkg-deb --field "$deb" Package Version Architecture Depends
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libgtk-4-1 libwebkitgtk-6.0-4 libcurl4; do
  case "$depends" in *"$lib"*) ;; *) echo "test-package: Depends lacks $lib" >&2; exit 1 ;; esac
done

case "$(dpkg-deb --field "$deb" Recommends)" in
  *fonts-noto-color-emoji*) ;;
  *) echo "test-package: Recommends lacks fonts-noto-color-emoji" >&2; exit 1 ;;
esac

echo "test-package: lintian"
# Errors fail the test; warnings are printed for the reader.
lintian_out=$(lintian --no-tag-display-limit "$deb" || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then
  echo "test-package: lintian reports errors" >&2
  exit 1
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for f in usr/bin/orvane-client usr/share/applications/orvane-client.desktop \
         usr/share/icons/hicolor/scalable/apps/orvane-client.svg \
         usr/share/icons/hicolor/256x256/apps/orvane-client.png; do
  [ -e "$root/$f" ] || { echo "test-package: $f is not in the package" >&2; exit 1; }
done
ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null

echo "test-package: the unpacked client under Xvfb"
ORVANE_CLIENT="$root/usr/bin/orvane-client" \
  bash scripts/with-xvfb.sh node --import tsx --test e2e/package/login-page.test.ts
echo "test-package: ok"
