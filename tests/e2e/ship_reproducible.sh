#!/usr/bin/env bash
# The shipped file built a second time from the warm cache without the network (in a network
# name space of its own where there can be one, and with the proxies at a closed port of this
# machine): every cached step is taken as it is, Setup is built in a new folder, without -Werror,
# and the files are the same bytes as the first build's; a refresh, which needs the mirror, fails.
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
(exec 3<>/dev/tcp/127.0.0.1/9) 2>/dev/null && skip "something listens at 127.0.0.1:9, the closed port"
rm -rf "$work"
mkdir -p "$work"

closed=http://127.0.0.1:9
offline=(env -u no_proxy -u NO_PROXY "http_proxy=$closed" "https_proxy=$closed"
    "HTTP_PROXY=$closed" "HTTPS_PROXY=$closed")
unshare --net true 2>/dev/null && offline=(unshare --net "${offline[@]}")
"${offline[@]}" "$source_tree/scripts/ship.sh" "$work/ship" >"$work/ship.log" 2>&1 ||
    { tail -n 30 "$work/ship.log"; fail "the warm build did not work without the network"; }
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

(cd "$first" && sha256sum Setup autorun.sh LICENSES.txt) >"$work/first.sha256"
(cd "$work/ship" && sha256sum Setup autorun.sh LICENSES.txt) >"$work/second.sha256"
sed "s|^|first ($first_tree):  |" "$work/first.sha256"
sed "s|^|second ($second_tree): |" "$work/second.sha256"
diff "$work/first.sha256" "$work/second.sha256" >/dev/null ||
    fail "two builds of the shipped file from one cache differ"
rm -rf "$work"
