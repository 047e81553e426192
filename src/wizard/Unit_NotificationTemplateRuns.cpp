/*
 * Converts notification lines between template text with placeholders and typed runs for an
 * editor. RenderNotificationLine scans a line and emits runs, and ReadNotificationLine turns runs
 * back through ReplaceNames, which puts the markers round known names again. Both build their runs
 * with Append, so neighbours of one kind are merged. Call fields are paired by position between
 * NotificationCallFieldNames and the translated captions, so the two lists must keep the same
 * order.
 */
#include "Unit_NotificationTemplateRuns.h"

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <algorithm>
#include <numeric>

namespace {

// Skipping empty text keeps empty runs out of the result, so that "$()" cannot separate two text
// runs that should be joined.
void Append(TNotificationRunArray& aRuns, TNotificationRunKind aKind, QStringView aText) {
    if (aText.isEmpty())
        return;
    if (!aRuns.empty() && aRuns.back().Kind == aKind)
        aRuns.back().Text += aText;
    else
        aRuns.push_back({aKind, aText.toString()});
}

// aText with every name of aNames it holds at a position, longest first, written as aMarker + "(" + the spelling
// aSpellings gives + ")"; names are compared ignoring case and empty ones never match.
QString ReplaceNames(QStringView aText, const QStringList& aNames, const QStringList& aSpellings, QChar aMarker) {
    // Indexes are sorted instead of the names, so that a match still finds its partner in
    // aSpellings, which must be at least as long as aNames. Longest first makes "Name 2" win over
    // "Name"; names of equal length keep their list order.
    std::vector<qsizetype> order(aNames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&aNames](qsizetype aA, qsizetype aB) { return aNames[aA].size() > aNames[aB].size(); });
    QString result;
    for (qsizetype at = 0; at < aText.size();) {
        const auto match = std::find_if(order.begin(), order.end(), [&](qsizetype aName) {
            return !aNames[aName].isEmpty() && aText.mid(at).startsWith(aNames[aName], Qt::CaseInsensitive);
        });
        if (match == order.end()) {
            result += aText[at++];
            continue;
        }
        result += aMarker + QStringLiteral("(") + aSpellings[*match] + u')';
        // Continues after the matched name, so text already replaced is not searched again.
        at += aNames[*match].size();
    }
    return result;
}

} // namespace

QStringList SortedByLength(const QStringList& aLabels) {
    QStringList sorted = aLabels;
    for (qsizetype i = 0; i < sorted.size(); ++i)
        for (qsizetype j = i + 1; j < sorted.size(); ++j)
            if (sorted[j].size() > sorted[i].size())
                sorted.swapItemsAt(i, j);
    return sorted;
}

TNotificationRunArray RenderNotificationLine(const QString& aText, const QStringList& aLabelsLowercase,
                                             const QStringList& aCallFieldCaptions) {
    const QStringList& callFields = NotificationCallFieldNames();
    TNotificationRunArray runs;
    const QStringView text(aText);
    for (qsizetype at = 0; at < text.size();) {
        const QStringView rest = text.mid(at);
        const bool placeholder = rest.startsWith(u"$(") || rest.startsWith(u"#(");
        const qsizetype close = placeholder ? rest.indexOf(u')') : -1;
        // Without a marker, or without a ")" after it, one character is plain text and the scan
        // moves on by one, which guarantees progress.
        if (close < 0) {
            Append(runs, eNotificationRunText, rest.left(1));
            ++at;
            continue;
        }
        const QChar marker = rest.front();
        const qsizetype other = rest.indexOf(QString(marker) + u'(', 1);
        // The same marker opening again before the ")" means the first one was never closed. In
        // "$(a $(b)" the second starts at 4, before the ")" at 7, so "$(a " becomes text and
        // "$(b)" the placeholder.
        if (other >= 0 && other < close) {
            Append(runs, eNotificationRunText, rest.left(1));
            ++at;
            continue;
        }
        // For "$(Name)" close is 6, so four characters from 2 are the name and the scan advances
        // by 7.
        const QString name = rest.mid(2, close - 2).toString();
        const QString lowercase = name.toLower();
        if (marker == u'$') {
            Append(runs, aLabelsLowercase.contains(lowercase) ? eNotificationRunRecognitionField : eNotificationRunText,
                   name);
        } else {
            const auto callField =
                std::find_if(callFields.begin(), callFields.end(),
                             [&lowercase](const QString& aName) { return aName.toLower() == lowercase; });
            const qsizetype index = callField - callFields.begin();
            // A known call field without a caption at its index is shown as plain text, which also
            // keeps the access in range.
            if (callField != callFields.end() && index < aCallFieldCaptions.size())
                Append(runs, eNotificationRunCallField, aCallFieldCaptions[index]);
            else
                Append(runs, eNotificationRunText, name);
        }
        at += close + 1;
    }
    return runs;
}

QString ReadNotificationLine(const TNotificationRunArray& aRuns, const QStringList& aLabelsSortedByLength,
                             const QStringList& aCallFieldCaptions) {
    // An editor may split text of one colour into several runs; a name can span them.
    TNotificationRunArray runs;
    // Joining first lets "Na" and "me" in two runs of one kind be found as "Name".
    for (const TNotificationRun& run : aRuns)
        Append(runs, run.Kind, run.Text);
    // Names and captions are cut to their common length, so that each caption index is valid in
    // callFields.
    const QStringList callFields = NotificationCallFieldNames().mid(0, aCallFieldCaptions.size());
    QString line;
    for (const TNotificationRun& run : runs) {
        switch (run.Kind) {
        case eNotificationRunRecognitionField:
            line += ReplaceNames(run.Text, aLabelsSortedByLength, aLabelsSortedByLength, u'$');
            break;
        case eNotificationRunCallField:
            line += ReplaceNames(run.Text, aCallFieldCaptions.mid(0, callFields.size()), callFields, u'#');
            break;
        case eNotificationRunText:
            // Plain text is copied unchanged, so a placeholder typed out in full stays one in the
            // template.
            line += run.Text;
            break;
        }
    }
    return line;
}

TQuorvane2014CommunicationNotificationTemplateRecord
DefaultNotificationTemplate(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
                            const QString& aHeader) {
    constexpr int cFieldLines = 2;
    TQuorvane2014CommunicationNotificationTemplateRecord notification;
    notification.Header = aHeader;
    for (const auto& field : aFields) {
        // Body holds just field lines at this point, so its size counts them; skipped phone
        // numbers do not use up a place. Phone, Name, City and Email fields give lines for Name
        // and City.
        if (notification.Body.size() == cFieldLines)
            break;
        if (field.FieldType != QStringLiteral("Phone number"))
            notification.Body.append(field.FieldLabel + QStringLiteral(": $(") + field.FieldLabel + u')');
    }
    for (const QString& name : {QStringLiteral("Caller number"), QStringLiteral("Application name")})
        notification.Body.append(name + QStringLiteral(": #(") + name + u')');
    return notification;
}
