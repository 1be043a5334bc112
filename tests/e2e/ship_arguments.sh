#!/usr/bin/env bash
# scripts/ship.sh refuses what it cannot build before it makes or fetches anything: a snapshot
# time that is not one of Debian's snapshot archive (another form, a day or an hour the calendar
# has not, a time still to come) is refused by name, and so are options that do not go
# together; each on stderr, with status 2, nothing on stdout and no cache made. A time of the
# archive gets past that check (to the next refusal, of the missing folder).
#
#   ship_arguments.sh <source tree>
source "$(dirname "$0")/e2e_lib.sh"
ship_sh="$1/scripts/ship.sh"
make_work ship-arguments
export XDG_CACHE_HOME="$work/cache"

snapshot_refusal="--snapshot needs a past time of Debian's snapshot archive"
# <what stderr must say>|<arguments>
cases=(
    "$snapshot_refusal|--snapshot"
    "$snapshot_refusal|--snapshot 2023-06-10 out"
    "$snapshot_refusal|--snapshot 20230610 out"
    "$snapshot_refusal|--snapshot 20230610T000000 out"
    "$snapshot_refusal|--snapshot 20230610t000000z out"
    "$snapshot_refusal|--snapshot 20231310T000000Z out"
    "$snapshot_refusal|--snapshot 20230230T000000Z out"
    "$snapshot_refusal|--snapshot 20230610T240000Z out"
    "$snapshot_refusal|--snapshot 29990101T000000Z out"
    "$snapshot_refusal|--snapshot --keys"
    "usage: scripts/ship.sh|--snapshot 20230610T000000Z"
    "usage: scripts/ship.sh|--keys out"
    "usage: scripts/ship.sh|--keys --refresh"
    "usage: scripts/ship.sh|--keys --verify-reproducible"
    "usage: scripts/ship.sh|--bogus out"
    "usage: scripts/ship.sh|out other"
)
failed=0
for entry in "${cases[@]}"; do
    said="${entry%%|*}"
    read -r -a arguments <<<"${entry#*|}"
    status=0
    (cd "$work" && "$ship_sh" "${arguments[@]}") >"$work/stdout" 2>"$work/stderr" || status=$?
    verdict=ok
    if [[ "$status" != 2 ]]; then
        verdict="FAIL: status $status"
    elif ! grep -qF -e "$said" "$work/stderr"; then
        verdict="FAIL: stderr says $(head -n 2 "$work/stderr")"
    elif [[ "$said" != "$snapshot_refusal" ]] && grep -qF -e "$snapshot_refusal" "$work/stderr"; then
        verdict="FAIL: the snapshot time was refused"
    elif [[ -s "$work/stdout" ]]; then
        verdict="FAIL: stdout says $(head -n 2 "$work/stdout")"
    elif [[ -e "$XDG_CACHE_HOME" || -e "$work/out" ]]; then
        verdict="FAIL: something was made"
    fi
    echo "${arguments[*]}: $verdict"
    [[ "$verdict" == ok ]] || failed=1
done
((!failed)) || fail "scripts/ship.sh took arguments it must refuse"
