# The build root (sourced by scripts/ship.sh): a Debian of the suite with the compilers and the
# -dev packages, and the deb-src lines that the sources come from. Its folder is named by what
# it is made from (the suite, the package list, the snapshot); its key, which every later step
# is built on, by what it holds: every installed package with its version, and the snapshot, so
# that a pinned build takes no step made from the moving mirror.

root_packages=(build-essential ninja-build pkg-config meson bison gperf dpkg-dev xz-utils perl
    python3 libxcb1-dev libxcb-xkb-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-keysyms1-dev
    libxcb-randr0-dev libxcb-render-util0-dev libxcb-render0-dev libxcb-shape0-dev
    libxcb-shm0-dev libxcb-sync-dev libxcb-xfixes0-dev libxcb-xinerama0-dev libxcb-util-dev
    libx11-dev libx11-xcb-dev libfreetype-dev libexpat1-dev libbsd-dev libatspi2.0-dev
    fonts-liberation2 nettle-dev)
root="$cache/root-$suite-$(key_of "$suite" "$snapshot" "${root_packages[@]}")"

make_root() {
    local target="$root"
    rm -rf "$target.partial"
    say "making the build root $target (debootstrap, a few minutes)"
    debootstrap --variant=minbase --include="$(
        IFS=,
        echo "${root_packages[*]}"
    )" "$suite" "$target.partial" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        fail "debootstrap failed: $(tail -n 20 "$cache/debootstrap.log")"
    cat >"$target.partial/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb-src $mirror $suite main
deb-src $mirror $sources_suite main
SOURCES
    # A snapshot's Release files are past their validity by design.
    [[ -z "$snapshot" ]] ||
        echo 'Acquire::Check-Valid-Until "false";' >"$target.partial/etc/apt/apt.conf.d/10snapshot"
    root="$target.partial" update_lists
    root="$target.partial" inside "dpkg-query -W -f '\${Package} \${Version} \${Architecture}\n' |
        LC_ALL=C sort" >"$target.partial/.packages"
    touch "$target.partial/.complete"
    rm -rf "$target"
    mv "$target.partial" "$target"
}

# Whether the mirror has a newer version of a package of the root (the lists updated first).
root_is_outdated() {
    local plan
    update_lists
    plan="$(inside 'apt-get -s -q dist-upgrade')" || fail "apt-get could not plan an upgrade of the root"
    grep -q '^Inst ' <<<"$plan"
}

step_root() {
    step_state=warm
    if [[ ! -f "$root/.complete" ]]; then
        step_state=cold
        make_root
    elif ((refresh)); then
        say "looking for newer packages and sources at $mirror"
        if root_is_outdated; then
            step_state=cold
            make_root
        fi
    fi
    root_key="$(key_of "$suite" ${snapshot:+"snapshot $snapshot"} "$(cat "$root/.packages")")"
    step_key="$root_key"
}
