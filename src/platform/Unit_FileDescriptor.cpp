/*
 * Closes descriptors by scope and wraps read and write in loops that finish the whole job, since
 * either call may transfer less than asked or be interrupted by a signal. ReadRegularFile opens
 * and checks a file, then reads it through ReadToEnd.
 */
#include "Unit_FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileDescriptor::~TFileDescriptor() {
    if (mFd >= 0)
        ::close(mFd);
}

bool ReadToEnd(int aFd, qint64 aLimit, QByteArray& aContent) {
    aContent.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(aFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        // Checked before appending, so aContent never exceeds aLimit. On failure it may keep the
        // part read so far.
        if (aContent.size() + count > aLimit)
            return false;
        aContent.append(buffer, count);
    }
}

bool ReadRegularFile(const QString& aPath, qint64 aLimit, QByteArray& aContent) {
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    const TFileDescriptor fd(::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    // The type is taken from the open descriptor, so it belongs to the file being read.
    return fd.IsOpen() && ::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
           ReadToEnd(fd.Get(), aLimit, aContent);
}

bool WriteAll(int aFd, const QByteArray& aContent) {
    qint64 written = 0;
    while (written < aContent.size()) {
        const ssize_t count = ::write(aFd, aContent.constData() + written, aContent.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero counts as an error too, or the loop might never end.
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}
