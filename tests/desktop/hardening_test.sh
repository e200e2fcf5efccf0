#!/usr/bin/env bash
# The program is built hardened, as its package must be: a position-independent executable whose
# relocations are read-only (GNU_RELRO) and bound at start (BIND_NOW), with the stack protector
# and fortified libc calls (the *_chk functions) linked in. Prints "hardened: ok" at the end.
#   hardening_test.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAILED: $program: $*" >&2; exit 1; }
header=$(readelf -hW "$program")
grep -q 'Type: *DYN' <<<"$header" || fail "not position-independent: $(grep 'Type:' <<<"$header")"
dynamic=$(readelf -dW "$program")
grep -Eq 'FLAGS_1\).*\bPIE\b' <<<"$dynamic" || fail "no PIE flag"
grep -Eq '\(FLAGS\).*\bBIND_NOW\b|\(BIND_NOW\)|FLAGS_1\).*\bNOW\b' <<<"$dynamic" || fail "relocations not bound at start (-z now)"
readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "no read-only relocations (-z relro)"
symbols=$(readelf --dyn-syms -W "$program")
grep -q ' __stack_chk_fail' <<<"$symbols" || fail "no stack protector"
fortified=$(grep -oE ' __[a-z_]+_chk(@| |$)' <<<"$symbols" | tr -d ' @' | sort -u | tr '\n' ' ')
[ -n "$fortified" ] || fail "no fortified libc calls (_FORTIFY_SOURCE)"
echo "fortified: $fortified"
echo "hardened: ok"
