#!/bin/sh
# Starts the delivery's Setup inside the minimal system at $SETUP_CHROOT, as a reader with
# nothing but that system would: a mount name space of its own lends it the host's /tmp (the X
# display's socket, the delivery, the home folder), /dev and a /proc, and the program sees only
# the environment a desktop gives (DISPLAY, HOME, PATH). $SETUP_INSIDE, a script under /tmp, runs
# in there with the current folder kept. The process keeps this script's id to the end, so a
# caller can wait for its windows.
exec unshare --mount --propagation private /bin/sh -ec '
    root="$1"
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /tmp "$root/tmp"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$HOME" DISPLAY="$DISPLAY" \
        SETUP_MAPS="$SETUP_MAPS" /bin/sh -c "cd \"\$0\" && exec \"\$1\"" "$PWD" "$SETUP_INSIDE"
' chroot_setup "$SETUP_CHROOT"
