#pragma once
// System calls refused for the rest of the process (seccomp), as a file system that lacks a
// feature answers them, where no such file system can be mounted. Each returns false when the
// kernel takes no filter; filters stack, so any of them may be installed together.

// Every later fchmod fails with err, as a driver without Unix modes answers (EPERM for the
// kernel's FAT, ENOSYS for a FUSE one).
bool RefuseModeChanges(int err);
// Every later open of an unnamed file (O_TMPFILE) fails with EOPNOTSUPP, as on FAT or FUSE,
// so that a writer falls back to a named temporary file.
bool RefuseUnnamedFiles();
// Every later syncfs fails with err, as a failing disk answers the final sync.
bool RefuseSyncfs(int err);
