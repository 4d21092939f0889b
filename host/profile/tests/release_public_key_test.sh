#!/usr/bin/env bash
# The build setting ORVANE_RELEASE_PUBLIC_KEY: an Ed25519 public key in PEM
# form gives its 32 key bytes; anything else stops the build with a message.
# Usage: release_public_key_test.sh <release_public_key.cmake>
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

openssl genpkey -algorithm ed25519 -out "$work/ed.pem" 2>/dev/null
openssl pkey -in "$work/ed.pem" -pubout -out "$work/ed.pub.pem"
openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:P-256 -out "$work/ec.pem" 2>/dev/null
openssl pkey -in "$work/ec.pem" -pubout -out "$work/ec.pub.pem"
printf 'not a key\n' >"$work/text.pem"

# The good key: the hex printed is the key's own 32 bytes.
want=$(openssl pkey -pubin -in "$work/ed.pub.pem" -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n')
got=$(TMPDIR=$work cmake -DKEY="$work/ed.pub.pem" -P "$script" 2>&1)
if [ "$got" != "$want" ]; then
  echo "FAIL good key: got '$got', want '$want'"
  failures=$((failures + 1))
fi

# case|key|message
while IFS='|' read -r what key message; do
  out=$(TMPDIR=$work cmake -DKEY="$key" -P "$script" 2>&1)
  status=$?
  out=$(tr -s ' \n' ' ' <<<"$out")  # CMake wraps its messages
  if [ $status -eq 0 ] || ! grep -qF "$message" <<<"$out"; then
    echo "FAIL $what: status $status, output: $out"
    failures=$((failures + 1))
  fi
done <<CASES
private key instead of the public one|$work/ed.pem|is not a PEM public key
P-256 public key|$work/ec.pub.pem|is not an Ed25519 public key
text that is no key|$work/text.pem|is not a PEM public key
missing file|$work/missing.pem|no file
relative path|keys/ed.pub.pem|must be an absolute path
CASES

leftovers=$(find "$work" -name 'release-public-key-*.der' | wc -l)
if [ "$leftovers" -ne 0 ]; then
  echo "FAIL $leftovers DER files left behind"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "release public key setting: all cases pass"
exit $((failures > 0))
