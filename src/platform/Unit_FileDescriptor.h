#pragma once

#include <QByteArray>
#include <QString>

// Owns an open file descriptor and closes it on every path.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int aFd = -1) : mFd(aFd) {}
    ~TFileDescriptor();
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return mFd; }
    bool IsOpen() const { return mFd >= 0; }

private:
    int mFd;
};

// Reads aFd from its current position to the end; false on a read error or when it holds more than aLimit bytes.
bool ReadToEnd(int aFd, qint64 aLimit, QByteArray& aContent);

// Reads the regular file aPath whole; false when it is something else (a directory, a FIFO or a device, none of which
// is waited for), cannot be read, or holds more than aLimit bytes.
bool ReadRegularFile(const QString& aPath, qint64 aLimit, QByteArray& aContent);

// Writes all of aContent to aFd; false on a write error.
bool WriteAll(int aFd, const QByteArray& aContent);
