# The one file and what goes beside it (sourced by scripts/ship.sh): the stripped program,
# autorun.sh, and the licences of what is linked in, the archives that the linker took members
# from (its map), each by the Debian package it comes from.

# Where the source of Setup itself is offered, in the publisher's words.
default_offer="Setup's source, with scripts/ship.sh that builds this file, is available from the
publisher of this copy."

notice() {
    echo
    echo "==== $1"
    echo
    cat "$2"
}

# Writes <out>/LICENSES.txt for the build tree <tree> (relative to the cache).
write_licences() {
    local tree="$1" out="$2" build="/cache/$1" packages source
    inside "
        grep -o '^/[^ (]*\\.a(' $build/Setup.map | sed 's/($//' | xargs -r realpath -s | sort -u \
            >$build/archives.txt
        grep '^/usr/' $build/archives.txt | xargs -r dpkg -S | cut -d: -f1 | sort -u >$build/packages.txt
        grep -q '^/cache/$qtbase_name/' $build/archives.txt"
    mapfile -t packages <"$cache/$tree/packages.txt"
    [[ ${#packages[@]} -gt 0 ]] || fail "the linker's map names no archive of the build root"
    {
        echo "Setup contains the following software, under the licences below."
        echo
        echo "Qt $qtbase_version (qtbase) is linked into Setup under the GNU Lesser General Public"
        echo "License v3. Its source is Debian's qt6-base source package $qtbase_version, with Debian's"
        echo "patches: https://snapshot.debian.org/package/qt6-base/${qtbase_version//+/%2B}/ or"
        echo "\`apt-get source qt6-base=$qtbase_version\` with a Debian $sources_suite deb-src line."
        echo "${SETUP_SOURCE_OFFER:-$default_offer}"
        echo "To run Setup with a changed Qt, build that Qt in place of Debian's and run"
        echo "scripts/ship.sh of Setup's source again: it links Setup with it into a new file."
        notice "Qt $qtbase_version (qtbase): the GNU Lesser General Public License v3" \
            "$cache/$qtbase_name/LGPL-3.0-only.txt"
        notice "The GNU General Public License v3, which the LGPL v3 above supplements" \
            "$cache/$qtbase_name/GPL-3.0-only.txt"
        notice "Liberation Sans, the dialog font inside Setup (Debian's fonts-liberation2)" \
            "$root/usr/share/doc/fonts-liberation2/copyright"
        # qtbase's own parts under other licences (its bundled libraries), as Debian records them.
        for source in "$qtbase_source" "$xkbcommon_source" "$fontconfig_source"; do
            notice "${source%%-[0-9]*} (Debian's copyright file of its $sources_suite source)" \
                "$(find "$cache/src/$source" -mindepth 3 -maxdepth 3 -path '*/debian/copyright')"
        done
        for package in "${packages[@]}"; do
            notice "$package (Debian $suite), linked in" "$root/usr/share/doc/$package/copyright"
        done
    } >"$out/LICENSES.txt"
}

# Puts the program of the build tree <tree>, autorun.sh and the licences into <out>.
#   step_licences <tree> <out>
step_licences() {
    local tree="$1" out="$2" foreign
    step_key="$setup_key"
    step_state="$run_state"
    mkdir -p "$out"
    install -m 755 "$cache/$tree/app/Setup" "$out/Setup"
    strip --strip-all "$out/Setup"
    install -m 755 "$project/scripts/ship/autorun.sh" "$out/autorun.sh"
    write_licences "$tree" "$out"
    # Nothing but the C library's own may be left for the system to provide.
    foreign="$(readelf --dynamic "$out/Setup" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
        grep -v -E '^(libc|libm|libdl|libpthread|librt|ld-linux-x86-64)\.so\.[0-9]+$' || true)"
    [[ -z "$foreign" ]] || fail "the program still needs the system's $(echo $foreign)"
}
