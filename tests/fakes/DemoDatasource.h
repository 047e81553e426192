#pragma once

#include <QJsonArray>
#include <QJsonObject>

// The demo source that the test cloud and the test local service read, so that a person trying the tool sees the
// same answers from both.

// A field as a source answers it: label and identifier aName, kind aType.
QJsonObject DemoField(const QString& aName, const QString& aType);
// A test read's answer: the fields, the first aCount rows (every row when aCount is 0 or less) and aSettings as
// "DatasourceSettings".
QJsonObject DemoDatasourceData(const QJsonObject& aSettings, qint64 aCount);
// An info request's answer: the names the demo source offers.
QJsonArray DemoDatasourceInfo();
// An info request's answer as a settings page reads it. The pages that choose from a list: "Domains" and
// "Collections" in an array "Result", "Boards" as ids and names in an object "Boards", "PhoneFields" as a text
// "Result"; any other info: the names above in "Result".
QJsonObject DemoInfoAnswer(const QString& aInfo);
// The "Result" a local service answers for it: the answer's "Result", or the whole answer when it has none.
QJsonValue DemoInfoResult(const QString& aInfo);
// An info request's answer for a kind of the local service, in the shape its page reads: the sheets of a workbook
// ("excel", "Sheets"), the Outlook address books ("outlook exporter", "AddressBooks"), else the result above.
QJsonValue DemoLocalSourceInfo(const QString& aKind, const QString& aInfo);
