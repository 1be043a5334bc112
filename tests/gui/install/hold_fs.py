#!/usr/bin/python3
# A folder of two small files, mounted through FUSE, in which reading "held" waits until the
# release file exists: it holds the copy at a known point. On entering that read it creates the
# marker file, so the test knows that the copy has got there.
#   hold_fs.py <mount point> <release file> <marker file>
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fuse_folder import FileFolder, serve  # noqa: E402  (tests/support)

FILES = {"held": b"held", "y.txt": b"y"}


class HoldingFolder(FileFolder):
    def __init__(self, release, marker):
        super().__init__({name: len(data) for name, data in FILES.items()})
        self.release_file = release
        self.marker = marker

    def read(self, path, size, offset, fh):
        name = path[1:]
        if name == "held":
            open(self.marker, "w").close()
            while not os.path.exists(self.release_file):
                time.sleep(0.01)
        return FILES[name][offset:offset + size]


if __name__ == "__main__":
    serve(HoldingFolder(sys.argv[2], sys.argv[3]), sys.argv[1])
