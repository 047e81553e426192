#pragma once

#include <QJsonArray>
#include <QJsonObject>

// The demo source that the test cloud and the test local service read, so that a person trying the tool sees the
// same answers from both.

// A test read's answer: the fields, the first aCount rows (every row when aCount is 0 or less) and aSettings as
// "DatasourceSettings".
QJsonObject DemoDatasourceData(const QJsonObject& aSettings, qint64 aCount);
// An info request's answer: the names the demo source offers.
QJsonArray DemoDatasourceInfo();
