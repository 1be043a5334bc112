#!/usr/bin/env bash
# Makes Setup's self-contained program folder from a Release build:
#
#   scripts/bundle.sh <build-dir> <out-dir>
#
# <build-dir> is configured as a Release tree without tests when it is new, and only the Setup
# target is built. <out-dir> is replaced; it receives the launcher `Setup`, `autorun.sh` for a
# disc's root, and `.setup/` with the stripped program, the libraries it loads (all but the C
# library's own), the xcb platform plugin and what it loads, the dialog font with its licence,
# and the configurations of Qt and fontconfig, with every run path relative to the folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -eq 2 ]] || { echo "usage: scripts/bundle.sh <build-dir> <out-dir>" >&2; exit 2; }
build="$1"
out="$2"

fail() {
    echo "bundle: $*" >&2
    exit 1
}

# ---- the program, from a Release tree
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
[[ "$type" == "Release" ]] || fail "$build is a '$type' tree; give a Release one (or a new folder)"
cmake --build "$build" --target Setup -j "$(nproc)" >/dev/null
build="$(cd "$build" && pwd)"
program="$build/app/Setup"
[[ -x "$program" ]] || fail "no program at $program"

# ---- where the Qt it links against keeps its plugins
qtcore="$(ldd "$program" | awk '$1 == "libQt6Core.so.6" { print $3 }')"
[[ -n "$qtcore" ]] || fail "$program does not link Qt 6"
plugins="$(dirname "$(realpath "$qtcore")")/qt6/plugins"
if command -v qtpaths6 >/dev/null 2>&1; then
    plugins="$(qtpaths6 --query QT_INSTALL_PLUGINS)"
fi
[[ -f "$plugins/platforms/libqxcb.so" ]] || fail "no xcb platform plugin under $plugins"

fontdir=/usr/share/fonts/truetype/liberation2
fontlicence=/usr/share/doc/fonts-liberation2/copyright
[[ -f "$fontdir/LiberationSans-Regular.ttf" ]] || fail "no Liberation Sans 2 (fonts-liberation2)"

rm -rf "$out"
mkdir -p "$out/.setup/bin" "$out/.setup/lib" "$out/.setup/fonts" "$out/.setup/fontconfig" \
    "$out/.setup/plugins/platforms" "$out/.setup/plugins/platforminputcontexts"
out="$(cd "$out" && pwd)"
dot="$out/.setup"

install -m 755 "$program" "$dot/bin/Setup"
install -m 644 "$plugins/platforms/libqxcb.so" "$dot/plugins/platforms/"
# Qt's xcb platform loads the compose input context by default, for dead keys.
install -m 644 "$plugins/platforminputcontexts/libcomposeplatforminputcontextplugin.so" \
    "$dot/plugins/platforminputcontexts/"

# ---- libraries: every one that the program and the plugins need, as the loader finds them,
# and the cursor library that Qt's xcb platform opens by name; the C library's own stay the
# system's, since they must match its loader.
is_system_library() {
    case "$1" in
        linux-vdso.so.* | ld-linux*.so.* | libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | \
            librt.so.* | libutil.so.* | libresolv.so.* | libanl.so.* | libmvec.so.*) return 0 ;;
    esac
    return 1
}
libdir="$(dirname "$(realpath "$qtcore")")"
seeds=("$dot/bin/Setup" "$dot"/plugins/*/*.so "$libdir/libXcursor.so.1")
declare -A bundled=()
for seed in "${seeds[@]}"; do
    while read -r name arrow path _; do
        [[ "$arrow" == "=>" ]] || continue
        is_system_library "$name" && continue
        [[ "$path" == "not" ]] && fail "$seed needs $name, which this machine lacks"
        if [[ -z "${bundled[$name]:-}" ]]; then
            bundled[$name]="$path"
            install -m 644 "$(realpath "$path")" "$dot/lib/$name"
        fi
    done < <(ldd "$seed")
done
install -m 644 "$(realpath "$libdir/libXcursor.so.1")" "$dot/lib/libXcursor.so.1"

# ---- stripped, with run paths relative to the folder. DT_RPATH, not DT_RUNPATH: it comes
# before LD_LIBRARY_PATH, so another Qt on that path cannot take the folder's place, and it
# also serves the libraries that Qt opens at run time.
strip --strip-unneeded "$dot/bin/Setup" "$dot"/lib/*.so* "$dot"/plugins/*/*.so
patchelf --force-rpath --set-rpath '$ORIGIN/../lib' "$dot/bin/Setup"
for f in "$dot"/lib/*; do
    patchelf --force-rpath --set-rpath '$ORIGIN' "$f"
done
for f in "$dot"/plugins/*/*.so; do
    patchelf --force-rpath --set-rpath '$ORIGIN/../../lib' "$f"
done

# ---- the font that the dialogs are measured with, and its licence (the SIL Open Font
# License stanza of the Debian package's copyright file)
install -m 644 "$fontdir/LiberationSans-Regular.ttf" "$fontdir/LiberationSans-Italic.ttf" \
    "$dot/fonts/"
awk '/^Files: debian/ { exit } { sub(/^ \.$/, ""); sub(/^ /, ""); print }' "$fontlicence" \
    >"$dot/fonts/LICENSE-LiberationSans.txt"
grep -q "SIL Open Font License" "$dot/fonts/LICENSE-LiberationSans.txt" ||
    fail "the font's licence is not the SIL Open Font License"

install -m 644 "$root/scripts/bundle/fonts.conf" "$dot/fontconfig/fonts.conf"
install -m 644 "$root/scripts/bundle/qt.conf" "$dot/bin/qt.conf"

# ---- the oldest glibc it runs on: the highest GLIBC_ version any of its files needs
glibc="$(for f in "$dot/bin/Setup" "$dot"/lib/* "$dot"/plugins/*/*.so; do
    readelf --version-info --wide "$f"
done | { grep -o 'Name: GLIBC_[0-9.]*' || true; } | sed 's/Name: GLIBC_//' |
    sort -t. -k1,1n -k2,2n -k3,3n | tail -n1)"
[[ -n "$glibc" ]] || fail "no glibc version found"
sed "s/@GLIBC_NEEDED@/$glibc/" "$root/scripts/bundle/launcher.sh" >"$out/Setup"
chmod 755 "$out/Setup"
install -m 755 "$root/scripts/bundle/autorun.sh" "$out/autorun.sh"

echo "program folder: $out"
echo "libraries: $(find "$dot/lib" -type f | wc -l), plugins: $(find "$dot/plugins" -type f | wc -l)"
echo "oldest glibc: $glibc"
echo "size: $(du -sb "$out" | cut -f1) bytes ($(du -sh "$out" | cut -f1))"
