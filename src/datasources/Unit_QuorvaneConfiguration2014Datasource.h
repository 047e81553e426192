#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QString>

class QWidget;
class TWizardStepDataSourceSettingsFrame;

// One way a recognition can read contacts: a cloud service or a local source. A kind knows its caption and key,
// the flags that tell where it is offered and where its requests go, a one-line description and summary, and how
// to make its settings page. A kind has no state: every answer is a constant or comes from the arguments.
class TQuorvaneConfiguration2014Datasource {
public:
    virtual ~TQuorvaneConfiguration2014Datasource() = default;

    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    // ---- In slot order ----
    // Offered as a button of its own on the data-source type page, not in the list of applications.
    virtual bool BaseMethod() const { return false; }
    // The cloud can read it; false for the kinds only the local service reads.
    virtual bool CloudMethod() const { return true; }
    // Its test reads and info requests always go to the cloud.
    virtual bool CloudOnly() const { return false; }
    // The caption shown to the user; it replaces "$Application" in its page's texts.
    virtual QString Header() const = 0;
    // Not offered for new recognitions; existing ones still show and edit.
    virtual bool HiddenMethod() const { return false; }
    // The key stored with a recognition and sent with every request; compared with regard to case.
    virtual QString Identifier() const = 0;
    // Read by live search in the cloud; the wizard skips the fields page for it.
    virtual bool LiveSearchMethod() const { return false; }
    // One line for the data-source type page.
    virtual QString Subheader() const;
    // A new settings page of the kind, owned by aOwner.
    virtual TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(QWidget* aOwner) const = 0;
    // One line for the configuration window about a recognition of the kind with aSettings.
    virtual QString GetSummary(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) const;

protected:
    // The text unchanged when no translator is set.
    QString Translate(const QString& aText) const;

private:
    TStringToStringEvent mTranslateEvent;
};
