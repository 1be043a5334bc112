#!/usr/bin/python3
# A folder mounted through FUSE that serves one large file, "big.bin", at about the pace of a
# disc drive (4 MB/s, one read at a time), and a small "z.txt", which the copy reaches after it.
# After every read of big.bin it writes the number of its bytes served so far into the count
# file, so that a test can tell how much of the file the copy has read. In szdd form big.bin is
# an SZDD file of literals only.
#   slow_fs.py <mount point> <count file> <size in bytes> <plain|szdd>
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fuse_folder import FileFolder, serve  # noqa: E402  (tests/support)

BYTES_PER_SECOND = 4_000_000
LITERALS = b"BookCode"  # eight bytes: one group of an SZDD stream with a control byte of 0xFF


class LargeFile:
    def __init__(self, size, form):
        if form == "szdd":
            groups = max(1, (size - 14) // 9)
            length = groups * len(LITERALS)
            self.head = b"SZDD\x88\xf0\x27\x33A\x00" + struct.pack("<I", length)
            self.block = b"\xff" + LITERALS
            self.size = len(self.head) + groups * len(self.block)
        else:
            self.head = b""
            self.block = bytes(range(251))  # a prime length, so that pieces do not repeat
            self.size = size

    def piece(self, offset, size):
        end = min(offset + size, self.size)
        out = bytearray(self.head[offset:end])
        start = max(offset, len(self.head))
        if start < end:
            at = (start - len(self.head)) % len(self.block)
            count = end - start
            repeated = self.block * (count // len(self.block) + 2)
            out += repeated[at:at + count]
        return bytes(out)


class SlowFolder(FileFolder):
    def __init__(self, count_file, big):
        self.count_file = count_file
        self.big = big
        self.served = 0
        self.small = {"z.txt": b"after"}
        sizes = {"big.bin": big.size}
        sizes.update({name: len(data) for name, data in self.small.items()})
        super().__init__(sizes)

    def read(self, path, size, offset, fh):
        name = path[1:]
        if name != "big.bin":
            return self.small[name][offset:offset + size]
        data = self.big.piece(offset, size)
        time.sleep(len(data) / BYTES_PER_SECOND)
        self.served += len(data)
        temp = self.count_file + ".new"
        with open(temp, "w") as count:
            count.write(str(self.served))
        os.replace(temp, self.count_file)
        return data


if __name__ == "__main__":
    mount_point, count_file, size, form = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    serve(SlowFolder(count_file, LargeFile(size, form)), mount_point, nothreads=True)
