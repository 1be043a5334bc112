#!/usr/bin/env bash
# The keys of the shipped file's cached steps, as scripts/ship.sh --keys prints them without the
# network: a warm cache names every step warm, under the key its last build noted (times.log),
# and an entry that is whole; a snapshot time gives the root a folder of its own, and the root
# and every step built on it keys of their own even where the pinned root holds the very
# packages of the moving mirror's (the warm root lent under the pinned root's name), so that a
# pinned build takes no step made otherwise.
#
#   ship_cache_keys.sh <source tree> <ship folder>
source "$(dirname "$0")/ship_lib.sh"
ship_sh="$1/scripts/ship.sh"
[[ -x "$2/Setup" ]] || skip "no shipped file at $2/Setup (e2e_ship_make did not build it)"
needs_root_and_namespaces "entering the build root"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/setup-ship"
on_own_network "$0" "$@"
make_work ship-keys
mirror_pid=""
made=""
cleanup() {
    kill_if_running "$mirror_pid"
    [[ -z "$made" ]] || rmdir "$made"
}
start_stand_in_mirror "$work/requests"
steps="root cmake xkbcommon fontconfig qtbase"

# ---- the warm cache
"${offline[@]}" "$ship_sh" --keys >"$work/warm" 2>"$work/warm.err" ||
    fail "--keys failed: $(cat "$work/warm.err")"
cat "$work/warm"
[[ "$(cut -d' ' -f1 "$work/warm" | xargs)" == "$steps" ]] ||
    fail "--keys does not name the cached steps in their order: $(cat "$work/warm")"
while read -r step key state entry; do
    [[ "$state" == warm ]] || fail "the warm cache's $step is $state"
    [[ -f "$cache/$entry/.complete" ]] || fail "the $step entry $entry is not whole in the cache"
    noted="$(awk -v s="$step" '$1 == s { k = $2 } END { print k }' "$cache/times.log")"
    [[ "$key" == "$noted" ]] || fail "--keys gives $step the key $key, its last build $noted"
done <"$work/warm"
[[ ! -s "$work/requests" ]] || fail "--keys asked the mirror: $(head -n 3 "$work/requests")"
root_entry="$(awk '$1 == "root" { print $4 }' "$work/warm")"

# ---- pinned
time=20230610T000000Z
"${offline[@]}" "$ship_sh" --keys --snapshot "$time" >"$work/pinned" 2>"$work/pinned.err" ||
    fail "--keys --snapshot failed: $(cat "$work/pinned.err")"
read -r step key state pinned_root <"$work/pinned" || fail "--keys --snapshot printed nothing"
[[ "$step" == root && -n "$pinned_root" ]] || fail "--keys --snapshot: $(cat "$work/pinned")"
[[ "$pinned_root" != "$root_entry" ]] || fail "the snapshot time leaves the root's folder $root_entry"
if [[ ! -f "$cache/$pinned_root/.complete" ]]; then
    [[ "$(cat "$work/pinned")" == "root - cold $pinned_root" ]] ||
        fail "a pinned root that is not made yet, listed as: $(cat "$work/pinned")"
    # The warm root under the pinned root's name, in a mount name space that goes with the run.
    lent="$cache/$pinned_root"
    [[ -e "$lent" ]] || { mkdir "$lent" && made="$lent"; }
    unshare --mount --propagation private /bin/bash -c 'mount --bind "$1" "$2" && exec "${@:3}"' \
        lend "$cache/$root_entry" "$lent" "${offline[@]}" "$ship_sh" --keys --snapshot "$time" \
        >"$work/pinned" 2>"$work/pinned.err" ||
        fail "--keys --snapshot on the lent root failed: $(cat "$work/pinned.err")"
fi
cat "$work/pinned"
[[ "$(cut -d' ' -f1 "$work/pinned" | xargs)" == "$steps" ]] ||
    fail "--keys --snapshot does not name the cached steps: $(cat "$work/pinned")"
shared="$(cut -d' ' -f2,4 "$work/warm" | tr ' ' '\n' | grep -xF -f - <(cut -d' ' -f2,4 "$work/pinned" | tr ' ' '\n') || true)"
[[ -z "$shared" ]] || fail "the pinned build shares keys or entries with the unpinned one: $shared"
[[ ! -s "$work/requests" ]] || fail "--keys --snapshot asked the mirror: $(head -n 3 "$work/requests")"
echo "ok: the warm keys are the build's, and a snapshot time gives every step keys of its own"
