#pragma once

#include "kvnet.h" // THttpsWithCertCheckResponseStatusEnum: the statuses of the library's replies

#include <QString>
#include <QStringView>

#include <memory>
#include <mutex>

class TLoadedLibrary;
struct TInstallationSettings;

// The status's name as error messages show it ("ProtocolError").
QString HttpsWithCertCheckResponseStatusText(THttpsWithCertCheckResponseStatusEnum aStatus);

struct THttpsWithCertCheckResponse {
    THttpsWithCertCheckResponseStatusEnum ResponseStatus = eHttpsWithCertCheckResponseStatusUnknownError;
    int ResponseCode = 0; // the HTTP status code, 0 when there was none
    QString ResponseBody; // the reply body, or an error text
};

// Reads the companion library's reply object. Never fails: an unreadable reply gives status UnknownError and a body
// that says why. The text is copied once and read in place in that copy, which then becomes the body, so that a
// large reply costs little more than its own size.
THttpsWithCertCheckResponse ParseHttpsResponseJson(QStringView aText);

// The companion library: checked and loaded at its first use, then never changed, so any thread may use it.
// The file is read once, its bytes are checked (trusted signature by an accepted signer) and exactly those bytes are
// loaded; a file that fails the check is never loaded.
class TCompanionLibrary {
public:
    // Reads nothing yet. At its first use the library is told the TLS bundle and the download limit of aSettings (the
    // installation's by default), where it has the calls for them.
    explicit TCompanionLibrary(const QString& aPath);
    TCompanionLibrary(const QString& aPath, const TInstallationSettings& aSettings);
    ~TCompanionLibrary();
    TCompanionLibrary(const TCompanionLibrary&) = delete;
    TCompanionLibrary& operator=(const TCompanionLibrary&) = delete;

    // The library beside the program, checked at the first call of a run.
    static const TCompanionLibrary& Process();

    struct TFunctions {
        decltype(&HttpGetNoAuth) GetNoAuth = nullptr;
        decltype(&HttpGetBasicAuth) GetBasicAuth = nullptr;
        decltype(&HttpGetBearerAuth) GetBearerAuth = nullptr;
        decltype(&HttpPostNoAuth) PostNoAuth = nullptr;
        decltype(&HttpPostBasicAuth) PostBasicAuth = nullptr;
        decltype(&HttpPostBearerAuth) PostBearerAuth = nullptr;
        decltype(&HttpPutNoAuth) PutNoAuth = nullptr;
        decltype(&HttpPutBasicAuth) PutBasicAuth = nullptr;
        decltype(&HttpPutBearerAuth) PutBearerAuth = nullptr;
        decltype(&HttpDeleteNoAuth) DeleteNoAuth = nullptr;
        decltype(&HttpDeleteBasicAuth) DeleteBasicAuth = nullptr;
        decltype(&HttpDeleteBearerAuth) DeleteBearerAuth = nullptr;
        decltype(&HttpDownloadFile) DownloadFile = nullptr;
    };

    // The first of these calls checks and loads the library; calls on other threads meanwhile wait for its answer.
    bool IsTrusted() const { return Loaded().Library != nullptr; }
    // Why the library is not trusted; empty when it is.
    const QString& ErrorText() const { return Loaded().ErrorText; }
    // Only meaningful when IsTrusted().
    const TFunctions& Functions() const { return Loaded().Functions; }

private:
    struct TLoaded {
        std::unique_ptr<TLoadedLibrary> Library;
        TFunctions Functions;
        QString ErrorText;
    };
    const TLoaded& Loaded() const;
    void Load() const;

    const QString mPath;
    const QString mTrustedCaBundle;
    const qint64 mMaxDownloadSize;
    mutable std::once_flag mLoadedOnce;
    mutable TLoaded mLoaded;
};

// Whether the companion library of this run is trusted.
bool CompanionDllIsTrusted(const TCompanionLibrary& aLibrary = TCompanionLibrary::Process());

// HTTPS requests to the cloud through the companion library. Every call blocks until the library returns and never
// fails: failures come back as responses with status UnknownError. aTimeout is in milliseconds.
class THttpsWithCertCheck {
public:
    using TLibrary = TCompanionLibrary;

    static THttpsWithCertCheckResponse GetNoAuth(const QString& aUrl, const QString& aContentType, int aTimeout,
                                                 const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse GetBasicAuth(const QString& aUrl, const QString& aUserName,
                                                    const QString& aPassword, const QString& aContentType, int aTimeout,
                                                    const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse GetBearerAuth(const QString& aUrl, const QString& aToken,
                                                     const QString& aContentType, int aTimeout,
                                                     const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse PostNoAuth(const QString& aUrl, const QString& aBody,
                                                  const QString& aContentType, int aTimeout,
                                                  const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse PostBasicAuth(const QString& aUrl, const QString& aBody,
                                                     const QString& aUserName, const QString& aPassword,
                                                     const QString& aContentType, int aTimeout,
                                                     const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse PostBearerAuth(const QString& aUrl, const QString& aBody, const QString& aToken,
                                                      const QString& aContentType, int aTimeout,
                                                      const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse PutNoAuth(const QString& aUrl, const QString& aBody, const QString& aContentType,
                                                 int aTimeout, const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse PutBasicAuth(const QString& aUrl, const QString& aBody, const QString& aUserName,
                                                    const QString& aPassword, const QString& aContentType, int aTimeout,
                                                    const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse PutBearerAuth(const QString& aUrl, const QString& aBody, const QString& aToken,
                                                     const QString& aContentType, int aTimeout,
                                                     const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse DeleteNoAuth(const QString& aUrl, const QString& aContentType, int aTimeout,
                                                    const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse DeleteBasicAuth(const QString& aUrl, const QString& aUserName,
                                                       const QString& aPassword, const QString& aContentType,
                                                       int aTimeout, const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse DeleteBearerAuth(const QString& aUrl, const QString& aToken,
                                                        const QString& aContentType, int aTimeout,
                                                        const TLibrary& aLibrary = TLibrary::Process());
    static THttpsWithCertCheckResponse DownloadFile(const QString& aUrl, const QString& aDestination, int aTimeout,
                                                    const TLibrary& aLibrary = TLibrary::Process());

    // The reason phrase of an HTTP status code; empty for codes it does not know.
    static QString ResponseCodeText(int aCode);
};
