# Helpers of scripts/ship.sh and its steps (bash, sourced): entering the build root, the cache's
# entries and their keys, Debian's source packages. The driver sets cache, root, project, suite,
# sources_suite, jobs, refresh and keys_only before it sources this.

fail() {
    echo "ship: $*" >&2
    exit 1
}
say() { echo "ship: $*"; }

# A cache key: a hash of everything that decides an output, one item a line.
key_of() { printf '%s\n' "$@" | sha256sum | cut -c1-16; }

# Runs a bash script inside the root, with the cache at /cache and the project read-only at
# /project; the mounts live in a name space of their own and go with it. Only the proxies pass
# from the caller's environment (apt and wget honour them).
inside() {
    local vars=(HOME=/root LC_ALL=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin) name
    for name in http_proxy https_proxy no_proxy; do
        [[ -z "${!name:-}" ]] || vars+=("$name=${!name}")
    done
    unshare --mount --propagation private /bin/bash -euc '
        root="$1" cache="$2" project="$3" script="$4"
        shift 4
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root/cache" "$root/project"
        mount --bind "$cache" "$root/cache"
        mount --bind "$project" "$root/project"
        mount -o remount,bind,ro "$root/project"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /usr/bin/env -i "$@" /bin/bash -euo pipefail -c "$script"
    ' inside "$root" "$cache" "$project" "$1" "${vars[@]}"
}

# Updates the root's package lists from the mirror; apt only warns where an index cannot be
# fetched and keeps the old one, which would pass an offline refresh for a fresh one.
update_lists() {
    local log
    log="$(inside 'apt-get update -q 2>&1')" && ! grep -qE '^(W: Failed to fetch|E: )' <<<"$log" ||
        fail "the package lists could not be updated from $mirror: $(grep -E '^[WE]: ' <<<"$log" | head -n 3)"
}

# Sets source_version and source_hash (the .dsc's checksum, "SHA256:<hex>") of a source package
# in a suite, as the root's package lists name them: no network, so a warm build stays offline
# and keeps its versions until --refresh updates the lists.
#   resolve_source <package> <suite>
resolve_source() {
    local line
    line="$(inside "apt-get source --print-uris $1/$2 2>/dev/null" |
        grep -E "^'[^']*' $1_[^ ]*\.dsc " | head -n 1)" || true
    [[ -n "$line" ]] || fail "no $1 source in $2 in the build root's package lists"
    source_version="$(sed -E "s/^'[^']*' $1_([^ ]*)\.dsc .*/\1/" <<<"$line")"
    source_hash="$(awk '{ print $NF }' <<<"$line")"
    [[ "$source_hash" =~ ^SHA256:[0-9a-f]{64}$ ]] || fail "no SHA-256 of $1's .dsc in: $line"
}

# Fetches and unpacks a source package (Debian's patches applied) into /cache/src/<dir>, once,
# and refuses a .dsc whose checksum is not the one its key was made of.
#   fetch_source <package> <suite> <version> <hash> <dir>
fetch_source() {
    inside "
        dir=/cache/src/$5
        [[ -f \$dir/.complete ]] && exit 0
        rm -rf \$dir.partial && mkdir -p \$dir.partial && cd \$dir.partial
        apt-get source -q $1/$2 >fetch.log 2>&1 || { tail -n 20 fetch.log; exit 1; }
        [[ \"SHA256:\$(sha256sum <$1_$3.dsc | cut -d' ' -f1)\" == $4 ]] ||
            { echo 'the fetched $1_$3.dsc is not the one the package lists name'; exit 1; }
        touch .complete && cd / && mv \$dir.partial \$dir"
}

# Each build installs under its final name in a staging folder, which becomes the cache entry
# when whole; the installed trees find their files relative to themselves or by that name.
#   build_cached <entry> <commands, run in a scratch folder with $prefix, $stage and $jobs>
build_cached() {
    local name="$1" commands="$2"
    inside "
        prefix=/cache/$name stage=/cache/$name.partial jobs=$jobs
        rm -rf \$stage /cache/builds/$name && mkdir -p \$stage /cache/builds/$name
        cd /cache/builds/$name
        ( $commands ) >/cache/builds/$name.log 2>&1 || { tail -n 40 /cache/builds/$name.log; exit 1; }
        mv \$stage\$prefix \$prefix.tmp && rm -rf \$stage && touch \$prefix.tmp/.complete
        rm -rf \$prefix && mv \$prefix.tmp \$prefix && rm -rf /cache/builds/$name" ||
        fail "building $name failed; its log is $cache/builds/$name.log"
}

# A library built from a source package of the sources' suite into the entry
# <label>-<version>-<key>, whose key is the root's, the source's version and .dsc checksum, the
# build's commands with their options, and the keys of the entries it is built on. Sets
# <label>_name, <label>_key, <label>_version and <label>_source (the unpacked source's folder
# under src/) and step_state (cold where it was built now, or where --keys finds it missing).
#   build_library <label> <package> <commands, with $src the unpacked source> <entry it is built on>...
build_library() {
    local label="$1" package="$2" commands key name source
    # The time of the source's last changelog entry stands for the build's (Qt's MIME database,
    # for one, is gzipped with the clock in its header otherwise).
    commands="
        export SOURCE_DATE_EPOCH=\$(dpkg-parsechangelog -l \$src/debian/changelog -STimestamp)
        $3"
    shift 3
    resolve_source "$package" "$sources_suite"
    key="$(key_of "$label" "$root_key" "$source_version" "$source_hash" "$commands" "$@")"
    name="$label-$source_version-$key"
    source="$package-$source_version-${source_hash:7:12}"
    printf -v "${label}_name" %s "$name"
    printf -v "${label}_key" %s "$key"
    printf -v "${label}_version" %s "$source_version"
    printf -v "${label}_source" %s "$source"
    step_key="$key"
    if [[ -f "$cache/$name/.complete" ]]; then
        step_state=warm
        return 0
    fi
    step_state=cold
    ((!keys_only)) || return 0
    say "building $name"
    fetch_source "$package" "$sources_suite" "$source_version" "$source_hash" "$source" ||
        fail "fetching the $package source $source_version failed"
    build_cached "$name" "
        src=\$(find /cache/src/$source -mindepth 1 -maxdepth 1 -type d)
        $commands"
}
