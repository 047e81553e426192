/*
 * Gives the default subheader and summary of a kind: the text is translated with "$Application"
 * still in it, so one translation serves different captions, and only then does the kind's Header
 * take that place.
 */
#include "Unit_QuorvaneConfiguration2014Datasource.h"

#include "Unit_WizardStepDataSourceSettingsFrame.h"

QString TQuorvaneConfiguration2014Datasource::Subheader() const {
    return ReplaceFirstApplication(Translate(QStringLiteral("Use $Application to gain recognition")), Header());
}

QString TQuorvaneConfiguration2014Datasource::GetSummary(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) const {
    Q_UNUSED(aSettings)
    return ReplaceFirstApplication(Translate(QStringLiteral("Recognition from $Application")), Header());
}

QString TQuorvaneConfiguration2014Datasource::Translate(const QString& aText) const {
    return TranslateText(mTranslateEvent, nullptr, aText);
}
