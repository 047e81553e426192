/*
 * Sends HTTPS requests through a signed companion library that is loaded at run time, and turns
 * its JSON replies into response structs. A request method wraps one library function in a lambda
 * and hands it to CallLibrary, which asks whether the library is trusted, runs the lambda and
 * passes the reply to ParseHttpsResponseJson. The first trust question on a TCompanionLibrary
 * object checks the signature, loads the image, resolves the functions and applies the settings;
 * later calls share that one result. The function table must not be used before the trust check,
 * because its pointers stay null when loading fails. Failed checks, missing replies and unreadable
 * JSON come back as a response with status UnknownError and a text in the body.
 */
#include "Unit_HttpsWithCertCheck.h"

#include "RapidJsonReader.h"
#include "Unit_CodesignChecker.h"
#include "Unit_InstallationSettings.h"
#include "Unit_LibraryLoader.h"
#include "Unit_ProgramFolder.h"

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace {

// Indexed directly by the status value, so the entries must stand in the order of the enum,
// without gaps: value 7 gives "ProtocolError".
const char* const cStatusTexts[] = {"Success",
                                    "NameResolutionFailure",
                                    "ConnectFailure",
                                    "ReceiveFailure",
                                    "SendFailure",
                                    "PipelineFailure",
                                    "RequestCanceled",
                                    "ProtocolError",
                                    "ConnectionClosed",
                                    "TrustFailure",
                                    "SecureChannelFailure",
                                    "ServerProtocolViolation",
                                    "KeepAliveFailure",
                                    "Pending",
                                    "Timeout",
                                    "ProxyNameResolutionFailure",
                                    "UnknownError",
                                    "MessageLengthLimitExceeded",
                                    "CacheEntryNotFound",
                                    "RequestProhibitedByCachePolicy",
                                    "RequestProhibitedByProxy"};
// Upper bound for both the parser's range check and the lookup in cStatusTexts. A status added to
// the end of the enum needs a new text above and a new bound here; raising the bound alone would
// let the lookup run past the array.
constexpr int cLastStatus = eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy;

// Searched from the front by ResponseCodeText, so the order is free, but of two entries with the
// same code the first would win.
const std::pair<int, const char*> cResponseCodeTexts[] = {{100, "Continue"},
                                                          {101, "Switching Protocols"},
                                                          {200, "OK"},
                                                          {201, "Created"},
                                                          {202, "Accepted"},
                                                          {203, "Non-Authoritative Information"},
                                                          {204, "No Content"},
                                                          {205, "Reset Content"},
                                                          {206, "Partial Content"},
                                                          {300, "Multiple Choices"},
                                                          {301, "Moved Permanently"},
                                                          {302, "Moved Temporarily"},
                                                          {303, "See Other"},
                                                          {304, "Not Modified"},
                                                          {305, "Use Proxy"},
                                                          {400, "Bad Request"},
                                                          {401, "Unauthorized"},
                                                          {402, "Payment Required"},
                                                          {403, "Forbidden"},
                                                          {404, "Not Found"},
                                                          {405, "Method Not Allowed"},
                                                          {406, "None Acceptable"},
                                                          {407, "Proxy Authentication Required"},
                                                          {408, "Request Timeout"},
                                                          {409, "Conflict"},
                                                          {410, "Gone"},
                                                          {411, "Length Required"},
                                                          {412, "Unless True"},
                                                          {500, "Internal Server Error"},
                                                          {501, "Not Implemented"},
                                                          {502, "Bad Gateway"},
                                                          {503, "Service Unavailable"},
                                                          {504, "Gateway Timeout"}};

// A reply object that cannot be read; the message ends up in the response body.
struct TResponseReadError {
    // Thrown and caught within ParseHttpsResponseJson. The type does not derive from
    // std::exception, so the handler in CallLibrary would not catch one that got out of there.
    QString Message;
};

// Assigning a fresh object brings back the defaults of the struct: status UnknownError, code 0 and
// an empty body.
void ResetHttpsResponse(THttpsWithCertCheckResponse& aResponse) {
    aResponse = THttpsWithCertCheckResponse();
}

// The reset has to come first, since it clears the body too. The status of a failed response is
// thus the default UnknownError.
void SetFailedResponse(THttpsWithCertCheckResponse& aResponse, const QString& aText) {
    ResetHttpsResponse(aResponse);
    aResponse.ResponseBody = aText;
}

// Used when the library did not pass its check. The detailed reason is not in this response; it
// stays in TCompanionLibrary::ErrorText().
void SetInvalidDllResponse(THttpsWithCertCheckResponse& aResponse) {
    SetFailedResponse(aResponse, QStringLiteral("Invalid dll"));
}

// For a library function that returned a null pointer in place of a reply text.
void SetMarshalErrorResponse(THttpsWithCertCheckResponse& aResponse) {
    SetFailedResponse(aResponse, QStringLiteral("Marshal error"));
}

// A fixed text for a call that threw. CallLibrary appends the details of the exception for callers
// that supplied a context.
void SetConnectionFailedResponse(THttpsWithCertCheckResponse& aResponse) {
    SetFailedResponse(aResponse, QStringLiteral("Check your internet and firewall settings"));
}

// UTF-16 as RapidJSON reads it, except that a lone surrogate written as an escape of four hex digits stays that one code
// unit, as a browser's JSON reader keeps it; RapidJSON's own encoder stops the process on it.
struct TUtf16 : rapidjson::UTF16<char16_t> {
    // Hides the base class's function rather than overriding it, which works because the reader is
    // instantiated with TUtf16 itself. 0xDC00 is written as that single unit, while 0x1F600 goes
    // to the base encoder and becomes the pair 0xD83D 0xDE00.
    template <typename TOutputStream> static void Encode(TOutputStream& aStream, unsigned aCodePoint) {
        if (aCodePoint >= 0xD800 && aCodePoint <= 0xDFFF)
            aStream.Put(static_cast<char16_t>(aCodePoint));
        else
            rapidjson::UTF16<char16_t>::Encode(aStream, aCodePoint);
    }
};

// One member of the reply object as the reader met it: its kind and, for a number or a string, its text in the
// buffer read in place.
struct TReplyMember {
    // Missing means the key never came, Null that it came with a null; the readers below treat
    // both as absent. Other stands for booleans, objects and arrays, which none of the three
    // members accepts.
    enum class TKind { Missing, Null, Number, String, Other };
    TKind Kind = TKind::Missing;
    // Points into the parse buffer, so it holds only until that buffer is changed or freed. Length
    // marks the end; do not look for a terminating zero, because a number in the buffer is
    // followed directly by the rest of the JSON.
    const char16_t* Text = nullptr;
    qsizetype Length = 0;
};

// Collects the three members of the reply object; of members with the same name the first counts.
class TReplyReader : public rapidjson::BaseReaderHandler<TUtf16, TReplyReader> {
public:
    // The values index both mMembers and the name list in Key(), so the two must keep the same
    // order. cMemberCount also serves as the mark for "no member of interest".
    enum TMember { cStatus, cCode, cBody, cMemberCount };

    // True only when the outermost value is an object; a reply such as [] or 5 is valid JSON but
    // leaves this false.
    bool IsObject() const { return mIsObject; }
    const TReplyMember& Member(TMember aMember) const { return mMembers[aMember]; }

    // The base class sends the events without a handler of their own here, such as booleans, to
    // this one. Returning true tells the reader to go on; false would end the parse with an error.
    bool Default() { return Value(TReplyMember::TKind::Other); }
    bool Null() { return Value(TReplyMember::TKind::Null); }
    // Called for numbers because the parse flags ask for their text. The conversion is thus left
    // to JsonIntOrDefault, which can tell 200 from 200.0.
    bool RawNumber(const Ch* aText, rapidjson::SizeType aLength, bool) {
        return Value(TReplyMember::TKind::Number, aText, aLength);
    }
    bool String(const Ch* aText, rapidjson::SizeType aLength, bool) {
        return Value(TReplyMember::TKind::String, aText, aLength);
    }
    // Remembers which member the next value belongs to. Names must match exactly, case included,
    // and only at depth 1: in {"extra":{"ResponseCode":5}} the inner key comes at depth 2 and is
    // ignored.
    bool Key(const Ch* aText, rapidjson::SizeType aLength, bool) {
        static const QStringView cNames[cMemberCount] = {u"ResponseStatus", u"ResponseCode", u"ResponseBody"};
        mCurrent = cMemberCount;
        if (mDepth == 1)
            for (int member = 0; member < cMemberCount; ++member)
                if (cNames[member] == QStringView(aText, aLength))
                    mCurrent = member;
        return true;
    }
    // A nested object is reported as a value before the depth grows, because Value() records at
    // depth 1 only. With the order turned round, {"ResponseBody":{}} would look like a missing
    // body instead of one of the wrong kind.
    bool StartObject() {
        if (mDepth == 0)
            mIsObject = true;
        else
            Value(TReplyMember::TKind::Other);
        ++mDepth;
        return true;
    }
    // Back at depth 1, the keys that follow count as members of the reply again.
    bool EndObject(rapidjson::SizeType) {
        --mDepth;
        return true;
    }
    // Arrays count towards the depth like objects, so the keys in [{"ResponseCode":1}] come at
    // depth 2 and are not taken for members of a reply.
    bool StartArray() {
        Value(TReplyMember::TKind::Other);
        ++mDepth;
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        --mDepth;
        return true;
    }

private:
    // Common end of the value events. It stores the value if a wanted key is pending and still
    // Missing, then forgets the key. An explicit null also occupies the member:
    // {"ResponseCode":null,"ResponseCode":200} keeps the null and so gives the default.
    bool Value(TReplyMember::TKind aKind, const Ch* aText = nullptr, rapidjson::SizeType aLength = 0) {
        if (mDepth == 1 && mCurrent < cMemberCount && mMembers[mCurrent].Kind == TReplyMember::TKind::Missing)
            mMembers[mCurrent] = {aKind, aText, static_cast<qsizetype>(aLength)};
        mCurrent = cMemberCount;
        return true;
    }

    bool mIsObject = false;
    // Number of objects and arrays now open: 0 outside the outermost value, 1 directly inside it.
    int mDepth = 0;
    int mCurrent = cMemberCount;
    TReplyMember mMembers[cMemberCount];
};

// A missing or null member gives the default.
int JsonIntOrDefault(const TReplyMember& aMember, const QString& aName, int aDefault) {
    // The default covers absence only. A member that is there but unusable is an error, so that a
    // damaged reply is not taken for one that left the member out.
    if (aMember.Kind == TReplyMember::TKind::Missing || aMember.Kind == TReplyMember::TKind::Null)
        return aDefault;
    bool isInteger = false;
    // toInt clears isInteger for fractions, exponents and values beyond int: 404 passes, while
    // 404.0, 4e2 and 3000000000 throw below. A quoted "404" has kind String, skips the conversion
    // and throws as well.
    const int number =
        aMember.Kind == TReplyMember::TKind::Number ? QStringView(aMember.Text, aMember.Length).toInt(&isInteger) : 0;
    if (!isInteger)
        throw TResponseReadError{aName + QStringLiteral(" is not a whole number")};
    return number;
}

// Only checks the member; its text stays where the reader left it.
bool JsonStringPresent(const TReplyMember& aMember, const QString& aName) {
    // False tells the caller to leave the body empty. An empty string counts as present, with
    // Length 0.
    if (aMember.Kind == TReplyMember::TKind::Missing || aMember.Kind == TReplyMember::TKind::Null)
        return false;
    if (aMember.Kind != TReplyMember::TKind::String)
        throw TResponseReadError{aName + QStringLiteral(" is not a string")};
    return true;
}

// A null-terminated copy of a text for the library, alive until the end of the call's full expression.
// QString::utf16() is no use here: on a constant string it rewrites the string object, which other threads may be
// reading at the same time.
struct TLibraryText {
    std::u16string Copy;
    // Lets a TLibraryText stand directly in an argument list. The pointer belongs to Copy, so it
    // must not be stored beyond the statement that made the temporary.
    operator const char16_t*() const { return Copy.c_str(); }
};

// Makes a new copy at each use. The library finds the end by the terminating zero, so a zero
// inside the text would cut it short there.
TLibraryText Text(const QString& aText) {
    return {aText.toStdU16String()};
}

// The pointer type comes from the variable passed in, and nothing ties it to the name: a name
// paired with the wrong variable still compiles and would be called with the wrong signature. A
// missing symbol leaves the variable null and gives false.
template <typename TFunction> bool Resolve(const TLoadedLibrary& aLibrary, const char* aName, TFunction& aFunction) {
    aFunction = reinterpret_cast<TFunction>(aLibrary.Symbol(aName));
    return aFunction != nullptr;
}

// Runs one library call; aFailureContext, when given, is added to the text of a failure after its message.
template <typename TCall>
THttpsWithCertCheckResponse CallLibrary(const TCompanionLibrary& aLibrary, TCall aCall,
                                        const std::optional<QString>& aFailureContext = std::nullopt) {
    THttpsWithCertCheckResponse response;
    // Must precede any use of Functions(). On the first use of a library object this is also where
    // the file is read, checked and loaded, so that request takes longer.
    if (!CompanionDllIsTrusted(aLibrary)) {
        SetInvalidDllResponse(response);
        return response;
    }
    try {
        // The text copies made in the lambda live until the library function has returned. The
        // reply is not freed here, and the response keeps no pointer into it, since the parser
        // works on its own copy.
        const char16_t* reply = aCall(aLibrary.Functions());
        // A null pointer and an empty text differ: null gives "Marshal error", an empty text gives
        // a default response with an empty body.
        if (reply == nullptr)
            SetMarshalErrorResponse(response);
        else
            response = ParseHttpsResponseJson(QStringView(reply));
    } catch (const std::exception& aFailure) {
        // Sets the body afresh, so the details can only be appended after it. With a context the
        // text reads "Check your internet and firewall settings. " plus the exception's message
        // plus the context, which brings its own " - " in front.
        SetConnectionFailedResponse(response);
        if (aFailureContext)
            response.ResponseBody += QStringLiteral(". ") + QString::fromLocal8Bit(aFailure.what()) + *aFailureContext;
    }
    return response;
}

} // namespace

QString HttpsWithCertCheckResponseStatusText(THttpsWithCertCheckResponseStatusEnum aStatus) {
    // The range is checked because an enum variable can hold a value without an entry in the
    // table; such a value gives an empty text.
    return aStatus >= 0 && aStatus <= cLastStatus ? QString::fromLatin1(cStatusTexts[aStatus]) : QString();
}

// {"ResponseStatus":7,"ResponseCode":404,"ResponseBody":"no"} gives status 7, code 404 and body
// "no". Text that is not JSON gives "Invalid response: " and the whole text; valid JSON with
// unsuitable members gives "Error reading response: " and the reason.
THttpsWithCertCheckResponse ParseHttpsResponseJson(QStringView aText) {
    THttpsWithCertCheckResponse response;
    // No text is not reported as a parse error; the caller gets the defaults, UnknownError with an
    // empty body.
    if (aText.isEmpty())
        return response;
    // The one copy of the reply: strings are decoded in place in it, and the body then becomes its start.
    QString buffer = aText.toString();
    // The reader writes decoded characters through this pointer, over the JSON they came from.
    // buffer must not be resized or reassigned while begin or a member's Text is still needed.
    char16_t* const begin = reinterpret_cast<char16_t*>(buffer.data());
    rapidjson::GenericInsituStringStream<TUtf16> stream(begin);
    TReplyReader reader;
    // In-place reading hands out pointers into the buffer instead of copies. The iterative mode
    // keeps its nesting on the heap, so a deeply nested reply cannot exhaust the call stack.
    // Numbers as strings makes the reader call RawNumber.
    constexpr unsigned cFlags =
        rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    // A zero code unit ends the reader's input; one before the end leaves trailing text.
    if (rapidjson::GenericReader<TUtf16, TUtf16>().Parse<cFlags>(stream, reader).IsError() ||
        static_cast<qsizetype>(stream.Tell()) != aText.size()) {
        // Quotes aText and not the buffer, which the reader may have partly overwritten by now.
        response.ResponseBody = QStringLiteral("Invalid response: ") + aText.toString();
        return response;
    }
    try {
        if (!reader.IsObject())
            throw TResponseReadError{QStringLiteral("the reply is not a JSON object")};
        // Passing the response's own status as the default leaves UnknownError in place when the
        // member is absent.
        const int status = JsonIntOrDefault(reader.Member(TReplyReader::cStatus), QStringLiteral("ResponseStatus"),
                                            response.ResponseStatus);
        // Checked before the cast, so that a status from a reply has an entry in cStatusTexts.
        if (status < 0 || status > cLastStatus)
            throw TResponseReadError{
                QStringLiteral("responseStatus out of THttpsWithCertCheckResponseStatusEnum range (%1)").arg(status)};
        response.ResponseStatus = static_cast<THttpsWithCertCheckResponseStatusEnum>(status);
        // Any int is accepted, also one without a text in cResponseCodeTexts.
        response.ResponseCode = JsonIntOrDefault(reader.Member(TReplyReader::cCode), QStringLiteral("ResponseCode"), 0);
        const TReplyMember& body = reader.Member(TReplyReader::cBody);
        if (JsonStringPresent(body, QStringLiteral("ResponseBody"))) {
            // Status and code must be read by now, as this may overwrite their digits. In
            // {"ResponseBody":"abc"} the text starts at unit 17 and moves to 0, after which the
            // buffer is cut to 3 units. A body longer than 17 units would overlap its own target
            // there, hence memmove and not memcpy.
            std::memmove(begin, body.Text, static_cast<std::size_t>(body.Length) * sizeof(char16_t));
            buffer.truncate(body.Length);
            response.ResponseBody = std::move(buffer);
        }
    } catch (const TResponseReadError& aError) {
        // The status may already have been set when a later member fails, so it is put back. With
        // status 0, code 200 and the number 5 as body, the result is UnknownError, code 200 and
        // "ResponseBody is not a string" after the prefix.
        response.ResponseStatus = eHttpsWithCertCheckResponseStatusUnknownError;
        response.ResponseBody = QStringLiteral("Error reading response: ") + aError.Message;
    }
    return response;
}

// The installation's settings are taken now, at construction; a change to them later does not
// reach this object.
TCompanionLibrary::TCompanionLibrary(const QString& aPath) : TCompanionLibrary(aPath, InstallationSettings()) {}

// Copies the two values it needs, so aSettings may go away before the library is loaded.
TCompanionLibrary::TCompanionLibrary(const QString& aPath, const TInstallationSettings& aSettings)
    : mPath(aPath), mTrustedCaBundle(aSettings.TrustedCaBundle), mMaxDownloadSize(aSettings.MaxDownloadSize) {}

// Defined here because the header only declares TLoadedLibrary, and the unique_ptr needs the
// complete type to delete it.
TCompanionLibrary::~TCompanionLibrary() = default;

// Load() returns normally on a failed check too, so a refusal is as final as a success: replacing
// the file does not help until a new object is made.
const TCompanionLibrary::TLoaded& TCompanionLibrary::Loaded() const {
    // Whichever thread comes first checks; the others wait for its answer, which then never changes.
    std::call_once(mLoadedOnce, [this] { Load(); });
    return mLoaded;
}

// Runs once, under mLoadedOnce. A non-null mLoaded.Library is what IsTrusted() reports, so each
// early return leaves it null.
void TCompanionLibrary::Load() const {
    QByteArray image;
    if (!ReadCodesignedFile(mPath, image)) {
        mLoaded.ErrorText = mPath + QStringLiteral(" is not signed by an accepted signer");
        return;
    }
    // Takes the checked bytes and not mPath: opening the path again could bring in a file other
    // than the one that was checked.
    std::unique_ptr<TLoadedLibrary> library = TLoadedLibrary::LoadFromImage(image, mLoaded.ErrorText);
    if (!library)
        return;
    // Collected in a local table so that a library lacking a function leaves no pointers behind in
    // mLoaded once it is released.
    TFunctions functions;
    decltype(&KvnetSetTrustedCaBundle) setTrustedCaBundle = nullptr;
    decltype(&KvnetSetMaxDownloadSize) setMaxDownloadSize = nullptr;
    // Stops at the first function that is missing; the error text names the file but not the
    // function. A new entry in TFunctions needs its line here, or its pointer stays null in a
    // library that counts as trusted.
    const bool complete = Resolve(*library, "HttpGetNoAuth", functions.GetNoAuth) &&
                          Resolve(*library, "HttpGetBasicAuth", functions.GetBasicAuth) &&
                          Resolve(*library, "HttpGetBearerAuth", functions.GetBearerAuth) &&
                          Resolve(*library, "HttpPostNoAuth", functions.PostNoAuth) &&
                          Resolve(*library, "HttpPostBasicAuth", functions.PostBasicAuth) &&
                          Resolve(*library, "HttpPostBearerAuth", functions.PostBearerAuth) &&
                          Resolve(*library, "HttpPutNoAuth", functions.PutNoAuth) &&
                          Resolve(*library, "HttpPutBasicAuth", functions.PutBasicAuth) &&
                          Resolve(*library, "HttpPutBearerAuth", functions.PutBearerAuth) &&
                          Resolve(*library, "HttpDeleteNoAuth", functions.DeleteNoAuth) &&
                          Resolve(*library, "HttpDeleteBasicAuth", functions.DeleteBasicAuth) &&
                          Resolve(*library, "HttpDeleteBearerAuth", functions.DeleteBearerAuth) &&
                          Resolve(*library, "HttpDownloadFile", functions.DownloadFile);
    if (!complete) {
        mLoaded.ErrorText = mPath + QStringLiteral(" lacks a function of the companion library");
        return;
    }
    // Extra calls of our own library: one without them still verifies peers, against its own trust store, and
    // keeps its own download limit.
    if (Resolve(*library, "KvnetSetTrustedCaBundle", setTrustedCaBundle))
        setTrustedCaBundle(Text(mTrustedCaBundle));
    // Both settings are applied while other threads still wait in Loaded(), so no request through
    // this object starts before them.
    if (Resolve(*library, "KvnetSetMaxDownloadSize", setMaxDownloadSize))
        setMaxDownloadSize(mMaxDownloadSize);
    // From here on the library counts as trusted. The function pointers hold for as long as
    // Library does, so the two are kept side by side in mLoaded; moving the unique_ptr does not
    // move the loaded library.
    mLoaded.Functions = functions;
    mLoaded.Library = std::move(library);
}

// Builds the object at the first call, which fixes the path and the settings. The file itself is
// not touched until someone asks for trust, error text or functions.
const TCompanionLibrary& TCompanionLibrary::Process() {
    // Like a library the program was linked with, it stays loaded until the process ends.
    static const TCompanionLibrary* const sLibrary =
        new TCompanionLibrary(ProgramFolder() + QStringLiteral("/libkvnet.so"));
    return *sLibrary;
}

// May block: the first question to a library object loads it, or waits for the thread that does.
bool CompanionDllIsTrusted(const TCompanionLibrary& aLibrary) {
    return aLibrary.IsTrusted();
}

using TFunctions = TCompanionLibrary::TFunctions;

// Pattern for the request methods below. The lambda may capture by reference because CallLibrary
// runs it before returning, and the text copies are made inside it, so none are made for an
// untrusted library.
THttpsWithCertCheckResponse THttpsWithCertCheck::GetNoAuth(const QString& aUrl, const QString& aContentType,
                                                           int aTimeout, const TLibrary& aLibrary) {
    return CallLibrary(aLibrary,
                       [&](const TFunctions& aF) { return aF.GetNoAuth(Text(aUrl), Text(aContentType), aTimeout); });
}

// The one request that passes a failure context, so only its error text names the URL, user name
// and content type along with the exception's message. The context is built before the call, on
// success as well.
THttpsWithCertCheckResponse THttpsWithCertCheck::GetBasicAuth(const QString& aUrl, const QString& aUserName,
                                                              const QString& aPassword, const QString& aContentType,
                                                              int aTimeout, const TLibrary& aLibrary) {
    // The password never goes into the text.
    const QString context =
        QStringLiteral(" - url=") + aUrl + QStringLiteral(" un=") + aUserName + QStringLiteral(" ct=") + aContentType;
    return CallLibrary(
        aLibrary,
        [&](const TFunctions& aF) {
            return aF.GetBasicAuth(Text(aUrl), Text(aUserName), Text(aPassword), Text(aContentType), aTimeout);
        },
        context);
}

// No context is passed, so a failure shows just the general connection text, and the token cannot
// get into it.
THttpsWithCertCheckResponse THttpsWithCertCheck::GetBearerAuth(const QString& aUrl, const QString& aToken,
                                                               const QString& aContentType, int aTimeout,
                                                               const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.GetBearerAuth(Text(aUrl), Text(aToken), Text(aContentType), aTimeout);
    });
}

// The body comes second, straight after the URL, in the post and put functions alike.
THttpsWithCertCheckResponse THttpsWithCertCheck::PostNoAuth(const QString& aUrl, const QString& aBody,
                                                            const QString& aContentType, int aTimeout,
                                                            const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.PostNoAuth(Text(aUrl), Text(aBody), Text(aContentType), aTimeout);
    });
}

// The library takes five texts of the same type in a row: URL, body, user name, password, content
// type. The compiler does not notice two of them swapped.
THttpsWithCertCheckResponse THttpsWithCertCheck::PostBasicAuth(const QString& aUrl, const QString& aBody,
                                                               const QString& aUserName, const QString& aPassword,
                                                               const QString& aContentType, int aTimeout,
                                                               const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.PostBasicAuth(Text(aUrl), Text(aBody), Text(aUserName), Text(aPassword), Text(aContentType),
                                aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PostBearerAuth(const QString& aUrl, const QString& aBody,
                                                                const QString& aToken, const QString& aContentType,
                                                                int aTimeout, const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.PostBearerAuth(Text(aUrl), Text(aBody), Text(aToken), Text(aContentType), aTimeout);
    });
}

// An empty aBody is still passed as a pointer to an empty text, not as null.
THttpsWithCertCheckResponse THttpsWithCertCheck::PutNoAuth(const QString& aUrl, const QString& aBody,
                                                           const QString& aContentType, int aTimeout,
                                                           const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.PutNoAuth(Text(aUrl), Text(aBody), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PutBasicAuth(const QString& aUrl, const QString& aBody,
                                                              const QString& aUserName, const QString& aPassword,
                                                              const QString& aContentType, int aTimeout,
                                                              const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.PutBasicAuth(Text(aUrl), Text(aBody), Text(aUserName), Text(aPassword), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PutBearerAuth(const QString& aUrl, const QString& aBody,
                                                               const QString& aToken, const QString& aContentType,
                                                               int aTimeout, const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.PutBearerAuth(Text(aUrl), Text(aBody), Text(aToken), Text(aContentType), aTimeout);
    });
}

// Takes no body: like the get calls, the delete calls pass the URL, any credentials, the content
// type and the timeout.
THttpsWithCertCheckResponse THttpsWithCertCheck::DeleteNoAuth(const QString& aUrl, const QString& aContentType,
                                                              int aTimeout, const TLibrary& aLibrary) {
    return CallLibrary(aLibrary,
                       [&](const TFunctions& aF) { return aF.DeleteNoAuth(Text(aUrl), Text(aContentType), aTimeout); });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::DeleteBasicAuth(const QString& aUrl, const QString& aUserName,
                                                                 const QString& aPassword, const QString& aContentType,
                                                                 int aTimeout, const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.DeleteBasicAuth(Text(aUrl), Text(aUserName), Text(aPassword), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::DeleteBearerAuth(const QString& aUrl, const QString& aToken,
                                                                  const QString& aContentType, int aTimeout,
                                                                  const TLibrary& aLibrary) {
    return CallLibrary(aLibrary, [&](const TFunctions& aF) {
        return aF.DeleteBearerAuth(Text(aUrl), Text(aToken), Text(aContentType), aTimeout);
    });
}

// Takes a destination where the other calls take a content type. The reply is read like any other,
// so success or failure shows in the returned response; the download limit was handed over in
// Load(), if the library has the call for it.
THttpsWithCertCheckResponse THttpsWithCertCheck::DownloadFile(const QString& aUrl, const QString& aDestination,
                                                              int aTimeout, const TLibrary& aLibrary) {
    return CallLibrary(aLibrary,
                       [&](const TFunctions& aF) { return aF.DownloadFile(Text(aUrl), Text(aDestination), aTimeout); });
}

// Needs no library and does not cause one to load. 404 gives "Not Found"; 307 is not in the table
// and gives an empty text.
QString THttpsWithCertCheck::ResponseCodeText(int aCode) {
    for (const auto& [code, text] : cResponseCodeTexts)
        if (code == aCode)
            return QString::fromLatin1(text);
    return QString();
}
