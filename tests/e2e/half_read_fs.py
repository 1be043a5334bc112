#!/usr/bin/python3
# A folder mounted through FUSE whose last file the copy can read only halfway: "a.txt" and
# "b.txt", whole, and "half", 1 MiB, of which any read beyond the first half waits until the
# release file exists. The copy then holds a half-written file at a known point,
# with two files written before it. Reads go straight through (direct_io), so no
# read-ahead of the kernel asks for the second half before the copy does.
#   half_read_fs.py <mount point> <release file>
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from fuse_folder import FileFolder, serve  # noqa: E402  (tests/support)

SIZE = 1 << 20
FILES = {
    "a.txt": b"a\n",
    "b.txt": b"b\n",
    "half": bytes((i * 7 + i // 251) % 256 for i in range(SIZE)),
}


class HalfReadableFolder(FileFolder):
    def __init__(self, release):
        super().__init__({name: len(data) for name, data in FILES.items()})
        self.release_file = release

    def read(self, path, size, offset, fh):
        name = path[1:]
        if name == "half" and offset + size > SIZE // 2:
            while not os.path.exists(self.release_file):
                time.sleep(0.01)
        return FILES[name][offset:offset + size]


if __name__ == "__main__":
    serve(HalfReadableFolder(sys.argv[2]), sys.argv[1], direct_io=True)
