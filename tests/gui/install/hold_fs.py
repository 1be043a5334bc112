#!/usr/bin/python3
# A folder of two small files, mounted through FUSE, in which reading "held" waits until the
# release file exists: it holds the copy at a known point. On entering that read it creates the
# marker file, so the test knows that the copy has got there.
#   hold_fs.py <mount point> <release file> <marker file>
import errno
import os
import stat
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for the module
except ImportError:
    from fuse import FUSE, FuseOSError, Operations

FILES = {"held": b"held", "y.txt": b"y"}


class HoldingFolder(Operations):
    def __init__(self, release, marker):
        self.release_file = release
        self.marker = marker

    def getattr(self, path, fh=None):
        owner = dict(st_uid=os.getuid(), st_gid=os.getgid(), st_mtime=946684800)
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, **owner)
        name = path[1:]
        if name not in FILES:
            raise FuseOSError(errno.ENOENT)
        return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(FILES[name]), **owner)

    def readdir(self, path, fh):
        return [".", ".."] + list(FILES)

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        name = path[1:]
        if name == "held":
            open(self.marker, "w").close()
            while not os.path.exists(self.release_file):
                time.sleep(0.01)
        return FILES[name][offset:offset + size]


if __name__ == "__main__":
    FUSE(HoldingFolder(sys.argv[2], sys.argv[3]), sys.argv[1], foreground=True, ro=True)
