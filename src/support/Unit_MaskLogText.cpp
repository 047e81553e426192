#include "Unit_MaskLogText.h"

#include "Unit_JsonModel.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace {

// A secret's position in the text [mStart, mEnd) and what the logged copy shows instead.
struct TMaskSpan {
    qsizetype mStart;
    qsizetype mEnd;
    QString mReplacement;
};

// JSON carried in a text value is masked too, to this depth of texts in texts.
constexpr int cMaxNestedDepth = 8;

// Members, elements and fields whose value is a secret, named without regard to case.
const QStringList cSecretNames = {"SecurityToken", "SessionCookie", "Password",      "AccessToken",   "RefreshToken",
                                  "ClientSecret",  "access_token",  "refresh_token", "client_secret", "id_token"};

bool IsSecretName(QStringView aName) {
    return cSecretNames.contains(aName, Qt::CaseInsensitive);
}

bool IsName(QStringView aName, QStringView aExpected) {
    return aName.compare(aExpected, Qt::CaseInsensitive) == 0;
}

void CollectSecrets(const QString& aText, int aDepth, std::vector<TMaskSpan>& aSpans);

enum class TMaskMode {
    Keep,
    All,            // every value inside is a secret
    AllButResource, // the settings of an info request: every member but "Resource"
};

bool IsBlank(QChar aChar) {
    return aChar == u' ' || aChar == u'\t' || aChar == u'\n' || aChar == u'\r';
}

// Scans the JSON text form of one value without building it, so that only the secrets' positions change.
class TJsonMaskScanner {
public:
    // aDepth: how many texts hold aText.
    TJsonMaskScanner(const QString& aText, int aDepth, std::vector<TMaskSpan>& aSpans)
        : mText(aText), mDepth(aDepth), mSpans(aSpans) {}

    // Scans the value that starts at aStart. Returns true with aEnd after the value, or false with aEnd where it
    // stopped being JSON; the secrets found before that point are recorded either way.
    bool Scan(qsizetype aStart, qsizetype& aEnd);

private:
    struct TFrame {
        bool mObject;
        TMaskMode mMode;
    };

    qsizetype SkipBlanks(qsizetype aPos) const;
    qsizetype StringEnd(qsizetype aPos) const;
    qsizetype ScalarEnd(qsizetype aPos) const;
    bool ReadMemberName(qsizetype& aPos, QString& aName) const;
    static TMaskMode MemberMode(TMaskMode aObjectMode, const QString& aName);
    void CollectTextSecrets(qsizetype aStart, qsizetype aEnd);

    const QString& mText;
    int mDepth;
    std::vector<TMaskSpan>& mSpans;
};

qsizetype TJsonMaskScanner::SkipBlanks(qsizetype aPos) const {
    while (aPos < mText.size() && IsBlank(mText[aPos]))
        ++aPos;
    return aPos;
}

// aPos is at the opening quote; the position after the closing one, or -1 when the string does not end.
qsizetype TJsonMaskScanner::StringEnd(qsizetype aPos) const {
    for (qsizetype i = aPos + 1; i < mText.size(); ++i) {
        if (mText[i] == u'\\')
            ++i;
        else if (mText[i] == u'"')
            return i + 1;
    }
    return -1;
}

// The end of a number or literal at aPos, or -1 when none starts there.
qsizetype TJsonMaskScanner::ScalarEnd(qsizetype aPos) const {
    const QStringView rest = QStringView(mText).mid(aPos);
    for (const QStringView literal : {QStringView(u"true"), QStringView(u"false"), QStringView(u"null")}) {
        if (rest.startsWith(literal))
            return aPos + literal.size();
    }
    if (!(rest.front() == u'-' || rest.front().isDigit()))
        return -1;
    qsizetype end = aPos + 1;
    while (end < mText.size() && QStringView(u"0123456789+-.eE").contains(mText[end]))
        ++end;
    return end;
}

bool TJsonMaskScanner::ReadMemberName(qsizetype& aPos, QString& aName) const {
    aPos = SkipBlanks(aPos);
    if (aPos >= mText.size() || mText[aPos] != u'"')
        return false;
    const qsizetype end = StringEnd(aPos);
    if (end < 0)
        return false;
    const QString quoted = mText.mid(aPos, end - aPos);
    if (quoted.contains(u'\\')) {
        TJsonValue name;
        if (!JsonParse(quoted, name))
            return false;
        aName = name.Text();
    } else {
        aName = quoted.mid(1, quoted.size() - 2);
    }
    aPos = SkipBlanks(end);
    if (aPos >= mText.size() || mText[aPos] != u':')
        return false;
    ++aPos;
    return true;
}

TMaskMode TJsonMaskScanner::MemberMode(TMaskMode aObjectMode, const QString& aName) {
    if (aObjectMode == TMaskMode::All)
        return TMaskMode::All;
    if (aObjectMode == TMaskMode::AllButResource)
        return IsName(aName, u"Resource") ? TMaskMode::Keep : TMaskMode::All;
    if (IsSecretName(aName) || IsName(aName, u"CSDParams") || IsName(aName, u"DatasourceSettings"))
        return TMaskMode::All;
    if (IsName(aName, u"Request"))
        return TMaskMode::AllButResource;
    return TMaskMode::Keep;
}

// The length of the character or escape at aRaw[aPos] of a JSON text between its quotes; 0 for an escape that JSON
// does not know. aUnit receives the decoded unit.
qsizetype DecodeAt(QStringView aRaw, qsizetype aPos, QChar& aUnit) {
    if (aRaw[aPos] != u'\\') {
        aUnit = aRaw[aPos];
        return 1;
    }
    static const QStringView cCodes = u"\"\\/bfnrt";
    static const QStringView cCharacters = u"\"\\/\b\f\n\r\t";
    const qsizetype known = aPos + 1 < aRaw.size() ? cCodes.indexOf(aRaw[aPos + 1]) : -1;
    if (known >= 0) {
        aUnit = cCharacters[known];
        return 2;
    }
    bool ok = aPos + 6 <= aRaw.size() && aRaw[aPos + 1] == u'u';
    const ushort unit = ok ? aRaw.mid(aPos + 2, 4).toUShort(&ok, 16) : 0;
    aUnit = QChar(unit);
    return ok ? 6 : 0;
}

// The JSON text between the quotes, decoded; false when it holds an escape that JSON does not know.
bool DecodeJsonText(QStringView aRaw, QString& aDecoded) {
    aDecoded.reserve(aRaw.size());
    QChar unit;
    for (qsizetype pos = 0, length; pos < aRaw.size(); pos += length) {
        if ((length = DecodeAt(aRaw, pos, unit)) == 0)
            return false;
        aDecoded += unit;
    }
    return true;
}

// Moves the spans of the decoded text to the raw one, which starts at aOffset of the scanned text.
void MoveToRawText(QStringView aRaw, qsizetype aOffset, std::vector<TMaskSpan>& aSpans) {
    std::vector<qsizetype*> positions;
    for (TMaskSpan& span : aSpans) {
        positions.push_back(&span.mStart);
        positions.push_back(&span.mEnd);
    }
    std::sort(positions.begin(), positions.end(),
              [](const qsizetype* aLeft, const qsizetype* aRight) { return *aLeft < *aRight; });
    qsizetype decoded = 0;
    qsizetype raw = 0;
    QChar unit;
    for (qsizetype* position : positions) {
        for (; decoded < *position; ++decoded)
            raw += DecodeAt(aRaw, raw, unit);
        *position = aOffset + raw;
    }
}

// The replacement as it stands inside a JSON text.
QString EscapedForJsonText(const QString& aText) {
    QString escaped = aText;
    return escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
}

// The text value at [aStart, aEnd), quotes included, may carry JSON of its own: its quotes are then escaped.
void TJsonMaskScanner::CollectTextSecrets(qsizetype aStart, qsizetype aEnd) {
    const QStringView raw = QStringView(mText).mid(aStart + 1, aEnd - aStart - 2);
    if (mDepth >= cMaxNestedDepth || !raw.contains(u'\\'))
        return; // without escapes the text was searched as it stands
    QString decoded;
    if (!DecodeJsonText(raw, decoded))
        return;
    std::vector<TMaskSpan> inner;
    CollectSecrets(decoded, mDepth + 1, inner);
    MoveToRawText(raw, aStart + 1, inner);
    for (TMaskSpan& span : inner) {
        span.mReplacement = EscapedForJsonText(span.mReplacement);
        mSpans.push_back(std::move(span));
    }
}

// Iterative, so that deeply nested input cannot exhaust the stack.
bool TJsonMaskScanner::Scan(qsizetype aStart, qsizetype& aEnd) {
    std::vector<TFrame> frames;
    TMaskMode mode = TMaskMode::Keep;
    qsizetype pos = aStart;
    const auto fail = [&aEnd](qsizetype aPos) {
        aEnd = aPos;
        return false;
    };
    for (;;) {
        pos = SkipBlanks(pos);
        if (pos >= mText.size())
            return fail(pos);
        const QChar first = mText[pos];
        bool valueDone = true;
        if (first == u'{' || first == u'[') {
            const bool object = first == u'{';
            // Only an object holds settings by name; an array under "Request" is an ordinary value.
            frames.push_back({object, !object && mode == TMaskMode::AllButResource ? TMaskMode::Keep : mode});
            pos = SkipBlanks(pos + 1);
            if (pos < mText.size() && mText[pos] == (object ? u'}' : u']')) {
                frames.pop_back();
                ++pos;
            } else {
                valueDone = false;
            }
        } else {
            const qsizetype end = first == u'"' ? StringEnd(pos) : ScalarEnd(pos);
            if (end < 0)
                return fail(first == u'"' ? mText.size() : pos);
            // An empty text or null hides nothing and is left as it is.
            const QStringView value = QStringView(mText).mid(pos, end - pos);
            if (mode == TMaskMode::All && value != u"\"\"" && value != u"null")
                mSpans.push_back({pos, end, u'"' + LogMaskText + u'"'});
            else if (first == u'"')
                CollectTextSecrets(pos, end);
            pos = end;
        }
        // After a complete value: close the containers that end here, then step to the next member or element.
        while (valueDone) {
            if (frames.empty()) {
                aEnd = pos;
                return true;
            }
            pos = SkipBlanks(pos);
            if (pos >= mText.size())
                return fail(pos);
            if (mText[pos] == u',') {
                ++pos;
                break;
            }
            if (mText[pos] != (frames.back().mObject ? u'}' : u']'))
                return fail(pos);
            frames.pop_back();
            ++pos;
        }
        const TFrame& frame = frames.back();
        if (frame.mObject) {
            QString name;
            if (!ReadMemberName(pos, name))
                return fail(pos);
            mode = MemberMode(frame.mMode, name);
        } else {
            mode = frame.mMode == TMaskMode::All ? TMaskMode::All : TMaskMode::Keep;
        }
    }
}

// Overlapping secrets, as a password in a connection string that is a masked value itself, are masked as one.
QString ApplySpans(const QString& aText, std::vector<TMaskSpan>& aSpans) {
    if (aSpans.empty())
        return aText;
    std::stable_sort(aSpans.begin(), aSpans.end(),
                     [](const TMaskSpan& aLeft, const TMaskSpan& aRight) { return aLeft.mStart < aRight.mStart; });
    QString result;
    result.reserve(aText.size());
    qsizetype copied = 0;
    for (auto span = aSpans.begin(); span != aSpans.end();) {
        qsizetype end = span->mEnd;
        auto next = span + 1;
        for (; next != aSpans.end() && next->mStart < end; ++next)
            end = std::max(end, next->mEnd);
        result += QStringView(aText).mid(copied, span->mStart - copied);
        result += span->mReplacement;
        copied = end;
        span = next;
    }
    result += QStringView(aText).mid(copied);
    return result;
}

void CollectJsonSecrets(const QString& aText, int aDepth, std::vector<TMaskSpan>& aSpans) {
    TJsonMaskScanner scanner(aText, aDepth, aSpans);
    qsizetype pos = 0;
    while (pos < aText.size()) {
        if (aText[pos] != u'{' && aText[pos] != u'[') {
            ++pos;
            continue;
        }
        qsizetype end = pos;
        scanner.Scan(pos, end);
        // A failed value resumes where it stopped: what lay before was scanned already.
        pos = std::max(end, pos + 1);
    }
}

// A quote that a backslash does not escape (an odd run of backslashes escapes it).
bool IsUnescapedQuote(const QString& aText, qsizetype aPos) {
    if (aText[aPos] != u'"')
        return false;
    qsizetype backslashes = 0;
    while (aPos - backslashes > 0 && aText[aPos - backslashes - 1] == u'\\')
        ++backslashes;
    return backslashes % 2 == 0;
}

// The end of a connection-string value that starts at aPos: a braced value ends at its single closing brace
// ("}}" is a brace inside it), a plain one at ";"; in a log line either one also at a line break or at the quote
// that ends the JSON text holding it, while in a connection string alone (aRaw) those belong to the value.
qsizetype ConnectionValueEnd(const QString& aText, qsizetype aPos, bool aRaw) {
    const bool braced = aPos < aText.size() && aText[aPos] == u'{';
    for (qsizetype i = braced ? aPos + 1 : aPos; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (!aRaw && (c == u'\r' || c == u'\n' || IsUnescapedQuote(aText, i)))
            return i;
        if (!braced && c == u';')
            return i;
        if (braced && c == u'}') {
            if (i + 1 < aText.size() && aText[i + 1] == u'}')
                ++i;
            else
                return i + 1;
        }
    }
    return aText.size();
}

qsizetype SkipSpaces(const QString& aText, qsizetype aPos) {
    while (aPos < aText.size() && (aText[aPos] == u' ' || aText[aPos] == u'\t'))
        ++aPos;
    return aPos;
}

bool IsKeyCharacter(QChar aChar) {
    return aChar.isLetterOrNumber() || aChar == u'_';
}

void CollectConnectionStringPasswords(const QString& aText, bool aRaw, std::vector<TMaskSpan>& aSpans) {
    qsizetype pos = 0;
    while (pos < aText.size()) {
        const QChar c = aText[pos];
        if ((c != u'p' && c != u'P') || (pos > 0 && IsKeyCharacter(aText[pos - 1]))) {
            ++pos;
            continue;
        }
        qsizetype keyEnd = -1;
        for (const QStringView key : {QStringView(u"password"), QStringView(u"pwd")}) {
            if (QStringView(aText).mid(pos, key.size()).compare(key, Qt::CaseInsensitive) == 0) {
                keyEnd = pos + key.size();
                break;
            }
        }
        qsizetype valueStart = keyEnd < 0 ? aText.size() : SkipSpaces(aText, keyEnd);
        if (valueStart >= aText.size() || aText[valueStart] != u'=') {
            ++pos;
            continue;
        }
        valueStart = SkipSpaces(aText, valueStart + 1);
        const qsizetype valueEnd = ConnectionValueEnd(aText, valueStart, aRaw);
        if (valueEnd > valueStart)
            aSpans.push_back({valueStart, valueEnd, LogMaskText});
        pos = std::max(valueEnd, valueStart);
    }
}

// Where aName starts at aPos as a word of its own, without regard to case: the position after it, else -1.
qsizetype WordEnd(const QString& aText, qsizetype aPos, QStringView aName) {
    const qsizetype end = aPos + aName.size();
    if ((aPos > 0 && IsKeyCharacter(aText[aPos - 1])) || end > aText.size() ||
        QStringView(aText).mid(aPos, aName.size()).compare(aName, Qt::CaseInsensitive) != 0 ||
        (end < aText.size() && IsKeyCharacter(aText[end])))
        return -1;
    return end;
}

// "Authorization: Basic …" or "… Bearer …" as a header line, a JSON member or escaped in a text: the credentials.
void CollectAuthorizationCredentials(const QString& aText, std::vector<TMaskSpan>& aSpans) {
    static const QStringView cQuotingAndBlanks = u"\"\\ \t";
    static const QStringView cToken68 = u"-._~+/=";
    for (qsizetype pos = 0; (pos = aText.indexOf(QLatin1String("authorization"), pos, Qt::CaseInsensitive)) >= 0;) {
        qsizetype at = WordEnd(aText, pos, u"authorization");
        pos += 1;
        if (at < 0)
            continue;
        while (at < aText.size() && cQuotingAndBlanks.contains(aText[at]))
            ++at;
        if (at >= aText.size() || (aText[at] != u':' && aText[at] != u'='))
            continue;
        ++at;
        while (at < aText.size() && cQuotingAndBlanks.contains(aText[at]))
            ++at;
        qsizetype schemeEnd = WordEnd(aText, at, u"basic");
        if (schemeEnd < 0)
            schemeEnd = WordEnd(aText, at, u"bearer");
        if (schemeEnd < 0)
            continue;
        qsizetype start = schemeEnd;
        while (start < aText.size() && (aText[start] == u' ' || aText[start] == u'\t'))
            ++start;
        qsizetype end = start;
        while (end < aText.size() && (aText[end].isLetterOrNumber() || cToken68.contains(aText[end])))
            ++end;
        if (start > schemeEnd && end > start)
            aSpans.push_back({start, end, LogMaskText});
    }
}

// <Password>…</Password>, also with a namespace prefix or attributes, and the other secret names: the content.
void CollectXmlElementSecrets(const QString& aText, std::vector<TMaskSpan>& aSpans) {
    for (qsizetype pos = 0; (pos = aText.indexOf(u'<', pos)) >= 0;) {
        const qsizetype nameStart = ++pos;
        qsizetype nameEnd = nameStart;
        while (nameEnd < aText.size() && (IsKeyCharacter(aText[nameEnd]) || aText[nameEnd] == u':' ||
                                          aText[nameEnd] == u'-' || aText[nameEnd] == u'.'))
            ++nameEnd;
        const QStringView name = QStringView(aText).mid(nameStart, nameEnd - nameStart);
        if (!IsSecretName(name.mid(name.lastIndexOf(u':') + 1)) || nameEnd >= aText.size() ||
            (aText[nameEnd] != u'>' && !IsBlank(aText[nameEnd])))
            continue;
        const qsizetype tagEnd = aText.indexOf(u'>', nameEnd);
        if (tagEnd < 0)
            return;
        if (aText[tagEnd - 1] == u'/')
            continue; // an empty element
        // Without an end tag ahead this is no element, nor is any secret name further on.
        const qsizetype end = aText.indexOf(QLatin1String("</"), tagEnd + 1);
        if (end < 0)
            return;
        if (end > tagEnd + 1)
            aSpans.push_back({tagEnd + 1, end, LogMaskText});
        pos = end;
    }
}

void CollectSecrets(const QString& aText, int aDepth, std::vector<TMaskSpan>& aSpans) {
    CollectJsonSecrets(aText, aDepth, aSpans);
    CollectConnectionStringPasswords(aText, false, aSpans);
    CollectAuthorizationCredentials(aText, aSpans);
    CollectXmlElementSecrets(aText, aSpans);
}

} // namespace

QString MaskLogText(const QString& aText) {
    std::vector<TMaskSpan> spans;
    CollectSecrets(aText, 0, spans);
    return ApplySpans(aText, spans);
}

QString MaskConnectionString(const QString& aText) {
    std::vector<TMaskSpan> spans;
    CollectConnectionStringPasswords(aText, true, spans);
    return ApplySpans(aText, spans);
}
