#!/usr/bin/env bash
# autorun.sh on a disc mounted noexec: one line on stderr and a desktop dialog (zenity, else
# kdialog, where one is installed) say that the disc does not let programs run and what the
# reader can do; Setup is not tried. Mounted again with exec, the same autorun.sh starts it.
#
#   autorun_noexec.sh <autorun.sh>
source "$(dirname "$0")/e2e_lib.sh"
autorun="$(realpath "$1")"
[[ "$(id -u)" == 0 ]] || skip "mounting a noexec disc needs root"
make_work autorun
disc="$work/disc"
cleanup() { umount "$disc" 2>/dev/null || true; }
mkdir -p "$disc"
mount -t tmpfs -o noexec,size=1m setup-disc "$disc" 2>/dev/null || skip "cannot mount a tmpfs here"
cp "$autorun" "$disc/autorun.sh"
# A stand-in for the program: only whether it runs is asked here.
printf '#!/bin/sh\necho "Setup started"\n' >"$disc/Setup"
chmod 755 "$disc/autorun.sh" "$disc/Setup"

# The desktop's dialog programs as stand-ins that write down how they were called; PATH holds
# them and what autorun.sh needs, nothing else.
bin="$work/bin"
mkdir -p "$bin"
ln -s "$(command -v dirname)" "$bin/dirname"
for tool in zenity kdialog; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$work/dialogs" >"$work/$tool"
    chmod 755 "$work/$tool"
done

# <dialog program installed or "none"> <the dialog expected, as a pattern of its call>
cases=(
    "zenity zenity --error --no-markup --title=Setup cannot start --text=*"
    "kdialog kdialog --title Setup cannot start --error *"
    "none "
)
for entry in "${cases[@]}"; do
    tool="${entry%% *}"
    expected="${entry#* }"
    rm -f "$bin/zenity" "$bin/kdialog" "$work/dialogs"
    [[ "$tool" == none ]] || ln -s "$work/$tool" "$bin/$tool"
    status=0
    env -i PATH="$bin" DISPLAY=:0 /bin/sh "$disc/autorun.sh" >"$work/out" 2>"$work/err" ||
        status=$?
    [[ "$status" == 126 ]] || fail "$tool: status $status, not 126: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "$tool: Setup was run from the noexec disc: $(cat "$work/out")"
    [[ "$(wc -l <"$work/err")" == 1 ]] || fail "$tool: not one line on stderr: $(cat "$work/err")"
    line="$(cat "$work/err")"
    for words in "Setup: " "without the right to run programs" "Copy the disc's folder" \
        "mount the disc again with the exec option"; do
        [[ "$line" == *"$words"* ]] || fail "$tool: stderr does not say '$words': $line"
    done
    if [[ "$tool" == none ]]; then
        [[ ! -e "$work/dialogs" ]] || fail "a dialog was shown with none installed"
    else
        [[ "$(cat "$work/dialogs" 2>/dev/null)" == $expected ]] ||
            fail "$tool: the dialog was $(cat "$work/dialogs" 2>/dev/null || echo "not shown")"
        grep -qF "without the right to run programs" "$work/dialogs" ||
            fail "$tool: the dialog does not say why: $(cat "$work/dialogs")"
    fi
    echo "ok: noexec, $tool: $line"
done

mount -o remount,exec "$disc"
out="$(env -i PATH="$bin" DISPLAY=:0 /bin/sh "$disc/autorun.sh" 2>&1)" ||
    fail "autorun.sh failed on the disc mounted with exec: $out"
[[ "$out" == "Setup started" ]] || fail "autorun.sh did not start Setup with exec: $out"
[[ ! -e "$work/dialogs" ]] || fail "a dialog was shown with exec: $(cat "$work/dialogs")"
echo "ok: mounted with exec, autorun.sh starts Setup"
