#include "Unit_VirtualColumnEvaluation.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A "$LEFT(" or "$RIGHT(" placeholder search gives up after this many rounds.
constexpr int cMaximumRounds = 100;

// A piece of the text being evaluated: definition text, which is searched, or a value put in, which is not.
struct TSegment {
    QString Text;
    bool Value = false;
};
using TSegments = std::vector<TSegment>;

// Every occurrence of aPlaceholder (ignoring case) in the definition text becomes aValue.
void ReplaceInDefinition(TSegments& aSegments, const QString& aPlaceholder, const QString& aValue) {
    TSegments result;
    for (TSegment& segment : aSegments) {
        if (segment.Value) {
            result.push_back(std::move(segment));
            continue;
        }
        qsizetype from = 0;
        for (qsizetype at = segment.Text.indexOf(aPlaceholder, 0, Qt::CaseInsensitive); at >= 0;
             at = segment.Text.indexOf(aPlaceholder, from, Qt::CaseInsensitive)) {
            result.push_back({segment.Text.mid(from, at - from), false});
            result.push_back({aValue, true});
            from = at + aPlaceholder.size();
        }
        result.push_back({segment.Text.mid(from), false});
    }
    aSegments = std::move(result);
}

// The "$LEFT(" or "$RIGHT(" placeholders of one field: aHead is found case-sensitively, the count runs to the next
// ")", and every spelling of the whole placeholder gets the part of aValue that aPart gives.
void ReplaceParts(TSegments& aSegments, const QString& aHead, const QString& aValue,
                  const std::function<QString(const QString&, qint64)>& aPart) {
    for (int round = 0; round < cMaximumRounds; ++round) {
        auto found = aSegments.begin();
        qsizetype at = -1;
        while (found != aSegments.end() && (found->Value || (at = found->Text.indexOf(aHead)) < 0))
            ++found;
        if (found == aSegments.end())
            return;
        const qsizetype countStart = at + aHead.size();
        const qsizetype close = found->Text.indexOf(u')', countStart);
        if (close < 0) {
            // The count runs into a value put in: no integer, so the placeholder up to its ")" is empty, and the
            // search goes on after it. Without any ")" it stays as written; searching again would only find it.
            auto end = std::find_if(std::next(found), aSegments.end(), [](const TSegment& aSegment) {
                return !aSegment.Value && aSegment.Text.contains(u')');
            });
            if (end == aSegments.end())
                return;
            end->Text.remove(0, end->Text.indexOf(u')') + 1);
            found->Text.truncate(at);
            aSegments.erase(std::next(found), end);
            continue;
        }
        const QString count = found->Text.mid(countStart, close - countStart);
        bool isInteger = false;
        const qint64 number = count.toLongLong(&isInteger);
        ReplaceInDefinition(aSegments, aHead + count + u')', isInteger ? aPart(aValue, number) : QString());
    }
}

} // namespace

QString VirtualLeft(const QString& aText, qint64 aCount) {
    const qint64 length = aText.size();
    if (aCount > 0 && aCount < length)
        return aText.left(aCount);
    if (aCount < 0 && aCount > -length)
        return aText.mid(-aCount);
    return QString();
}

QString VirtualRight(const QString& aText, qint64 aCount) {
    const qint64 length = aText.size();
    if (aCount > 0 && aCount < length)
        return aText.right(aCount);
    if (aCount < 0 && aCount > -length)
        return aText.left(length + aCount);
    return QString();
}

bool IsPhoneNumberLike(const QString& aValue) {
    constexpr qsizetype cMinimumLength = 5;
    if (aValue.size() < cMinimumLength)
        return false;
    QStringView rest(aValue);
    for (const QChar quote : {QChar(u'"'), QChar(u'\'')}) {
        if (rest.size() >= 2 && rest.front() == quote && rest.back() == quote) {
            rest = rest.mid(1, rest.size() - 2);
            break;
        }
    }
    if (rest.size() < cMinimumLength)
        return false;
    static const QString cAllowed = QStringLiteral("0123456789 #()*+-?");
    for (const QChar c : rest)
        if (!cAllowed.contains(c))
            return false;
    return true;
}

QString EvaluateVirtualColumn(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
                              int aColumn, const QStringList& aRow) {
    if (aColumn < 0 || aColumn >= static_cast<int>(aFields.size()))
        return QString();
    TSegments segments{{aFields[aColumn].FieldDefinition, false}};
    for (int field = 0; field < static_cast<int>(aFields.size()); ++field) {
        if (field == aColumn || !aFields[field].FieldDefinition.isEmpty())
            continue;
        const QString& label = aFields[field].FieldLabel;
        const QString value = field < aRow.size() ? aRow[field] : QString();
        ReplaceInDefinition(segments, QStringLiteral("$(") + label + u')', value);
        ReplaceParts(segments, QStringLiteral("$LEFT(") + label + u',', value, VirtualLeft);
        ReplaceParts(segments, QStringLiteral("$RIGHT(") + label + u',', value, VirtualRight);
    }
    QString result;
    for (const TSegment& segment : segments)
        result += segment.Text;
    return result;
}
