#pragma once

#include "Unit_SmallDialog.h"

class QCheckBox;
class QComboBox;

// Asks how often a recognition synchronises and, where its kind allows it, whether the cloud does it.
class TQuorvane2014SynchronizationInfoForm : public TSmallDialog {
public:
    TQuorvane2014SynchronizationInfoForm();

    // Shows the cloud choice (unchecked) only when aCloudSyncAvailable.
    void Initialize(bool aCloudSyncAvailable);

    // "" (manual only), "hour", "day" or "week"; "day" stands in for anything else.
    QString Synchronization() const;
    void SetSynchronization(const QString& aSynchronization);
    // True only while the cloud choice is offered and checked.
    bool CloudSync() const;
    void SetCloudSync(bool aCloudSync);

private:
    void FillSynchronizationList();

    QComboBox* mComboBoxSynchronization;
    QCheckBox* mCheckBoxCloudSync;
};
