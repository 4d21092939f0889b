#!/usr/bin/env bash
# Every benchmark, one command per line. Each prints its figures and the
# ratio against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash bench/proxy/run.sh
node bench/console-size.mjs
npx tsx --tsconfig frontend/tsconfig.json bench/timeline-merge.ts
node bench/timeline-view/run.mjs
node bench/data-table/run.mjs
node --import tsx bench/workspace-browser/run.mts
node bench/session-sidebar/run.mjs
node bench/work-orchestration/run.mjs
bash bench/window/run.sh
bash bench/start/run.sh
