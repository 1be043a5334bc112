#!/usr/bin/env bash
# Texts in scripts that the file's own font lacks are drawn with the system's fonts: in a minimal
# Debian of the suite with its font configuration and Noto fonts added (and still nothing of Qt
# or X), Setup installs the example with a SETUP.TXT in Chinese and Arabic, driven by key
# presses; a font of the system that covers each of the two was opened, and the fontconfig inside
# the file read the system's configuration without a complaint.
#
#   ship_fonts.sh <suite> <ship folder> <example delivery> <screenshot folder>
source "$(dirname "$0")/ship_lib.sh"
suite="$1"
ship_args "$2" "$3" "$4"
command -v fc-query >/dev/null || skip "fc-query (package fontconfig) is not installed"

needs_root_and_namespaces
root="$(minimal_system "$suite" noto fontconfig-config fonts-noto-core fonts-noto-cjk)"
check_minimal "$root" -not -path "$root/usr/share/fonts/*"
[[ -f "$root/etc/fonts/fonts.conf" ]] || fail "the $suite system has no font configuration"
# The system is made (the mirror may be needed); now the windows' own server and namespaces.
on_own_server_and_namespaces "$0" "$@"

export TMPDIR=/tmp
make_work fonts
compose_delivery "$example" "$ship" "$work/delivery"
# The captions stay as they are (the windows are found by them); the title, the welcome, the
# destination's and the finished dialog's texts change.
"$system_python" - "$work/delivery/SETUP.TXT" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().decode("utf-8").split("\r\n")
lines[2] = "小机器：用 C 语言构建一个微型解释器"
lines[5] = "欢迎使用《小机器》安装程序。مرحبا بك في برنامج الإعداد. اضغط على موافق للمتابعة."
lines[7] = "سيقوم برنامج الإعداد بتثبيت الشيفرة المرافقة في المجلد الموضح أدناه."
lines[14] = "《小机器》的配套代码现已安装，桌面上有一个指向其文件夹的快捷方式。"
open(path, "wb").write("\r\n".join(lines).encode("utf-8"))
PY

cp "$here/record_maps.sh" "$work/record_maps.sh"
cat >"$work/inside.sh" <<INSIDE
#!/bin/sh
"$work/record_maps.sh" \$\$ "\$SETUP_MAPS" &
exec "\$PWD/Setup" 2>"\$SETUP_MAPS.stderr"
INSIDE
chmod +x "$work/inside.sh"
export SETUP_CHROOT="$root" SETUP_INSIDE="$work/inside.sh" SETUP_MAPS="$work/maps"
"$here/install_example.sh" "$here/chroot_setup.sh" "$work/delivery" "$shots" ||
    fail "the installation with Chinese and Arabic texts inside the $suite system failed"
check_maps "$SETUP_MAPS" '/tmp/setup-e2e-[^/]*/delivery/Setup'

# The languages that the opened fonts of the system cover, as fontconfig counts them.
covered=""
while IFS= read -r font; do
    covered+=" $(fc-query --format '%{lang}|' "$root$font" | tr '|' ' ')"
done < <(grep -E '^/usr/share/fonts/.*\.(ttf|ttc|otf)$' "$SETUP_MAPS" || true)
for lang in zh-cn ar; do
    [[ " $covered " == *" $lang "* ]] ||
        fail "no font of the system for $lang was opened; opened: $(grep '^/usr/share/fonts/' "$SETUP_MAPS" | tr '\n' ' ')"
done
echo "fonts of the system opened: $(grep -c '^/usr/share/fonts/' "$SETUP_MAPS"), covering Chinese and Arabic"
if grep -i 'fontconfig\|unknown element' "$SETUP_MAPS.stderr"; then
    fail "the fontconfig inside Setup complained about the $suite system's configuration"
fi
