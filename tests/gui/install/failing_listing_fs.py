#!/usr/bin/python3
# A folder served through FUSE whose listing fails part way, as a damaged disc's may: every
# listing gives "first.txt" and "second.txt", then the error EIO in place of "third.txt", which
# is there all the same for whoever names it.
#   failing_listing_fs.py <mount point>
import errno
import itertools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fuse_folder import FileFolder, FuseOSError, serve  # noqa: E402  (tests/support)

FILES = {"first.txt": b"first\n", "second.txt": b"second\n", "third.txt": b"third\n"}
LISTED = [".", "..", "first.txt", "second.txt"]


class FailingListing(FileFolder):
    def __init__(self):
        super().__init__({name: len(data) for name, data in FILES.items()})
        self.handles = itertools.count(1)
        self.answered = set()

    def opendir(self, path):
        return next(self.handles)

    def readdir(self, path, fh):
        # The entries carry offsets, so that libfuse asks again for what follows them instead
        # of taking the first answer as the whole folder; the second request fails.
        if fh in self.answered:
            raise FuseOSError(errno.EIO)
        self.answered.add(fh)
        return [(name, None, offset) for offset, name in enumerate(LISTED, 1)]

    def releasedir(self, path, fh):
        self.answered.discard(fh)
        return 0

    def read(self, path, size, offset, fh):
        return FILES[path[1:]][offset:offset + size]


if __name__ == "__main__":
    serve(FailingListing(), sys.argv[1])
