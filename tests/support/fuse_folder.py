# A read-only folder of fixed files served through FUSE, shared by the tests that hold, slow or
# cut the copy inside a file: a subclass names the files with their sizes and serves the reads.
import errno
import os
import stat

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for the module
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class FileFolder(Operations):
    """The files of sizes (name: size in bytes), all regular and dated 2000-01-01."""

    def __init__(self, sizes):
        self.sizes = sizes

    def getattr(self, path, fh=None):
        owner = dict(st_uid=os.getuid(), st_gid=os.getgid(), st_mtime=946684800)
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, **owner)
        name = path[1:]
        if name not in self.sizes:
            raise FuseOSError(errno.ENOENT)
        return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=self.sizes[name], **owner)

    def readdir(self, path, fh):
        return [".", ".."] + list(self.sizes)

    def open(self, path, flags):
        return 0


def serve(folder, mount_point, **options):
    """Mounts the folder read-only and serves it until it is unmounted."""
    FUSE(folder, mount_point, foreground=True, ro=True, **options)
