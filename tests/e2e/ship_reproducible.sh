#!/usr/bin/env bash
# The shipped file built a second time from the warm cache without the network (in a network
# name space of its own where there can be one, and with the proxies at a stand-in mirror that
# answers nothing): every cached step is taken as it is, the mirror is not asked, Setup is built
# in a new folder, without -Werror, and the files are the same bytes as the first build's; a
# refresh, which needs the mirror, asks it and fails, builds nothing, and leaves every step's key
# and entry as they were.
#
#   ship_reproducible.sh <source tree> <first ship folder> <scratch folder>
source "$(dirname "$0")/ship_lib.sh"
source_tree="$1"
first="$2"
work="$3"

[[ -x "$first/Setup" ]] || skip "no shipped file at $first/Setup (e2e_ship_make did not build it)"
needs_root_and_namespaces "building the shipped file"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-ship"
[[ -f "$cache/build-tree" ]] || fail "the first build left no build-tree in $cache"
first_tree="$(cat "$cache/build-tree")"
on_own_network "$0" "$@"
rm -rf "$work"
mkdir -p "$work"

mirror_pid=""
trap 'kill_if_running "$mirror_pid"' EXIT
start_stand_in_mirror "$work/requests"
"${offline[@]}" "$source_tree/scripts/ship.sh" --keys >"$work/keys" 2>&1 ||
    fail "--keys failed: $(cat "$work/keys")"
"${offline[@]}" "$source_tree/scripts/ship.sh" "$work/ship" >"$work/ship.log" 2>&1 ||
    { tail -n 30 "$work/ship.log"; fail "the warm build did not work without the network"; }
[[ ! -s "$work/requests" ]] || fail "the warm build asked the mirror: $(head -n 3 "$work/requests")"
sed -n '/^ship: step /,$p' "$work/ship.log"

for step in root cmake xkbcommon fontconfig qtbase; do
    grep -qE "^ship: $step +[0-9a-f]+ +warm " "$work/ship.log" ||
        fail "the step $step was not taken from the cache: $(grep -E "^ship: $step " "$work/ship.log")"
done
second_tree="$(cat "$cache/build-tree")"
[[ "$second_tree" != "$first_tree" ]] || fail "the second build reused the first one's folder $first_tree"
[[ -f "$cache/$second_tree/compile_commands.json" ]] || fail "no compile_commands.json in $second_tree"
grep -q -e '-Werror' "$cache/$second_tree/compile_commands.json" &&
    fail "the shipped build stops at warnings (-Werror in $second_tree/compile_commands.json)"

# A refresh must reach the mirror: without it, it stops before building anything.
"${offline[@]}" "$source_tree/scripts/ship.sh" --refresh "$work/refreshed" >"$work/refresh.log" 2>&1 &&
    fail "--refresh passed without the network"
grep -q 'the package lists could not be updated' "$work/refresh.log" ||
    fail "--refresh without the network failed otherwise: $(tail -n 5 "$work/refresh.log")"
[[ -s "$work/requests" ]] || fail "--refresh failed without asking the mirror"
grep -E '^ship: (building|Setup built)' "$work/refresh.log" && fail "the failed refresh built"
"${offline[@]}" "$source_tree/scripts/ship.sh" --keys >"$work/keys-after" 2>&1 ||
    fail "--keys after the failed refresh failed: $(cat "$work/keys-after")"
diff "$work/keys" "$work/keys-after" ||
    fail "after the failed refresh the cache's keys or states differ from before"

(cd "$first" && sha256sum Setup autorun.sh LICENSES.txt) >"$work/first.sha256"
(cd "$work/ship" && sha256sum Setup autorun.sh LICENSES.txt) >"$work/second.sha256"
sed "s|^|first ($first_tree):  |" "$work/first.sha256"
sed "s|^|second ($second_tree): |" "$work/second.sha256"
diff "$work/first.sha256" "$work/second.sha256" >/dev/null ||
    fail "two builds of the shipped file from one cache differ"
rm -rf "$work"
