#!/usr/bin/env bash
# The window's streaming benchmark under a private Xvfb display
# (BENCH_SIZE bytes, default 1 GiB; BENCH_READER=slow for a page that reads slowly).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${ORVANE_BUILD_DIR:-build}
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
if [ ! -x "$build_dir/host/cmd/orvane-client" ]; then
  echo "bench/window: $build_dir/host/cmd/orvane-client is not built; skipped"
  exit 0
fi
export ORVANE_CLIENT="$build_dir/host/cmd/orvane-client"
bash scripts/with-xvfb.sh node --import tsx bench/window/stream.mts
