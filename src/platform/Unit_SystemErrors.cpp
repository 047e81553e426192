/*
 * Translates Linux errno values into Windows error codes and those codes into English texts, using
 * two constant tables searched from the top. EOSError joins both halves: it takes a code, builds
 * its message from the text table and keeps the number for callers that branch on it. A caller
 * with an errno therefore converts it before raising the exception.
 */
#include "Unit_SystemErrors.h"

#include <cerrno>
#include <utility>

namespace {

struct TErrnoMapping {
    int mErrno;
    quint32 mCode;
};

// A socket that nobody listens on is a pipe that does not exist; a full backlog is a busy pipe.
constexpr TErrnoMapping cErrnoMappings[] = {
    {0, cErrorSuccess},
    {ENOENT, cErrorFileNotFound},
    {ECONNREFUSED, cErrorFileNotFound},
    {ENOTDIR, cErrorPathNotFound},
    {ELOOP, cErrorPathNotFound},
    {EACCES, cErrorAccessDenied},
    {EPERM, cErrorAccessDenied},
    {EROFS, cErrorAccessDenied},
    {ENOMEM, cErrorNotEnoughMemory},
    {ENOBUFS, cErrorNotEnoughMemory},
    {EAGAIN, cErrorPipeBusy},
    {EPIPE, cErrorNoData},
    {ECONNRESET, cErrorBrokenPipe},
    {ENOTCONN, 233},
    {EINVAL, 87},
    {EBADF, 6},
    {EMFILE, cErrorTooManyOpenFiles},
    {ENFILE, cErrorTooManyOpenFiles},
    {ENAMETOOLONG, 206},
    {EEXIST, 183},
    {EADDRINUSE, 183},
    {ENOSPC, 112},
    {ETIMEDOUT, 1460},
    {EINTR, 995},
    {ENOTSUP, cErrorNotSupported},
    {ENOSYS, cErrorNotSupported},
};

// Each code that WindowsErrorFromErrno can return has its text here, cErrorGenFailure included. A
// code added to the mappings needs a row here too, or its message ends after the number.
const std::pair<quint32, const char*> cMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {31, "A device attached to the system is not functioning."},
    {50, "The request is not supported."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {231, "All pipe instances are busy."},
    {232, "The pipe is being closed."},
    {233, "No process is on the other end of the pipe."},
    {234, "More data is available."},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {1460, "This operation returned because the timeout period expired."},
};

} // namespace

quint32 WindowsErrorFromErrno(int aErrno) {
    // On Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so one row serves both
    // names.
    for (const TErrnoMapping& mapping : cErrnoMappings)
        if (mapping.mErrno == aErrno)
            return mapping.mCode;
    // An errno without a row still has to read as a failure, so the fallback is 31 and not 0.
    return cErrorGenFailure;
}

QString SysErrorMessage(quint32 aCode) {
    for (const auto& [code, text] : cMessages)
        if (code == aCode)
            return QString::fromLatin1(text);
    return {};
}

// Code 5 gives "System Error. Code: 5. Access is denied."; a code without a text leaves nothing
// after the second full stop.
EOSError::EOSError(quint32 aCode)
    : std::runtime_error(
          QStringLiteral("System Error. Code: %1. %2").arg(aCode).arg(SysErrorMessage(aCode)).toStdString()),
      mErrorCode(aCode) {}
