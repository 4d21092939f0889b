#!/usr/bin/env bash
# Builds the host's libFuzzer targets with clang in build-fuzz and runs each
# for a short while (FUZZ_SECONDS, default 20), with its seed corpus and, where
# there is one, its dictionary (host/.../fuzz/dict/<target>.dict). Longer runs by hand:
#   FUZZ_SECONDS=600 bash scripts/test-fuzz.sh
# Findings (crash-*, leak-*, timeout-*) are left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
targets=(version_compare release_documents entry_name http_request console_request forward_target
  request_gate request_script shell_rules host_http_gate response_head request_head chunked)

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANE_FUZZ=ON -DORVANE_BUILD_SHELL=OFF >/dev/null
cmake --build "$dir" -j "${JOBS:-2}" --target "${targets[@]/#/fuzz_}"

mkdir -p "$dir/findings"
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  echo "fuzz: $t for ${seconds}s"
  # Targets live one or two folders below host/; the first existing match wins.
  bin=
  for b in "$dir"/host/*/fuzz/fuzz_"$t" "$dir"/host/*/*/fuzz/fuzz_"$t"; do [ -x "$b" ] && { bin=$b; break; }; done
  seeds=
  for c in host/*/fuzz/corpus/"$t" host/*/*/fuzz/corpus/"$t"; do [ -d "$c" ] && { seeds=$c; break; }; done
  if [ -z "$bin" ] || [ -z "$seeds" ]; then
    echo "fuzz: $t has no built target or no seed corpus" >&2
    exit 1
  fi
  dict=()
  for d in host/*/fuzz/dict/"$t".dict host/*/*/fuzz/dict/"$t".dict; do [ -f "$d" ] && dict=(-dict="$d"); done
  "$bin" "$corpus" "$seeds" "${dict[@]}" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$dir/findings/$t-" 2>"$dir/findings/$t.log" || {
      tail -40 "$dir/findings/$t.log"
      echo "fuzz: $t failed" >&2
      exit 1
    }
  grep -E '^#[0-9]+.*DONE' "$dir/findings/$t.log" | tail -1 || true
done
echo "fuzz: all targets ran without findings"
