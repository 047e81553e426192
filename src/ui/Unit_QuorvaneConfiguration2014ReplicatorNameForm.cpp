/*
 * Wraps one line edit in a small dialog: the caller may put in a starting name and reads back
 * whatever text stands there, neither trimmed nor checked.
 */
#include "Unit_QuorvaneConfiguration2014ReplicatorNameForm.h"

#include "Unit_FormSupport.h"

#include <QLineEdit>

TQuorvaneConfiguration2014ReplicatorNameForm::TQuorvaneConfiguration2014ReplicatorNameForm()
    : TSmallDialog(399, 108), mEditName(new QLineEdit(this)) {
    setObjectName(QStringLiteral("QuorvaneConfiguration2014ReplicatorNameForm"));
    mEditName->setObjectName(QStringLiteral("Edit_Name"));
    // The edit keeps a margin of 12 on both sides: 12 + 375 + 12 = 399, the width given to
    // TSmallDialog.
    mEditName->setGeometry(12, 14, 375, 34);
    mEditName->setFont(PixelFont(QStringLiteral("Segoe UI"), 16));
}

void TQuorvaneConfiguration2014ReplicatorNameForm::Initialize() {
    TranslateCaptions(QStringLiteral("Recognition name"));
}

QString TQuorvaneConfiguration2014ReplicatorNameForm::ReplicatorName() const {
    return mEditName->text();
}

void TQuorvaneConfiguration2014ReplicatorNameForm::SetReplicatorName(const QString& aReplicatorName) {
    mEditName->setText(aReplicatorName);
}
