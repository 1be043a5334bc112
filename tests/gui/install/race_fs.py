#!/usr/bin/python3
# A delivery's folder served through FUSE from a backing folder, as a hostile delivery serves
# it. Reading "held" creates the marker file and then waits until the release file exists, so
# that the test acts while the copy is held inside that file. Once the switch file exists, each
# NAME=TARGET given is a symlink to TARGET in place of the backing's entry of that path. Every
# entry is owned by the given user, as on a disc mounted for that user, so that no owner vouches
# for a link. The kernel caches no lookup, so a switched entry shows at the next one; other users
# may read the folder.
#   race_fs.py <mount point> <backing folder> <control folder> <uid> [NAME=TARGET]...
import errno
import os
import stat
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fuse_folder import FUSE, FuseOSError, Operations  # noqa: E402  (tests/support)

ATTRIBUTES = ("st_mode", "st_nlink", "st_size", "st_atime", "st_mtime", "st_ctime")


class RaceFolder(Operations):
    def __init__(self, backing, control, owner, links):
        self.backing = backing
        self.owner = owner
        self.marker = os.path.join(control, "reading")
        self.release_file = os.path.join(control, "release")
        self.switch = os.path.join(control, "switch")
        self.links = links

    def switched(self, path):
        return path in self.links and os.path.exists(self.switch)

    def getattr(self, path, fh=None):
        if self.switched(path):
            return dict(st_mode=stat.S_IFLNK | 0o777, st_nlink=1, st_size=len(self.links[path]),
                        st_uid=self.owner, st_mtime=946684800)
        try:
            st = os.lstat(self.backing + path)
        except OSError as error:
            raise FuseOSError(error.errno)
        attributes = {key: getattr(st, key) for key in ATTRIBUTES}
        attributes["st_uid"] = self.owner
        return attributes

    def readlink(self, path):
        if self.switched(path):
            return self.links[path]
        raise FuseOSError(errno.EINVAL)

    def readdir(self, path, fh):
        return [".", ".."] + sorted(os.listdir(self.backing + path))

    def open(self, path, flags):
        return os.open(self.backing + path, os.O_RDONLY)

    def read(self, path, size, offset, fh):
        if os.path.basename(path) == "held":
            open(self.marker, "w").close()
            while not os.path.exists(self.release_file):
                time.sleep(0.01)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == "__main__":
    mount_point, backing, control, owner = sys.argv[1:5]
    links = dict(("/" + name, target) for name, target in
                 (pair.split("=", 1) for pair in sys.argv[5:]))
    FUSE(RaceFolder(backing, control, int(owner), links), mount_point, foreground=True, ro=True,
         allow_other=True, entry_timeout=0, attr_timeout=0, negative_timeout=0)
