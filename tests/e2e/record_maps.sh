#!/bin/sh
# Keeps the memory map of a starting Setup once everything of its program folder that it
# loads is mapped (or after 30 seconds): which libraries, plugins and fonts it really uses.
#
#   record_maps.sh <pid> <program folder> <out file> [file of the folder that must be mapped...]
# POSIX sh: it also runs inside a minimal system.
pid="$1"
folder="$2"
out="$3"
shift 3
wanted="$(cd "$folder/.setup" && find lib plugins -type f) $*"
for _ in $(seq 300); do
    cat "/proc/$pid/maps" >"$out.next" 2>/dev/null || break
    mv "$out.next" "$out.part"
    complete=yes
    for file in $wanted; do
        grep -qF "$folder/.setup/$file" "$out.part" || complete=no
    done
    [ "$complete" = yes ] && break
    sleep 0.1
done
rm -f "$out.next"
mv "$out.part" "$out"
