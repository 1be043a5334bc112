#!/bin/sh
# Keeps every file that a running Setup maps, from its start to its end: which libraries and
# fonts it really uses, also those opened late (the screen reader's bridge, a fallback font).
#
#   record_maps.sh <pid> <out file>
# One path a line, sorted. POSIX sh: it also runs inside a minimal system.
pid="$1"
out="$2"
: >"$out.part"
while [ -r "/proc/$pid/maps" ]; do
    sed -n 's|^[^/]*\(/.*\)$|\1|p' "/proc/$pid/maps" >>"$out.part" 2>/dev/null || break
    sort -u "$out.part" -o "$out.part"
    sleep 0.1
done
mv "$out.part" "$out"
