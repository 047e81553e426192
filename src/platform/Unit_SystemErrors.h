#pragma once

#include <QString>

#include <stdexcept>

// Errors as the Windows interfaces that the Linux stand-ins replace would report them: callers show and log the
// codes and texts that the users and support know.

constexpr quint32 cErrorSuccess = 0;
constexpr quint32 cErrorFileNotFound = 2;
constexpr quint32 cErrorPathNotFound = 3;
constexpr quint32 cErrorTooManyOpenFiles = 4;
constexpr quint32 cErrorAccessDenied = 5;
constexpr quint32 cErrorNotEnoughMemory = 8;
constexpr quint32 cErrorGenFailure = 31;
constexpr quint32 cErrorNotSupported = 50;
constexpr quint32 cErrorBrokenPipe = 109;
constexpr quint32 cErrorPipeBusy = 231;
constexpr quint32 cErrorNoData = 232;
constexpr quint32 cErrorMoreData = 234;
constexpr quint32 cErrorTimeout = 1460;

// The Windows error code that the failed call would have set for this errno value.
quint32 WindowsErrorFromErrno(int aErrno);
// The system's text for a Windows error code, without a line break; empty for a code it does not know.
QString SysErrorMessage(quint32 aCode);

// A failed system call, raised with its Windows error code.
class EOSError : public std::runtime_error {
public:
    explicit EOSError(quint32 aCode);
    quint32 ErrorCode() const { return mErrorCode; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    quint32 mErrorCode;
};
