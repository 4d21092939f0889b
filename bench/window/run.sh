#!/usr/bin/env bash
# The window's benchmarks under a private Xvfb display: a large answer read by
# the page (BENCH_SIZE bytes, default 1 GiB; BENCH_READER=slow for a page that
# reads slowly) and a large file uploaded by the page (BENCH_UPLOAD_SIZE bytes,
# default 1 GiB), and many requests at once from the page (BENCH_CONCURRENCY,
# default 64,256,1000), and a workspace upload of a large file (BENCH_UPLOAD_SIZE) from the signed-in
# console to the development console server against curl, and heavy script work in the page with the
# client's JavaScriptCore settings against the engine's defaults (script-speed), and drawing speed as
# built against GL drawing (paint-speed). BENCH_WINDOW=stream, upload, concurrency, workspace-upload,
# script-speed or paint-speed runs one.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${ORVANE_BUILD_DIR:-build}
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
if [ ! -x "$build_dir/host/cmd/orvane-client" ]; then
  echo "bench/window: $build_dir/host/cmd/orvane-client is not built; skipped"
  exit 0
fi
export ORVANE_CLIENT="$build_dir/host/cmd/orvane-client"
which=${BENCH_WINDOW:-all}
if [ "$which" = all ] || [ "$which" = stream ]; then
  bash scripts/with-xvfb.sh node --import tsx bench/window/stream.mts
fi
if [ "$which" = all ] || [ "$which" = upload ]; then
  bash scripts/with-xvfb.sh node --import tsx bench/window/upload.mts
fi
if [ "$which" = all ] || [ "$which" = concurrency ]; then
  bash scripts/with-xvfb.sh node --import tsx bench/window/concurrency.mts
fi
if [ "$which" = all ] || [ "$which" = workspace-upload ]; then
  bash scripts/with-xvfb.sh node --import tsx bench/window/workspace-upload.mts
fi
if [ "$which" = all ] || [ "$which" = script-speed ]; then
  bash scripts/with-xvfb.sh node --import tsx bench/window/script-speed.mts
fi
if [ "$which" = all ] || [ "$which" = paint-speed ]; then
  bash scripts/with-xvfb.sh node --import tsx bench/window/paint-speed.mts
fi
