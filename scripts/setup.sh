#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing. Idempotent.
# Runs as root, or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-4-dev libwebkitgtk-6.0-dev
  libcurl4-openssl-dev libssl-dev libzip-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  xvfb xauth webkit2gtk-driver xdotool x11-utils imagemagick
  chromium chromium-driver
  zip unzip wrk curl ca-certificates
  fonts-noto-cjk
  desktop-file-utils appstream librsvg2-bin lintian dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

if ! command -v node >/dev/null 2>&1; then
  echo "setup: installing nodejs and npm from Debian"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm </dev/null
fi

# npm modules: reinstall only when the lock file changed since the last install.
stamp=node_modules/.orvane-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund </dev/null
  cp package-lock.json "$stamp"
fi
