#!/usr/bin/env bash
# End-to-end tests: the console in headless Chromium (Debian's /usr/bin/chromium through
# playwright-core, no browser download) against orvane-host-http and the development console server.
# Uses ORVANE_BUILD_DIR (default build). Failures keep a screenshot, a trace and the programs' output
# under test-results/e2e/<test>/ (open a trace with: npx playwright-core show-trace <trace.zip>).
set -euo pipefail
cd "$(dirname "$0")/.."
export ORVANE_BUILD_DIR="${ORVANE_BUILD_DIR:-build}"
host="$ORVANE_BUILD_DIR/host/cmd/orvane-host-http"
if [ ! -x "$host" ] || [ -d "$host" ]; then
  echo "test-e2e: $host not found; build first (make build)" >&2
  exit 1
fi
chromium="${ORVANE_CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$chromium" ]; then
  echo "test-e2e: $chromium not found (apt-get install chromium)" >&2
  exit 1
fi
rm -rf test-results/e2e
npm run test -w @orvane/e2e
