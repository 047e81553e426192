#include "Unit_MaskLogText.h"

#include "Unit_JsonModel.h"

#include <QStringList>
#include <QStringView>

#include <vector>

namespace {

// A value's position in the text [mStart, mEnd) that the logged copy shows as the mask.
struct TMaskSpan {
    qsizetype mStart;
    qsizetype mEnd;
};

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
    TJsonMaskScanner(const QString& aText, std::vector<TMaskSpan>& aSpans) : mText(aText), mSpans(aSpans) {}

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

    const QString& mText;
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
        return aName == u"Resource" ? TMaskMode::Keep : TMaskMode::All;
    static const QStringList secretMembers = {"SecurityToken", "SessionCookie", "Password",  "AccessToken",
                                              "RefreshToken",  "ClientSecret",  "CSDParams", "DatasourceSettings"};
    if (secretMembers.contains(aName))
        return TMaskMode::All;
    if (aName == u"Request")
        return TMaskMode::AllButResource;
    return TMaskMode::Keep;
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
                mSpans.push_back({pos, end});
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

QString ApplySpans(const QString& aText, const std::vector<TMaskSpan>& aSpans, const QString& aMask) {
    if (aSpans.empty())
        return aText;
    QString result;
    result.reserve(aText.size());
    qsizetype copied = 0;
    for (const TMaskSpan& span : aSpans) {
        result += QStringView(aText).mid(copied, span.mStart - copied);
        result += aMask;
        copied = span.mEnd;
    }
    result += QStringView(aText).mid(copied);
    return result;
}

QString MaskJsonSecrets(const QString& aText) {
    std::vector<TMaskSpan> spans;
    TJsonMaskScanner scanner(aText, spans);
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
    return ApplySpans(aText, spans, u'"' + LogMaskText + u'"');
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
// ("}}" is a brace inside it), a plain one at ";"; either one also at a line break or at the quote that ends
// the JSON text holding it.
qsizetype ConnectionValueEnd(const QString& aText, qsizetype aPos) {
    const bool braced = aPos < aText.size() && aText[aPos] == u'{';
    for (qsizetype i = braced ? aPos + 1 : aPos; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (c == u'\r' || c == u'\n' || IsUnescapedQuote(aText, i))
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

QString MaskConnectionStringPasswords(const QString& aText) {
    std::vector<TMaskSpan> spans;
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
        const qsizetype valueEnd = ConnectionValueEnd(aText, valueStart);
        if (valueEnd > valueStart)
            spans.push_back({valueStart, valueEnd});
        pos = std::max(valueEnd, valueStart);
    }
    return ApplySpans(aText, spans, LogMaskText);
}

} // namespace

QString MaskLogText(const QString& aText) {
    return MaskConnectionStringPasswords(MaskJsonSecrets(aText));
}
