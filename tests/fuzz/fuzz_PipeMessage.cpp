#include "Unit_LocalPipe.h"
#include "unit_PipeLib2019.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Small enough that the fuzzer reaches it from both sides.
constexpr qint64 cMaxSize = 256;

// Any bytes decode without failing: UTF-16 gives back every whole code unit as it came, valid UTF-8 every character.
void CheckDecoding(const QByteArray& aBytes, bool aUtf8) {
    if (!aUtf8) {
        const QString text = DecodePipeMessage(aBytes, QStringConverter::Utf16LE);
        if (QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) != aBytes.left(aBytes.size() & ~1))
            std::abort();
    } else {
        const QString text = DecodePipeMessage(aBytes, QStringConverter::Utf8);
        if (QByteArrayView(aBytes).isValidUtf8() && text.toUtf8() != aBytes)
            std::abort();
    }
}

} // namespace

// The first byte picks the encoding; the rest is what a client sent before the stream ended, read as the pipe server
// reads it. A message is whole exactly when the frame's length came and as many bytes after it; a length over the
// limit is refused; anything shorter is a cut message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0 || aSize > 0x10000)
        return 0;
    const QByteArray sent(reinterpret_cast<const char*>(aData + 1), static_cast<qsizetype>(aSize - 1));
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    if (::send(ends[0], sent.constData(), sent.size(), MSG_NOSIGNAL) != sent.size())
        std::abort();
    ::close(ends[0]);
    TLocalPipeConnection server(ends[1]);
    QByteArray message;
    const TLocalPipeConnection::TReadResult read = server.Read(message, cMaxSize);

    const qint64 length = sent.size() >= 4 ? qint64(qFromLittleEndian<quint32>(sent.constData())) : -1;
    const bool tooLong = length > cMaxSize;
    const bool whole = length >= 0 && !tooLong && sent.size() >= 4 + length;
    if (read.TooLong != tooLong || read.Complete != whole || (read.Error != 0) == (whole || tooLong))
        std::abort();
    if (whole) {
        if (message != sent.mid(4, length))
            std::abort();
        CheckDecoding(message, aData[0] % 2 != 0);
    }
    return 0;
}
