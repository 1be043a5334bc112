#!/usr/bin/env bash
# The shipped file is an ordinary executable (ELF type EXEC), not a position-independent one
# (DYN), which file managers of Debian 11's age take for a shared library and will not run.
#
#   ship_elf_type.sh <ship folder>
source "$(dirname "$0")/e2e_lib.sh"
setup="$1/Setup"
[[ -x "$setup" ]] || skip "no shipped file at $setup (e2e_ship_make did not build it)"
# e_type, two bytes at offset 16 of a little-endian ELF header: 2 EXEC, 3 DYN.
[[ "$(head -c 4 "$setup" | od -An -c | tr -d ' ')" == '177ELF' ]] || fail "$setup is not an ELF file"
type="$(od -An -t u2 -j 16 -N 2 "$setup" | tr -d ' ')"
[[ "$type" == 2 ]] || fail "Setup has ELF type $type, not 2 (EXEC): $(readelf -h "$setup" | grep Type:)"
echo "ok: Setup is an ordinary executable (ELF type EXEC)"
