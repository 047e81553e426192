#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"

#include <QString>
#include <QStringList>

// The small language of virtual columns: a field whose FieldDefinition computes its value from the other fields of
// the same row. A definition replaces "$(label)" by the field's value, "$LEFT(label,n)" and "$RIGHT(label,n)" by a
// part of it; everything else stays as written.

// The first aCount characters of aText, or (aCount negative) aText without its first -aCount characters; empty
// when the count is 0 or not below the length.
QString VirtualLeft(const QString& aText, qint64 aCount);
// The last aCount characters, or aText without its last -aCount characters; empty as VirtualLeft.
QString VirtualRight(const QString& aText, qint64 aCount);

// A sample value that looks like a phone number: at least five characters of digits, blanks and "#()*+-?",
// possibly within one pair of quotes.
bool IsPhoneNumberLike(const QString& aValue);

// The value of the virtual column aColumn in aRow (entry i is the value of field i). The placeholders of every
// other field without a definition are replaced; only the definition's own text is searched, never a value put
// into it, so a sample value is never read as a definition.
QString EvaluateVirtualColumn(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
                              int aColumn, const QStringList& aRow);
