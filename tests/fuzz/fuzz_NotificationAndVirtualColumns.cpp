#include "Unit_NotificationTemplateRuns.h"
#include "Unit_QuorvaneConfiguration2014Support.h"
#include "Unit_VirtualColumnEvaluation.h"

#include <cstdint>
#include <cstdlib>

// The input is a definition or template line, a line break, and a sample value. Any of them evaluates, shows and
// reads back without failing; a value is never read as a definition; text without markers stays as it is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const qsizetype lineBreak = input.indexOf(u'\n');
    const QString text = lineBreak < 0 ? input : input.left(lineBreak);
    const QString value = lineBreak < 0 ? QString() : input.mid(lineBreak + 1);

    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray fields(4);
    fields[0].FieldLabel = QStringLiteral("A");
    fields[1].FieldLabel = QStringLiteral("Name");
    fields[2].FieldLabel = value.left(8);
    fields[3].FieldLabel = QStringLiteral("V");
    fields[3].FieldDefinition = text;
    const QStringList row{value, value, value};
    const QString evaluated = EvaluateVirtualColumn(fields, 3, row);
    if (!text.contains(u'$') && evaluated != text)
        std::abort();
    fields[3].FieldDefinition = QStringLiteral("$(A)$LEFT(A,40)");
    if (EvaluateVirtualColumn(fields, 3, row) != value + VirtualLeft(value, 40))
        std::abort();

    const QStringList labels{QStringLiteral("Name"), QStringLiteral("Company name"), value.left(8)};
    QStringList lowercase;
    for (const QString& label : labels)
        lowercase.append(label.toLower());
    const QStringList sorted = SortedByLength(labels);
    for (const QStringList& captions :
         {NotificationCallFieldNames(), QStringList(NotificationCallFieldNames().size(), value)}) {
        const QString read = ReadNotificationLine(RenderNotificationLine(text, lowercase, captions), sorted, captions);
        if (!text.contains(u'$') && !text.contains(u'#') && read != text)
            std::abort();
        ReadNotificationLine({{eNotificationRunCallField, text}, {eNotificationRunRecognitionField, value}}, sorted,
                             captions);
    }
    return 0;
}
