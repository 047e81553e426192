#pragma once

#include "Unit_WizardStepFrame.h"

class QLabel;
class QListWidget;
class TCommandLinkPanel;

// The choice of the data-source kind in a run without preset: the base methods as large buttons, which move on at
// once, and every other kind that is not hidden in a list of application-specific methods.
class TWizardStepDataSourceTypeFrame : public TWizardStepFrame {
public:
    explicit TWizardStepDataSourceTypeFrame(QWidget* aOwner);

    // The identifier of the chosen kind; empty while none is chosen.
    QString SelectedDatasourceType() const { return mSelectedDatasourceType; }

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return !mSelectedDatasourceType.isEmpty(); }
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepDatasourceType;
    }
    void Initialize() override;

private:
    // The kind of the list's selected entry: the first kind with that header.
    void ListChoice();

    QString mSelectedDatasourceType;

    TCommandLinkPanel* mPanelBaseMethods;
    QLabel* mLabelApplicationSpecific;
    QListWidget* mListBoxApplicationSpecific;
};
