/*
 * Lets the user pick one of four synchronization intervals from a list and, where it is offered, a
 * cloud check box. One table holds the stored value and the caption of each interval, and a row's
 * place in it is also its place in the list, so filling, reading and selecting rely on the same
 * order. Initialize refills the list and unchecks the box, which drops earlier choices, so the
 * setters belong after it.
 */
#include "Unit_QuorvaneConfiguration2014SynchronizationInfoForm.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <array>

namespace {

struct TSynchronizationInterval {
    QStringView Value;
    QStringView Caption;
};

const std::array<TSynchronizationInterval, 4> cSynchronizationIntervals = {{
    {u"", u"Only synchronize manually"},
    {u"hour", u"Automatic synchronization every hour"},
    {u"day", u"Automatic synchronization every day"},
    {u"week", u"Automatic synchronization every week"},
}};
// Index of the "day" row above; it has to follow that row if the table is reordered.
constexpr int cDayItem = 2;
constexpr int cClientWidth = 341;
constexpr int cMargin = 12;
constexpr int cControlWidth = cClientWidth - 2 * cMargin;

} // namespace

TQuorvane2014SynchronizationInfoForm::TQuorvane2014SynchronizationInfoForm()
    : TSmallDialog(cClientWidth, 120), mComboBoxSynchronization(new QComboBox(this)),
      mCheckBoxCloudSync(new QCheckBox(this)) {
    setObjectName(QStringLiteral("Quorvane2014SynchronizationInfoForm"));
    mComboBoxSynchronization->setObjectName(QStringLiteral("ComboBox_Synchronization"));
    mComboBoxSynchronization->setGeometry(cMargin, 14, cControlWidth, 24);
    mCheckBoxCloudSync->setObjectName(QStringLiteral("CheckBox_CloudSync"));
    mCheckBoxCloudSync->setGeometry(cMargin, 48, cControlWidth, 22);
    FillSynchronizationList();
}

void TQuorvane2014SynchronizationInfoForm::Initialize(bool aCloudSyncAvailable) {
    TranslateCaptions(QStringLiteral("Synchronization"));
    FillSynchronizationList();
    mCheckBoxCloudSync->setText(Translate(QStringLiteral("Synchronize in the cloud")));
    mCheckBoxCloudSync->setChecked(false);
    mCheckBoxCloudSync->setHidden(!aCloudSyncAvailable);
    // Without the check box the dialog is 28 pixels lower, so no gap stays above the buttons.
    SetClientHeight(aCloudSyncAvailable ? 120 : 92);
    // The list and the check box are as wide as the dialog allows; a longer caption widens the dialog.
    const int needed = std::max(mComboBoxSynchronization->sizeHint().width(), mCheckBoxCloudSync->sizeHint().width());
    const int controls = std::max(cControlWidth, needed);
    // The designed controls are 341 - 2 * 12 = 317 wide; a caption that needs 400 makes the dialog
    // 424 wide.
    SetClientWidth(std::max(cClientWidth, controls + 2 * cMargin));
    mComboBoxSynchronization->resize(width() - 2 * cMargin, mComboBoxSynchronization->height());
    mCheckBoxCloudSync->resize(width() - 2 * cMargin, mCheckBoxCloudSync->height());
}

QString TQuorvane2014SynchronizationInfoForm::Synchronization() const {
    const int item = mComboBoxSynchronization->currentIndex();
    // The index is -1 while nothing is chosen, as after Initialize, and this then reads as "day".
    if (item < 0 || item >= static_cast<int>(cSynchronizationIntervals.size()))
        return cSynchronizationIntervals[cDayItem].Value.toString();
    return cSynchronizationIntervals[item].Value.toString();
}

void TQuorvane2014SynchronizationInfoForm::SetSynchronization(const QString& aSynchronization) {
    int item = cDayItem;
    for (size_t i = 0; i < cSynchronizationIntervals.size(); ++i)
        if (cSynchronizationIntervals[i].Value == aSynchronization)
            item = static_cast<int>(i);
    mComboBoxSynchronization->setCurrentIndex(item);
}

bool TQuorvane2014SynchronizationInfoForm::CloudSync() const {
    // isHidden tells whether the box itself was hidden, so the answer also holds while the dialog
    // is not on screen, when isVisible would be false.
    return !mCheckBoxCloudSync->isHidden() && mCheckBoxCloudSync->isChecked();
}

void TQuorvane2014SynchronizationInfoForm::SetCloudSync(bool aCloudSync) {
    mCheckBoxCloudSync->setChecked(aCloudSync && !mCheckBoxCloudSync->isHidden());
}

// The constructor runs this before a translator can be assigned, which is why Initialize fills the
// list again.
void TQuorvane2014SynchronizationInfoForm::FillSynchronizationList() {
    mComboBoxSynchronization->clear();
    for (const TSynchronizationInterval& interval : cSynchronizationIntervals)
        mComboBoxSynchronization->addItem(Translate(interval.Caption.toString()));
    // A fresh list has no choice until one is written.
    mComboBoxSynchronization->setCurrentIndex(-1);
}
