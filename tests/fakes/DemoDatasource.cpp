#include "DemoDatasource.h"

#include <QStringList>

namespace {

QJsonObject Field(const QString& aName, const QString& aType) {
    return {{QStringLiteral("FieldLabel"), aName},
            {QStringLiteral("Identifier"), aName},
            {QStringLiteral("FieldType"), aType}};
}

} // namespace

QJsonObject DemoDatasourceData(const QJsonObject& aSettings, qint64 aCount) {
    const QJsonArray fields{Field(QStringLiteral("Company"), QStringLiteral("Name")),
                            Field(QStringLiteral("Contact"), QStringLiteral("Name")),
                            Field(QStringLiteral("Telephone"), QStringLiteral("Phone number"))};
    const QList<QStringList> rows{
        {QStringLiteral("Sample Trading"), QStringLiteral("Sample Caller"), QStringLiteral("+31 20 555 0101")},
        {QStringLiteral("Example Logistics"), QStringLiteral("Demo Person"), QStringLiteral("+31 30 555 0202")},
        {QStringLiteral("Test Bakery"), QStringLiteral("Placeholder Name"), QStringLiteral("+31 10 555 0303")}};
    QJsonArray rowArray;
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
