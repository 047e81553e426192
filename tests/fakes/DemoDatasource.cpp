/*
 * Builds fixed JSON answers for one small made-up address source, so that two different test
 * services can give the same data. The functions keep no state and stack up: DemoLocalSourceInfo
 * handles two local kinds itself and passes the rest to DemoInfoResult, which unwraps what
 * DemoInfoAnswer gives, and that falls back on DemoDatasourceInfo.
 */
#include "DemoDatasource.h"

#include <QStringList>

QJsonObject DemoField(const QString& aName, const QString& aType) {
    return {{QStringLiteral("FieldLabel"), aName},
            {QStringLiteral("Identifier"), aName},
            {QStringLiteral("FieldType"), aType}};
}

// The settings come back unchanged beside the fields and rows. A count above the three rows gives
// all three.
QJsonObject DemoDatasourceData(const QJsonObject& aSettings, qint64 aCount) {
    const QJsonArray fields{DemoField(QStringLiteral("Company"), QStringLiteral("Name")),
                            DemoField(QStringLiteral("Contact"), QStringLiteral("Name")),
                            DemoField(QStringLiteral("Telephone"), QStringLiteral("Phone number"))};
    // Each row holds its values in the order of the fields above; a new field needs a value at the
    // same place in each row.
    const QList<QStringList> rows{
        {QStringLiteral("Sample Trading"), QStringLiteral("Sample Caller"), QStringLiteral("+31 20 555 0101")},
        {QStringLiteral("Example Logistics"), QStringLiteral("Demo Person"), QStringLiteral("+31 30 555 0202")},
        {QStringLiteral("Test Bakery"), QStringLiteral("Placeholder Name"), QStringLiteral("+31 10 555 0303")}};
    QJsonArray rowArray;
    // The limit is checked before each append: with aCount 2, rows go in at sizes 0 and 1, and at
    // size 2 the third is skipped.
    for (const QStringList& row : rows)
        if (aCount <= 0 || rowArray.size() < aCount)
            rowArray.append(QJsonArray::fromStringList(row));
    return {{QStringLiteral("DatasourceFields"), fields},
            {QStringLiteral("DatasourceRows"), rowArray},
            {QStringLiteral("DatasourceSettings"), aSettings}};
}

QJsonArray DemoDatasourceInfo() {
    return {QStringLiteral("Customers"), QStringLiteral("Suppliers")};
}

// The names are compared exactly, case included, so "domains" gets the fallback answer with the
// source names.
QJsonObject DemoInfoAnswer(const QString& aInfo) {
    if (aInfo == QStringLiteral("Domains"))
        return {{QStringLiteral("Result"), QJsonArray{QStringLiteral("eu1"), QStringLiteral("us2")}}};
    if (aInfo == QStringLiteral("Collections"))
        return {
            {QStringLiteral("Result"), QJsonArray{QJsonObject{{QStringLiteral("Slug"), QStringLiteral("contacts")},
                                                              {QStringLiteral("Caption"), QStringLiteral("Contacts")},
                                                              {QStringLiteral("Count"), 12}},
                                                  QJsonObject{{QStringLiteral("Slug"), QStringLiteral("leads")},
                                                              {QStringLiteral("Caption"), QStringLiteral("Leads")}}}}};
    // This is the one answer without "Result", which is why DemoInfoResult has to handle its
    // absence.
    if (aInfo == QStringLiteral("Boards"))
        return {{QStringLiteral("Boards"), QJsonObject{{QStringLiteral("111"), QStringLiteral("Sales")},
                                                       {QStringLiteral("222"), QStringLiteral("Support")}}}};
    if (aInfo == QStringLiteral("PhoneFields"))
        return {{QStringLiteral("Result"), QStringLiteral("f200,f812")}};
    return {{QStringLiteral("Result"), DemoDatasourceInfo()}};
}

QJsonValue DemoInfoResult(const QString& aInfo) {
    const QJsonObject answer = DemoInfoAnswer(aInfo);
    // For "Domains" this gives the bare array of two names; for "Boards" it gives the whole
    // object, still with its "Boards" member.
    return answer.contains(QStringLiteral("Result")) ? answer.value(QStringLiteral("Result")) : QJsonValue(answer);
}

// Kind and info must both match: "excel" with an info other than "Sheets" gets the general result.
QJsonValue DemoLocalSourceInfo(const QString& aKind, const QString& aInfo) {
    if (aKind == QStringLiteral("excel") && aInfo == QStringLiteral("Sheets"))
        return QJsonObject{{QStringLiteral("Sheets"), QJsonArray{QStringLiteral("Contacts$"), QStringLiteral("Data")}}};
    if (aKind == QStringLiteral("outlook exporter") && aInfo == QStringLiteral("AddressBooks"))
        return QJsonArray{QJsonObject{{QStringLiteral("EntryId"), QStringLiteral("00000000A1")},
                                      {QStringLiteral("Name"), QStringLiteral("Contacts")},
                                      {QStringLiteral("Count"), 12}},
                          QJsonObject{{QStringLiteral("EntryId"), QStringLiteral("00000000B2")},
                                      {QStringLiteral("Name"), QStringLiteral("Old contacts")},
                                      {QStringLiteral("Count"), 0}},
                          QJsonObject{{QStringLiteral("EntryId"), QStringLiteral("00000000C3")},
                                      {QStringLiteral("Name"), QStringLiteral("Suppliers")},
                                      {QStringLiteral("Count"), 5}}};
    return DemoInfoResult(aInfo);
}
