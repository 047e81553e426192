#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;
class TFileDescriptor;

// The window by which a second start of the tool finds the first one: a local datagram socket named after the window
// class, in a directory only this user can enter. The second start posts a message number to it and ends.
class TInstanceWindow : public QObject {
public:
    enum TInstanceClaimEnum {
        eInstanceClaimFirst,  // this process now owns the socket
        eInstanceClaimSecond, // another instance owns it; the message was posted (or its queue is full)
        eInstanceClaimFailed  // neither could be decided; see ErrorText
    };
    using TMessageEvent = std::function<void(QObject* aSender, quint32 aMessage)>;

    TInstanceWindow(const QString& aDirectory, const QString& aClassName);
    ~TInstanceWindow() override;

    // $XDG_RUNTIME_DIR, or a per-user directory under /tmp when it is unset.
    static QString DefaultDirectory();

    // Looks for the first instance and posts aMessage to it; when there is none, this process becomes the first.
    // Needs no application object, so it can run before one exists.
    TInstanceClaimEnum Claim(quint32 aMessage);
    QString ErrorText() const { return mErrorText; }

    // Another program's window of that class: whether one is there, and posting it a message; neither ever claims
    // the name. Post is false when no window took the message.
    static bool Exists(const QString& aDirectory, const QString& aClassName);
    static bool Post(const QString& aDirectory, const QString& aClassName, quint32 aMessage);

    // Delivers received message numbers to the message event on this thread; needs the application object.
    void StartReceiving();
    void SetOnMessage(TMessageEvent aEvent) { mMessageEvent = std::move(aEvent); }

private:
    void ReadMessages();

    QByteArray mDirectory;
    QByteArray mSocketPath;
    QByteArray mLockPath;
    QString mErrorText;
    std::unique_ptr<TFileDescriptor> mSocket; // set while this process is the first instance
    dev_t mSocketDevice = 0;
    ino_t mSocketInode = 0;
    std::unique_ptr<QSocketNotifier> mNotifier;
    TMessageEvent mMessageEvent;
};
