/*
 * Page for two number codes, a synchronization interval and an optional cloud tick box.
 * ApplyStaticLanguage fills the interval list and lays the controls out, and Initialize then puts
 * in the defaults and decides whether the cloud box is shown. Values set from outside therefore
 * belong after both calls: an interval set before the list is filled is ignored, and Initialize
 * overwrites whatever was set earlier. Each change of the country code updates the required mark
 * and reports a new state, because ReadyToProceed depends on that text.
 */
#include "Unit_WizardStepDataSourceOptionsFrame.h"

#include "Unit_SystemHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <array>

namespace {

// One entry of the interval list: Text is the untranslated caption that goes through
// FireTranslateEvent, Value the string handed out and accepted by Synchronization and
// SetSynchronization. An entry's position in the array is also its index in the drop-down list.
struct TSynchronizationEntry {
    const char* Text;
    const char* Value;
};

// In the order of the drop-down list.
constexpr std::array<TSynchronizationEntry, 4> cSynchronizationEntries = {{
    {QT_TR_NOOP("Only synchronize manually"), ""},
    {QT_TR_NOOP("Automatic synchronization every hour"), "hour"},
    {QT_TR_NOOP("Automatic synchronization every day"), "day"},
    {QT_TR_NOOP("Automatic synchronization every week"), "week"},
}};
// Index of the "day" entry, used as default and as fallback. It has to follow when entries are
// inserted or reordered.
constexpr int cDayEntry = 2;

constexpr int cLabelLeft = 28;
constexpr int cEditLeft = 286;
constexpr int cEditWidth = 49;
constexpr int cGap = 6;
constexpr int cSynchronizationWidth = 307;

QLineEdit* MakeDigitsEdit(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->setGeometry(aBounds);
    // The pattern also matches the empty text, so an edit can be cleared while typing. The edit
    // owns the validator and deletes it with itself.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLabel* MakeLabel(QWidget* aParent, const QString& aName, const QPoint& aPosition) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->move(aPosition);
    return label;
}

} // namespace

TWizardStepDataSourceOptionsFrame::TWizardStepDataSourceOptionsFrame(QWidget* aOwner, const QString& aDatasourceType)
    : TWizardStepFrame(aOwner), mDatasourceType(aDatasourceType),
      mLabelAreaCode(MakeLabel(this, QStringLiteral("Label_AreaCode"), QPoint(cLabelLeft, 46))),
      mEditAreaCode(MakeDigitsEdit(this, QStringLiteral("Edit_AreaCode"), QRect(cEditLeft, 43, cEditWidth, 21))),
      mLabelCountryCode(MakeLabel(this, QStringLiteral("Label_CountryCode"), QPoint(cLabelLeft, 75))),
      mEditCountryCode(MakeDigitsEdit(this, QStringLiteral("Edit_CountryCode"), QRect(cEditLeft, 72, cEditWidth, 21))),
      mLabelCountryCodeRequired(MakeLabel(this, QStringLiteral("Label_CountryCodeRequired"), QPoint(341, 75))),
      mLabelSynchronizationHeader(MakeLabel(this, QStringLiteral("Label_SynchronizationHeader"), QPoint(12, 148))),
      mComboBoxSynchronization(new QComboBox(this)), mCheckBoxCloudSync(new QCheckBox(this)) {
    mLabelSynchronizationHeader->setFont(PixelFont(QStringLiteral("Segoe UI"), 16));
    QPalette navy = mLabelSynchronizationHeader->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    mLabelSynchronizationHeader->setPalette(navy);
    mComboBoxSynchronization->setObjectName(QStringLiteral("ComboBox_Synchronization"));
    mComboBoxSynchronization->setGeometry(cLabelLeft, 175, cSynchronizationWidth, 21);
    mCheckBoxCloudSync->setObjectName(QStringLiteral("CheckBox_CloudSync"));
    mCheckBoxCloudSync->setGeometry(cLabelLeft, 202, cSynchronizationWidth, 17);
    mCheckBoxCloudSync->hide();
    // textChanged is also sent when code sets a different text, so SetCountryCode updates the
    // required mark in the same way as typing does.
    connect(mEditCountryCode, &QLineEdit::textChanged, this, [this] { EditCountryCodeChange(); });
}

// ---- Properties --------------------------------------------------------------------------------------------

QString TWizardStepDataSourceOptionsFrame::AreaCode() const {
    return mEditAreaCode->text();
}

void TWizardStepDataSourceOptionsFrame::SetAreaCode(const QString& aValue) {
    mEditAreaCode->setText(aValue);
}

QString TWizardStepDataSourceOptionsFrame::CountryCode() const {
    return mEditCountryCode->text();
}

void TWizardStepDataSourceOptionsFrame::SetCountryCode(const QString& aValue) {
    mEditCountryCode->setText(aValue);
}

QString TWizardStepDataSourceOptionsFrame::Synchronization() const {
    // The index is -1 while the list is empty, that is before ApplyStaticLanguage; the answer is
    // then "day" instead of a read outside the array.
    const int index = mComboBoxSynchronization->currentIndex();
    if (index < 0 || index >= static_cast<int>(cSynchronizationEntries.size()))
        return QString::fromLatin1(cSynchronizationEntries[cDayEntry].Value);
    return QString::fromLatin1(cSynchronizationEntries[index].Value);
}

void TWizardStepDataSourceOptionsFrame::SetSynchronization(const QString& aValue) {
    // Without its entries the list has nothing to select, so the call does nothing until
    // ApplyStaticLanguage has run.
    if (mComboBoxSynchronization->count() < static_cast<int>(cSynchronizationEntries.size()))
        return;
    const auto entry =
        std::find_if(cSynchronizationEntries.begin(), cSynchronizationEntries.end(),
                     [&aValue](const TSynchronizationEntry& aEntry) { return aValue == QLatin1String(aEntry.Value); });
    // The distance from the start of the array is the list index: "week" gives 3, the empty string
    // gives 0, and an unlisted value such as "month" gives 2.
    mComboBoxSynchronization->setCurrentIndex(
        entry == cSynchronizationEntries.end() ? cDayEntry : static_cast<int>(entry - cSynchronizationEntries.begin()));
}

bool TWizardStepDataSourceOptionsFrame::CloudSync() const {
    // isHidden tells only whether the box itself was hidden. isVisible would also be false while
    // the page around it is not on screen, and a ticked box would then read as false.
    return !mCheckBoxCloudSync->isHidden() && mCheckBoxCloudSync->isChecked();
}

void TWizardStepDataSourceOptionsFrame::SetCloudSync(bool aValue) {
    // A tick is accepted only once Initialize has shown the box; before that the value true ends
    // as false.
    mCheckBoxCloudSync->setChecked(aValue && !mCheckBoxCloudSync->isHidden());
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceOptionsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Enter the import number settings")));
    mLabelAreaCode->setText(FireTranslateEvent(QStringLiteral("Database area code")));
    mLabelCountryCode->setText(FireTranslateEvent(QStringLiteral("Database country code")));
    mLabelCountryCodeRequired->setText(QStringLiteral("* ") + FireTranslateEvent(QStringLiteral("Required field")));
    mLabelSynchronizationHeader->setText(FireTranslateEvent(QStringLiteral("Synchronization")));
    // Clearing drops the selection, and the first entry added becomes the current one, so the
    // wanted interval has to be selected after this call.
    mComboBoxSynchronization->clear();
    for (const TSynchronizationEntry& entry : cSynchronizationEntries)
        mComboBoxSynchronization->addItem(FireTranslateEvent(QString::fromLatin1(entry.Text)));
    mCheckBoxCloudSync->setText(FireTranslateEvent(QStringLiteral("Synchronize in the cloud")));
    // Comes last because the layout measures the captions and entries set above.
    LayOutControls();
}

bool TWizardStepDataSourceOptionsFrame::ReadyToProceed() const {
    // Only the country code is compulsory; the area code may stay empty.
    return !mEditCountryCode->text().isEmpty();
}

void TWizardStepDataSourceOptionsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    SetAreaCode(ReadTelephonyAreaCode());
    SetCountryCode(GetDefaultCountryCode());
    // Works only on a filled list, so ApplyStaticLanguage has to come before Initialize.
    mComboBoxSynchronization->setCurrentIndex(cDayEntry);
    // The tick is removed before the box is shown or hidden, so every Initialize starts without
    // cloud synchronization.
    mCheckBoxCloudSync->setChecked(false);
    mCheckBoxCloudSync->setVisible(FireGetDatasourceTypeCloudMethodEvent(mDatasourceType));
    // Called directly because textChanged stays silent when the default equals the text already
    // there; the mark and the reported state would then not be refreshed.
    EditCountryCodeChange();
}

void TWizardStepDataSourceOptionsFrame::InitializeFocus() {
    mEditAreaCode->setFocus();
    // With everything selected, the first digit typed replaces the default code.
    mEditAreaCode->selectAll();
}

// ---- Handlers ----------------------------------------------------------------------------------------------

void TWizardStepDataSourceOptionsFrame::EditCountryCodeChange() {
    // The mark gives way as soon as the text holds anything but white space.
    mLabelCountryCodeRequired->setVisible(mEditCountryCode->text().trimmed().isEmpty());
    FireStateChangedEvent();
}

void TWizardStepDataSourceOptionsFrame::LayOutControls() {
    // A longer caption moves the edits to the right; the list and the box widen for a longer entry.
    for (QLabel* label : {mLabelAreaCode, mLabelCountryCode, mLabelCountryCodeRequired, mLabelSynchronizationHeader})
        label->adjustSize();
    const int labels = std::max(mLabelAreaCode->width(), mLabelCountryCode->width());
    // The edits stay at 286 until the wider label exceeds 246 pixels. A label of 260 gives 28 +
    // 260 + 12 = 300, and the required mark then moves to 300 + 49 + 6 = 355.
    const int editLeft = std::max(cEditLeft, cLabelLeft + labels + 2 * cGap);
    mEditAreaCode->move(editLeft, mEditAreaCode->y());
    mEditCountryCode->move(editLeft, mEditCountryCode->y());
    mLabelCountryCodeRequired->move(editLeft + cEditWidth + cGap, mLabelCountryCodeRequired->y());
    // The fixed width is a minimum: a longer translated entry widens the list, a shorter one never
    // narrows it. The tick box below follows the same rule.
    mComboBoxSynchronization->resize(std::max(cSynchronizationWidth, mComboBoxSynchronization->sizeHint().width()),
                                     mComboBoxSynchronization->height());
    mCheckBoxCloudSync->resize(std::max(cSynchronizationWidth, mCheckBoxCloudSync->sizeHint().width()),
                               mCheckBoxCloudSync->height());
}
