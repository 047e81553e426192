/*
 * Offers the ways to begin a script and passes the choice on through two values that belong
 * together, the script type and the file name. Initialize asks for the predefined scripts through
 * the Fire events, keeps those that Offered accepts, and fills the combo box and a list of file
 * names in step. A click on a button or a combo item sets both values and then fires the next
 * command, so they must be complete before that call.
 */
#include "Unit_WizardStepScriptTypeFrame.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int cControlWidth = 732;

QLabel* MakeSectionLabel(QWidget* aParent, const QString& aName, int aTop) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PixelFont(QStringLiteral("Segoe UI"), 16));
    label->move(12, aTop);
    return label;
}

QCommandLinkButton* MakeKindButton(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* button = new QCommandLinkButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aBounds);
    return button;
}

} // namespace

// Members are built in the order the header declares them, whatever the order here, and Qt's
// default tab order follows the creation of the widgets. Reordering the declarations would
// therefore change how Tab walks through the step.
TWizardStepScriptTypeFrame::TWizardStepScriptTypeFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields)
    : TWizardStepFrame(aOwner), mDatasourceFields(CopyDatasourceFieldArray(aDatasourceFields)),
      mLabelNewScript(MakeSectionLabel(this, QStringLiteral("Label_NewScript"), 68)),
      mButtonFindApplication(
          MakeKindButton(this, QStringLiteral("Button_FindApplication"), QRect(12, 95, cControlWidth, 60))),
      mButtonOpenApplication(
          MakeKindButton(this, QStringLiteral("Button_OpenApplication"), QRect(12, 155, cControlWidth, 59))),
      mButtonOpenWebpage(MakeKindButton(this, QStringLiteral("Button_OpenWebpage"), QRect(12, 215, cControlWidth, 59))),
      mLabelExistingScript(MakeSectionLabel(this, QStringLiteral("Label_ExistingScript"), 292)),
      mComboBoxExistingScript(new QComboBox(this)) {
    connect(mButtonFindApplication, &QCommandLinkButton::clicked, this,
            [this] { ChooseKind(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication); });
    connect(mButtonOpenApplication, &QCommandLinkButton::clicked, this,
            [this] { ChooseKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication); });
    connect(mButtonOpenWebpage, &QCommandLinkButton::clicked, this,
            [this] { ChooseKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage); });
    mComboBoxExistingScript->setObjectName(QStringLiteral("ComboBox_ExistingScript"));
    mComboBoxExistingScript->setGeometry(12, 327, cControlWidth, 23);
    // Choosing the item that is shown chooses too: the wizard then moves on at once.
    connect(mComboBoxExistingScript, &QComboBox::activated, this,
            [this](int aIndex) { ComboBoxExistingScriptChange(aIndex); });
}

void TWizardStepScriptTypeFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Add a new script")));
    mLabelNewScript->setText(FireTranslateEvent(QStringLiteral("Make your own script")));
    mLabelNewScript->adjustSize();
    mButtonFindApplication->setText(FireTranslateEvent(QStringLiteral("Perform an action in an active application")));
    mButtonFindApplication->setDescription(
        FireTranslateEvent(QStringLiteral("The application can be started if it is not active")));
    mButtonOpenApplication->setText(FireTranslateEvent(QStringLiteral("Start an application")));
    mButtonOpenWebpage->setText(FireTranslateEvent(QStringLiteral("Open a webpage")));
    mLabelExistingScript->setText(FireTranslateEvent(QStringLiteral("Use a predefined script")));
    mLabelExistingScript->adjustSize();
    mComboBoxExistingScript->setPlaceholderText(FireTranslateEvent(QStringLiteral("Choose a predefined script")));
}

void TWizardStepScriptTypeFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // Silences the combo box until the method returns, so that clearing, filling and deselecting
    // reach no listener.
    const QSignalBlocker filling(mComboBoxExistingScript);
    mComboBoxExistingScript->clear();
    // The names are emptied together with the items, so running Initialize again rebuilds both
    // without duplicates.
    mComboBoxExistingScriptFilenames.clear();
    const int count = FireGetScriptCountEvent();
    for (int index = 0; index < count; ++index) {
        const QString key = FireGetScriptFilenameEvent(index);
        const TScriptAvailabilityRecord availability = FireGetScriptAvailabilityRecordEvent(key);
        if (!Offered(availability))
            continue;
        // Only offered scripts get an entry, so a combo index is an index into this list and not
        // the one used in the loop. If the second of three scripts is refused, combo index 1 is
        // the third script.
        mComboBoxExistingScriptFilenames.append(key);
        mComboBoxExistingScript->addItem(availability.Caption.isEmpty() ? key : availability.Caption);
    }
    // With index -1 no item is current, which is when the combo box shows its placeholder text;
    // filling it may have selected the first item.
    mComboBoxExistingScript->setCurrentIndex(-1);
}

// A script passes when each label and each type it requires is found among the fields. Empty
// requirement lists pass, and one field may meet several requirements. With a single field
// labelled "phone", a script requiring "Phone" passes this part, while one requiring "Phone" and
// "Email" is refused.
bool TWizardStepScriptTypeFrame::Offered(const TScriptAvailabilityRecord& aAvailability) const {
    // Without fields only unlinked scripts go on, and even those are refused below if they require
    // a label or a type.
    if (!aAvailability.UnlinkedScript && mDatasourceFields.empty())
        return false;
    const bool fieldsPresent = std::all_of(
        aAvailability.RequiredRecognitionFields.begin(), aAvailability.RequiredRecognitionFields.end(),
        [this](const QString& aLabel) {
            return std::any_of(mDatasourceFields.begin(), mDatasourceFields.end(), [&aLabel](const auto& aField) {
                return aField.FieldLabel.compare(aLabel, Qt::CaseInsensitive) == 0;
            });
        });
    const bool typesPresent = std::all_of(
        aAvailability.RequiredRecognitionTypes.begin(), aAvailability.RequiredRecognitionTypes.end(),
        [this](TQuorvane2014CommunicationDatasourceFieldTypeEnum aType) {
            // The field holds its type as a name, so it is converted before it can be compared
            // with the required enum value.
            return std::any_of(mDatasourceFields.begin(), mDatasourceFields.end(),
                               [aType](const auto& aField) { return FieldTypeFromName(aField.FieldType) == aType; });
        });
    return fieldsPresent && typesPresent;
}

void TWizardStepScriptTypeFrame::ChooseKind(TQuorvane2014CommunicationReplicatorScriptTypeEnum aScriptType) {
    mScriptType = aScriptType;
    // Drops the file name of an earlier predefined choice, which would otherwise remain beside the
    // new type when the user comes back and picks a kind.
    mScriptXml.clear();
    FireCommandNextEvent(false);
}

void TWizardStepScriptTypeFrame::ComboBoxExistingScriptChange(int aIndex) {
    // Guards the at() below, which needs an index inside the list.
    if (aIndex < 0 || aIndex >= mComboBoxExistingScriptFilenames.size())
        return;
    // None marks the choice as predefined and replaces a kind chosen earlier.
    mScriptType = eQuorvane2014CommunicationReplicatorScriptTypeNone;
    // The list holds names without the extension, so an entry "Sample" becomes "Sample.xml".
    mScriptXml = mComboBoxExistingScriptFilenames.at(aIndex) + QStringLiteral(".xml");
    FireCommandNextEvent(false);
}
