#pragma once

#include "Unit_HelpPdfImage.h"
#include "Unit_WizardStepFrame.h"

#include <QIcon>
#include <QString>

#include <utility>
#include <vector>

class QCommandLinkButton;
class QLineEdit;
class QListWidget;

// The first page of a new recognition: the application presets as icons with a search box, and a button for a
// custom configuration. Choosing leaves the page at once.
class TWizardStepApplicationFrame : public TWizardStepFrame {
public:
    explicit TWizardStepApplicationFrame(QWidget* aOwner, const QString& aApplicationsFolder = ApplicationsFolder());

    // The chosen preset's name; empty for the custom configuration.
    QString SelectedApplication() const { return mSelectedApplication; }

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    void AdjustLayout() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override { return eQuorvane2014ConfigurationStepApplication; }
    void Initialize() override;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void PlaceControls();
    void ApplyFilter();
    void Choose(const QString& aApplication);

    const QString mApplicationsFolder;
    QString mSelectedApplication;
    // The presets' display names with their icons, in the folder's order.
    std::vector<std::pair<QString, QIcon>> mPresets;

    QListWidget* mListViewApplications;
    QLineEdit* mEditSearch;
    QCommandLinkButton* mButtonCustomApplication;
};
