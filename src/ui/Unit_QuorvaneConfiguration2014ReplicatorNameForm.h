#pragma once

#include "Unit_SmallDialog.h"

class QLineEdit;

// Asks a recognition's name; any name, also an empty one, can be confirmed.
class TQuorvaneConfiguration2014ReplicatorNameForm : public TSmallDialog {
public:
    TQuorvaneConfiguration2014ReplicatorNameForm();

    void Initialize();

    QString ReplicatorName() const;
    void SetReplicatorName(const QString& aReplicatorName);

private:
    QLineEdit* mEditName;
};
