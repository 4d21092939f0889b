#!/usr/bin/env bash
# The self-update end to end in a real window under Xvfb:
#  1. builds the client as 0.0.3 and as 0.0.2 in two build folders, the 0.0.2
#     build with its public download base on a loopback port;
#  2. tests the release tool on the 0.0.3 build, publishes 0.0.3 with it and
#     serves the folder;
#  3. installs the 0.0.2 build in a temporary folder and lets the test start it,
#     start the update through the page bridge, and check the swap.
# Releases are signed: a throwaway Ed25519 key is made in the temporary
# folder, the 0.0.2 build carries its public key, the release tool signs with it.
# Build folders: $ORVANE_UPDATE_E2E_BUILD/<version> (default build-update-e2e).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ORVANE_UPDATE_E2E_BUILD:-build-update-e2e}
old_version=0.0.2
new_version=0.0.3
work=$(mktemp -d /tmp/orvane-update-e2e-XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port/releases"

mkdir -p "$work/keys"
openssl genpkey -algorithm ed25519 -out "$work/keys/release.pem"
openssl pkey -in "$work/keys/release.pem" -pubout -out "$work/keys/release.pub.pem"

# build_version VERSION RELEASE_BASE DESTINATION [PUBLIC KEY FILE]
build_version() {
  local dir="$build/$1"
  cmake -S . -B "$dir" -G Ninja -DORVANE_CLIENT_VERSION="$1" -DORVANE_PUBLIC_DOWNLOAD_BASE="$2" \
    -DORVANE_RELEASE_PUBLIC_KEY="${4:-}" ${CMAKE_FLAGS:-} >/dev/null
  cmake --build "$dir" -j "${JOBS:-2}" --target orvane-client
  mkdir -p "$3"
  cp "$dir/host/cmd/orvane-client" "$3/orvane-client"
}
# The new build's own release base does not matter here; a fixed one keeps its folder up to date.
build_version "$new_version" "http://127.0.0.1:8787/releases" "$work/new"
build_version "$old_version" "$base" "$work/install" "$work/keys/release.pub.pem"

ORVANE_RELEASE_TEST_CLIENT="$work/new/orvane-client" ORVANE_RELEASE_TEST_VERSION="$new_version" \
  node --test tools/release/make-release.test.mjs

node tools/release/make-release.mjs --client "$work/new/orvane-client" --out "$work/site/releases" \
  --version "$new_version" --sign-key "$work/keys/release.pem"
grep -q '"signature"' "$work/site/releases/orvane-client/$new_version/release.json"

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  curl -fsS "$base/versions.json" >/dev/null 2>&1 && break
  sleep 0.1
done

# The clients keep their data and the update its temporary folder inside $work.
mkdir -p "$work/tmp" "$work/data" "$work/cache"
export TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export ORVANE_UPDATE_INSTALLED="$work/install/orvane-client" ORVANE_UPDATE_NEW_BUILD="$work/new/orvane-client"
export ORVANE_UPDATE_OLD_VERSION="$old_version" ORVANE_UPDATE_NEW_VERSION="$new_version"
bash scripts/with-xvfb.sh node --import tsx --test --test-concurrency=1 e2e/update/client-update.test.ts
