#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"

#include <QString>
#include <QStringList>

#include <vector>

// A client notification's template holds placeholders, "$(label)" for a recognition field and "#(name)" for a call
// field; its editor shows them without markers, as the field's name in a colour of its own. These are the two
// conversions between a template line and the coloured runs of an editor line.

enum TNotificationRunKind { eNotificationRunText, eNotificationRunRecognitionField, eNotificationRunCallField };

struct TNotificationRun {
    TNotificationRunKind Kind = eNotificationRunText;
    QString Text;
};
using TNotificationRunArray = std::vector<TNotificationRun>;

// aLabels longest first: an entry is exchanged with every later, strictly longer one.
QStringList SortedByLength(const QStringList& aLabels);

// The runs that show one template line. A placeholder of a label in aLabelsLowercase shows the name as written, one
// of a call field its caption (aCallFieldCaptions: the names of NotificationCallFieldNames, translated, in that
// order); a placeholder of an unknown field loses its markers. Neighbouring runs of one kind are joined.
TNotificationRunArray RenderNotificationLine(const QString& aText, const QStringList& aLabelsLowercase,
                                             const QStringList& aCallFieldCaptions);

// The template line that the runs of one editor line show. A recognition-field run becomes the placeholders of the
// labels (aLabelsSortedByLength, spelled as there) it begins with, longest first, and a call-field run likewise the
// placeholders of the call fields whose captions it holds; what matches no name stays as it is.
QString ReadNotificationLine(const TNotificationRunArray& aRuns, const QStringList& aLabelsSortedByLength,
                             const QStringList& aCallFieldCaptions);

// The notification offered for new recognitions: aHeader, up to two lines of fields that are not phone numbers,
// then the caller's number and the application's name.
TQuorvane2014CommunicationNotificationTemplateRecord
DefaultNotificationTemplate(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
                            const QString& aHeader);
