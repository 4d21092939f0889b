#!/usr/bin/env bash
# Formatting check: Prettier for the console, clang-format for the host's C and C++.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run --silent format:check
mapfile -t sources < <(git ls-files 'host/*.cpp' 'host/*.h' 'host/*.c' 'bench/*.cpp' 'bench/*.h' 'bench/*.c' 'e2e/*.c')
clang-format --dry-run --Werror "${sources[@]}"
echo "check-format: ${#sources[@]} C/C++ files formatted"
