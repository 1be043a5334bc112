#!/usr/bin/python3
# A folder mounted through FUSE whose last file the copy can read only halfway: "a.txt" and
# "b.txt", whole, and "half", 1 MiB, of which any read beyond the first half waits until the
# release file exists. The copy then holds a half-written file at a known point,
# with two files written before it. Reads go straight through (direct_io), so no
# read-ahead of the kernel asks for the second half before the copy does.
#   half_read_fs.py <mount point> <release file>
import errno
import os
import stat
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for the module
except ImportError:
    from fuse import FUSE, FuseOSError, Operations

SIZE = 1 << 20
FILES = {
    "a.txt": b"a\n",
    "b.txt": b"b\n",
    "half": bytes((i * 7 + i // 251) % 256 for i in range(SIZE)),
}


class HalfReadableFolder(Operations):
    def __init__(self, release):
        self.release_file = release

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
        if name == "half" and offset + size > SIZE // 2:
            while not os.path.exists(self.release_file):
                time.sleep(0.01)
        return FILES[name][offset:offset + size]


if __name__ == "__main__":
    FUSE(HalfReadableFolder(sys.argv[2]), sys.argv[1], foreground=True, ro=True, direct_io=True)
