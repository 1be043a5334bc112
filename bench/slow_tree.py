#!/usr/bin/python3
# A source tree served through FUSE that waits 2 ms in every open and every read, as a network
# share or a slow stick would: count files of 4 KiB, per_folder to a folder, the bytes of
# goals.py's small tree. Served on several threads, so that opens and reads may overlap.
#   slow_tree.py <mount point> <count> <per folder>
import errno
import os
import random
import stat
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from fuse_folder import FileFolder, FuseOSError, serve  # noqa: E402  (tests/support)

WAIT = 0.002
SIZE = 4096


class SlowTree(FileFolder):
    def __init__(self, count, per_folder):
        self.count = count
        self.per_folder = per_folder
        self.block = random.Random(1).randbytes(SIZE)
        super().__init__({})

    def index(self, path):
        """The file's number, None for a folder of the tree; ENOENT for anything else."""
        parts = path.strip("/").split("/")
        try:
            folder = int(parts[0][len("folder"):]) if parts[0].startswith("folder") else -1
            if len(parts) == 1 and 0 <= folder * self.per_folder < self.count:
                return None
            if len(parts) == 2 and parts[1].startswith("file") and parts[1].endswith(".dat"):
                i = int(parts[1][len("file"):-len(".dat")])
                if i < self.count and i // self.per_folder == folder:
                    return i
        except ValueError:
            pass
        raise FuseOSError(errno.ENOENT)

    def getattr(self, path, fh=None):
        owner = dict(st_uid=os.getuid(), st_gid=os.getgid(), st_mtime=946684800)
        if path == "/" or self.index(path) is None:
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, **owner)
        return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=SIZE, **owner)

    def readdir(self, path, fh):
        if path == "/":
            folders = (self.count + self.per_folder - 1) // self.per_folder
            return [".", ".."] + [f"folder{f:04}" for f in range(folders)]
        folder = int(path.strip("/")[len("folder"):])
        first = folder * self.per_folder
        return [".", ".."] + [f"file{i:06}.dat"
                              for i in range(first, min(first + self.per_folder, self.count))]

    def open(self, path, flags):
        self.index(path)
        time.sleep(WAIT)
        return 0

    def read(self, path, size, offset, fh):
        i = self.index(path)
        time.sleep(WAIT)
        data = i.to_bytes(8, "little") + self.block[8:]
        return data[offset:offset + size]


if __name__ == "__main__":
    serve(SlowTree(int(sys.argv[2]), int(sys.argv[3])), sys.argv[1])
