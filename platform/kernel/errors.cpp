#include "platform/kernel/errors.h"

#include <cerrno>

namespace win {

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD code) {
    t_lastError = code;
}

DWORD ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        // A file standing where a folder is needed in the path counts as a missing path, while
        // ENOENT counts as a missing file. Callers for which ENOENT means a missing parent, such
        // as CreateDirectory, choose their code first.
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EBUSY:
            return ERROR_BUSY;
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EIO:
            return ERROR_IO_DEVICE;
        case ENOSYS:
        case EOPNOTSUPP:
            return ERROR_NOT_SUPPORTED;
        case ENXIO:
        case ENODEV:
            return ERROR_NOT_READY;
        default:
            return ERROR_GEN_FAILURE;
    }
}

std::string ErrorReason(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "no error";
        case ERROR_FILE_NOT_FOUND:
            return "the file is not there";
        case ERROR_PATH_NOT_FOUND:
            return "a folder of its path is not there";
        case ERROR_ACCESS_DENIED:
            return "access is denied";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "there is not enough memory";
        case ERROR_CRC:
            return "its bytes are not the ones expected (damaged or cut short)";
        case ERROR_WRITE_FAULT:
            return "it cannot be written";
        case ERROR_READ_FAULT:
            return "it cannot be read or expanded whole (damaged or cut short)";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "the disk is full";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "a file of that name is there already";
        case ERROR_FILENAME_EXCED_RANGE:
            return "its path is too long";
        case ERROR_WRITE_PROTECT:
            return "the disk is read-only";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "too many files are open";
        case ERROR_FILE_TOO_LARGE:
            return "it is too large for the disk";
        case ERROR_IO_DEVICE:
            return "the disk reported an input/output error";
        case ERROR_NOT_SUPPORTED:
            return "the disk does not support it";
        case ERROR_NOT_READY:
            return "the disk is not ready";
        case ERROR_CANT_RESOLVE_FILENAME:
            return "a link leads to itself";
        case ERROR_NO_UNICODE_TRANSLATION:
            return "its name cannot be written here";
        case ERROR_REQUEST_ABORTED:
            return "it was stopped";
        default:
            return "error " + std::to_string(code);
    }
}

}  // namespace win
