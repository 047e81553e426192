#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"

#include "Unit_DialogService.h"
#include "Unit_ResponsiveWait.h"
#include "Unit_WizardFormPanels.h"
#include "Unit_WizardStepScriptCSDParamsFrame.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"
#include "Unit_WizardStepScriptOpenApplicationFrame.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int cClientWidth = 758;
constexpr int cClientHeight = 540;
constexpr int cButtonMargin = 8;

// The Next button's action, kept in its tag.
enum TNextActionEnum { eNextActionNext, eNextActionFinish };
const char* const cTagProperty = "Tag";

const QString cStaticWithCSDParams = QStringLiteral("StaticWithCSDParams");

bool IsMacroKind(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType) {
    return aType == eQuorvane2014CommunicationReplicatorScriptTypeServerCSD ||
           aType == eQuorvane2014CommunicationReplicatorScriptTypeCSD;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

TQuorvaneConfiguration2014ScriptWizardForm::TQuorvaneConfiguration2014ScriptWizardForm(QWidget* aOwner,
                                                                                       const QString& aScriptsFolder,
                                                                                       TClock aUtcNow)
    : QDialog(aOwner), mScriptsFolder(aScriptsFolder), mUtcNow(std::move(aUtcNow)), mPanelMain(new QWidget(this)),
      mPanelBottom(new QWidget(this)),
      mButtonTestScript(MakeWizardButton(mPanelBottom, QStringLiteral("Button_TestScript"))),
      mLabelTestScriptResult(new QLabel(mPanelBottom)),
      mButtonBack(MakeWizardButton(mPanelBottom, QStringLiteral("Button_Back"))),
      mButtonNext(MakeWizardButton(mPanelBottom, QStringLiteral("Button_Next"))),
      mButtonCancel(MakeWizardButton(mPanelBottom, QStringLiteral("Button_Cancel"))) {
    setObjectName(QStringLiteral("QuorvaneConfiguration2014ScriptWizardForm"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(cClientWidth, cClientHeight);
    setMinimumSize(cClientWidth, cClientHeight);
    InitScriptRecord(mScriptRecord);

    SetUpWizardPanels(*this, mPanelMain, mPanelBottom);

    mButtonTestScript->setText(QStringLiteral("Test script"));
    mLabelTestScriptResult->setObjectName(QStringLiteral("Label_TestScriptResult"));
    mLabelTestScriptResult->setTextFormat(Qt::PlainText);
    mButtonNext->setDefault(true);
    mButtonNext->setProperty(cTagProperty, eNextActionNext);
    connect(mButtonTestScript, &QPushButton::clicked, this, [this] { ButtonTestScriptClick(); });
    connect(mButtonBack, &QPushButton::clicked, this, [this] { ButtonBackClick(); });
    connect(mButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
    connect(mButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The form sees key releases before the focused control, for the keystrokes step.
    qApp->installEventFilter(this);
    ApplyStaticLanguage();
    RefreshButtons();
}

TQuorvaneConfiguration2014ScriptWizardForm::~TQuorvaneConfiguration2014ScriptWizardForm() {
    qApp->removeEventFilter(this);
    ClearSteps();
}

double TQuorvaneConfiguration2014ScriptWizardForm::CurrentUtcTime() {
    return DateTimeToDays(QDateTime::currentDateTimeUtc());
}

void TQuorvaneConfiguration2014ScriptWizardForm::ApplyStaticLanguage() {
    setWindowTitle(Translate(QStringLiteral("Application pop-up installation")));
    mButtonBack->setText(Translate(QStringLiteral("Back")));
    mButtonCancel->setText(Translate(QStringLiteral("Cancel")));
    mButtonNext->setText(Translate(QStringLiteral("Next")));
    UpdateNextButton();
}

void TQuorvaneConfiguration2014ScriptWizardForm::SetAlwaysNext(bool aAlwaysNext) {
    mAlwaysNext = aAlwaysNext;
    UpdateNextButton();
}

TQuorvane2014CommunicationReplicatorScriptRecord TQuorvaneConfiguration2014ScriptWizardForm::ScriptRecord() {
    mScriptRecord.IncludeCallFields = IsMacroKind(mScriptRecord.ScriptType);
    return CopyScriptRecord(mScriptRecord);
}

// ---- Runs --------------------------------------------------------------------------------------------------

int TQuorvaneConfiguration2014ScriptWizardForm::CreateScript() {
    return CreateScript({}, {});
}

int TQuorvaneConfiguration2014ScriptWizardForm::CreateScript(
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings) {
    ClearSteps();
    InitScriptRecord(mScriptRecord);
    mDatasourceFields = CopyDatasourceFieldArray(aDatasourceFields);
    mDatasourceSettings = CopyIdentifierValueArray(aDatasourceSettings);
    AddStepFrame(new TWizardStepScriptTypeFrame(mPanelMain, mDatasourceFields));
    return RunModal();
}

int TQuorvaneConfiguration2014ScriptWizardForm::UpdateScript(
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord, bool aSkipToKeys) {
    ClearSteps();
    mDatasourceFields = CopyDatasourceFieldArray(aDatasourceFields);
    mDatasourceSettings = CopyIdentifierValueArray(aDatasourceSettings);
    mScriptRecord = CopyScriptRecord(aScriptRecord);
    if (aSkipToKeys)
        AddKeystrokesStep();
    else
        AddStepForScriptType();
    return RunModal();
}

int TQuorvaneConfiguration2014ScriptWizardForm::UpdateScript(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    return UpdateScript({}, {}, aScriptRecord, false);
}

int TQuorvaneConfiguration2014ScriptWizardForm::RunModal() {
    mVisibleStep = 0;
    ShowVisibleStep();
    CenterOnScreen(*this);
    return TDialogService::ShowModal(*this);
}

// ---- Steps -------------------------------------------------------------------------------------------------

TWizardStepFrame* TQuorvaneConfiguration2014ScriptWizardForm::VisibleStepFrame() const {
    if (mVisibleStep < 0 || mVisibleStep >= static_cast<int>(mStepFrames.size()))
        return nullptr;
    return mStepFrames[mVisibleStep];
}

bool TQuorvaneConfiguration2014ScriptWizardForm::IsLastStep() const {
    return mVisibleStep == static_cast<int>(mStepFrames.size()) - 1;
}

void TQuorvaneConfiguration2014ScriptWizardForm::AddStepFrame(TWizardStepFrame* aStepFrame) {
    mStepFrames.push_back(aStepFrame);
    aStepFrame->hide();
    aStepFrame->SetOnCommandNext([this](QObject*, bool) { GoNext(); });
    aStepFrame->SetOnGetCurrentLanguageId([this](QObject*) { return FireGetCurrentLanguageIdEvent(); });
    aStepFrame->SetOnGetScriptCount([this](QObject*) { return mGetScriptCountEvent ? mGetScriptCountEvent(this) : 0; });
    aStepFrame->SetOnGetScriptFilename([this](QObject*, int aIndex) {
        return mGetScriptFilenameEvent ? mGetScriptFilenameEvent(this, aIndex) : QString();
    });
    aStepFrame->SetOnGetScriptAvailabilityRecord([this](QObject*, const QString& aFilename) {
        TScriptAvailabilityRecord record;
        InitScriptAvailabilityRecord(record);
        return mGetScriptAvailabilityRecordEvent ? mGetScriptAvailabilityRecordEvent(this, aFilename) : record;
    });
    aStepFrame->SetOnStateChanged([this](QObject*) { RefreshButtons(); });
    aStepFrame->SetOnTranslate([this](QObject*, const QString& aText) { return Translate(aText); });
    // A script step shows the working record from its start, so that its first focus finds the texts.
    if (auto* scriptStep = dynamic_cast<TWizardStepScriptFrame*>(aStepFrame))
        scriptStep->SetScriptRecord(mScriptRecord);
    aStepFrame->Initialize();
    aStepFrame->setGeometry(mPanelMain->rect());
}

void TQuorvaneConfiguration2014ScriptWizardForm::AddStepForScriptType() {
    switch (mScriptRecord.ScriptType) {
    case eQuorvane2014CommunicationReplicatorScriptTypeServerCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeCSD:
        AddStepFrame(
            new TWizardStepScriptCSDParamsFrame(mPanelMain, mDatasourceFields, mDatasourceSettings, mScriptsFolder));
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeFindApplication:
        AddStepFrame(new TWizardStepScriptFindApplicationFrame(mPanelMain, mDatasourceFields, mScriptsFolder));
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication:
        AddStepFrame(new TWizardStepScriptOpenApplicationFrame(mPanelMain, mDatasourceFields, mScriptsFolder));
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage:
        if (mScriptRecord.ScriptSubType == cStaticWithCSDParams)
            AddStepFrame(new TWizardStepScriptCSDParamsFrame(mPanelMain, mDatasourceFields, mDatasourceSettings,
                                                             mScriptsFolder));
        else
            AddStepFrame(new TWizardStepScriptOpenWebpageFrame(mPanelMain, mDatasourceFields, mScriptsFolder));
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeNone:
        break;
    }
}

void TQuorvaneConfiguration2014ScriptWizardForm::AddKeystrokesStep() {
    AddStepFrame(new TWizardStepScriptKeystrokesFrame(mPanelMain, mDatasourceFields));
}

void TQuorvaneConfiguration2014ScriptWizardForm::DropStepsAfter(int aIndex) {
    while (static_cast<int>(mStepFrames.size()) > aIndex + 1) {
        delete mStepFrames.back();
        mStepFrames.pop_back();
    }
}

void TQuorvaneConfiguration2014ScriptWizardForm::ClearSteps() {
    DropStepsAfter(-1);
    mVisibleStep = 0;
}

void TQuorvaneConfiguration2014ScriptWizardForm::ShowVisibleStep() {
    for (int index = 0; index < static_cast<int>(mStepFrames.size()); ++index)
        mStepFrames[index]->setVisible(index == mVisibleStep);
    // A test's result belongs to the step that was tested.
    mLabelTestScriptResult->clear();
    RefreshButtons();
    if (TWizardStepFrame* step = VisibleStepFrame())
        step->InitializeFocus();
}

void TQuorvaneConfiguration2014ScriptWizardForm::RefreshButtons() {
    const TWizardStepFrame* step = VisibleStepFrame();
    const bool typeStep = step == nullptr || step->StepType() == eQuorvane2014ConfigurationStepScriptType;
    mButtonBack->setVisible(mVisibleStep > 0);
    mButtonTestScript->setVisible(!typeStep);
    UpdateNextButton();
}

void TQuorvaneConfiguration2014ScriptWizardForm::UpdateNextButton() {
    const TWizardStepFrame* step = VisibleStepFrame();
    if (step == nullptr || step->StepType() == eQuorvane2014ConfigurationStepScriptType) {
        mButtonNext->hide();
        LayOutButtons();
        return;
    }
    bool finishes = false;
    switch (step->StepType()) {
    case eQuorvane2014ConfigurationStepScriptKeystrokes:
    case eQuorvane2014ConfigurationStepScriptCSDParams:
    case eQuorvane2014ConfigurationStepScriptOpenWebpage:
        finishes = true;
        break;
    case eQuorvane2014ConfigurationStepScriptFindApplication:
    case eQuorvane2014ConfigurationStepScriptOpenApplication:
        finishes = mScriptRecord.XmlSkipKeys;
        break;
    default:
        break;
    }
    mButtonNext->setProperty(cTagProperty, finishes ? eNextActionFinish : eNextActionNext);
    mButtonNext->setText(Translate(finishes && !mAlwaysNext ? QStringLiteral("Finish") : QStringLiteral("Next")));
    mButtonNext->setEnabled(step->ReadyToProceed());
    mButtonNext->show();
    LayOutButtons();
}

void TQuorvaneConfiguration2014ScriptWizardForm::LayOutButtons() {
    LayOutWizardButtons(mPanelBottom, {mButtonCancel, mButtonNext, mButtonBack});
    // The test button on the left, its result beside it.
    mButtonTestScript->move(cButtonMargin, mButtonCancel->y());
    mLabelTestScriptResult->move(mButtonTestScript->geometry().right() + 1 + cButtonMargin,
                                 mButtonTestScript->y() +
                                     (mButtonTestScript->height() - mLabelTestScriptResult->height()) / 2);
}

bool TQuorvaneConfiguration2014ScriptWizardForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::Resize && aWatched == mPanelMain) {
        for (TWizardStepFrame* step : mStepFrames)
            step->setGeometry(mPanelMain->rect());
    } else if (aEvent->type() == QEvent::Resize && aWatched == mPanelBottom) {
        LayOutButtons();
    } else if (aEvent->type() == QEvent::KeyRelease) {
        // Backspace, Left, Right and Delete edit the recorded keys wherever the focus is in the form.
        auto* widget = qobject_cast<QWidget*>(aWatched);
        auto* keystrokes = dynamic_cast<TWizardStepScriptKeystrokesFrame*>(VisibleStepFrame());
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        if (widget != nullptr && widget->window() == this && keystrokes != nullptr &&
            (key == Qt::Key_Backspace || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Delete)) {
            keystrokes->FormKeyUp(key, static_cast<QKeyEvent*>(aEvent)->modifiers());
            return true;
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

// ---- Moving on ---------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ScriptWizardForm::ButtonNextClick() {
    if (mButtonNext->property(cTagProperty).toInt() == eNextActionFinish)
        FinishScript();
    else
        GoNext();
}

void TQuorvaneConfiguration2014ScriptWizardForm::ButtonBackClick() {
    if (mVisibleStep <= 0)
        return;
    --mVisibleStep;
    ShowVisibleStep();
}

void TQuorvaneConfiguration2014ScriptWizardForm::GoNext() {
    TWizardStepFrame* step = VisibleStepFrame();
    if (step == nullptr)
        return;
    switch (step->StepType()) {
    case eQuorvane2014ConfigurationStepScriptType:
        ApplyScriptTypeChoice();
        if (IsLastStep())
            AddStepForScriptType();
        break;
    case eQuorvane2014ConfigurationStepScriptFindApplication:
    case eQuorvane2014ConfigurationStepScriptOpenApplication:
    case eQuorvane2014ConfigurationStepScriptOpenWebpage:
        TakeStepFields(dynamic_cast<TWizardStepScriptFrame*>(step));
        if (IsLastStep()) {
            AddKeystrokesStep();
        } else if (auto* keystrokes = dynamic_cast<TWizardStepScriptKeystrokesFrame*>(mStepFrames[mVisibleStep + 1])) {
            // The keys step gets what was changed here since, with the keys it holds.
            TQuorvane2014CommunicationReplicatorScriptRecord record = CopyScriptRecord(mScriptRecord);
            record.KeyStrokes = keystrokes->ScriptRecord().KeyStrokes;
            keystrokes->SetScriptRecord(record);
        }
        break;
    default:
        break;
    }
    if (IsLastStep())
        return;
    ++mVisibleStep;
    ShowVisibleStep();
}

void TQuorvaneConfiguration2014ScriptWizardForm::ApplyScriptTypeChoice() {
    auto* typeStep = dynamic_cast<TWizardStepScriptTypeFrame*>(VisibleStepFrame());
    if (typeStep == nullptr)
        return;
    const QString file = typeStep->ScriptXml();
    const TQuorvane2014CommunicationReplicatorScriptTypeEnum kind = typeStep->ScriptType();
    if (!file.isEmpty() && file != mScriptRecord.XmlFile) {
        const QString application = mScriptRecord.XmlApplication;
        LoadScriptRecordFromXml(file, FireGetCurrentLanguageIdEvent(), mScriptRecord, mScriptsFolder);
        mScriptRecord.XmlApplication = application;
        for (TQuorvane2014CommunicationScriptCSDFieldRecord& definition : mScriptRecord.CSDParamDefinitions)
            if (definition.ValueType == eQuorvane2014CommunicationCSDParamValueTypeString)
                definition.DefaultValue = ResolveFieldTypePlaceholders(definition.DefaultValue.toString());
        // The parameter values start as the file's defaults: they are filled in the same way.
        for (TQuorvane2014CommunicationIdentifierValueRecord& parameter : mScriptRecord.CSDParams)
            if (VariantKind(parameter.Value) == TVariantKind::Text)
                parameter.Value = ResolveFieldTypePlaceholders(parameter.Value.toString());
        mScriptRecord.ApplicationCaption = ResolveFieldTypePlaceholders(mScriptRecord.ApplicationCaption);
        mScriptRecord.ApplicationExePath = ResolveFieldTypePlaceholders(mScriptRecord.ApplicationExePath);
        mScriptRecord.ApplicationArguments = ResolveFieldTypePlaceholders(mScriptRecord.ApplicationArguments);
        mScriptRecord.WebPage = ResolveFieldTypePlaceholders(mScriptRecord.WebPage);
        DropStepsAfter(mVisibleStep);
    } else if (file.isEmpty() && (!mScriptRecord.XmlFile.isEmpty() || kind != mScriptRecord.ScriptType)) {
        InitScriptRecord(mScriptRecord);
        mScriptRecord.ScriptType = kind;
        DropStepsAfter(mVisibleStep);
    }
}

QString TQuorvaneConfiguration2014ScriptWizardForm::ResolveFieldTypePlaceholders(const QString& aText) const {
    QString text = aText;
    for (const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& field : mDatasourceFields)
        text.replace(QStringLiteral("%(") + field.FieldType + QLatin1Char(')'),
                     QStringLiteral("$(") + field.FieldLabel + QLatin1Char(')'), Qt::CaseInsensitive);
    for (const QString& type : DatasourceFieldTypeNames())
        text.remove(QStringLiteral("%(") + type + QLatin1Char(')'), Qt::CaseInsensitive);
    return text;
}

void TQuorvaneConfiguration2014ScriptWizardForm::TakeStepFields(TWizardStepScriptFrame* aStepFrame) {
    if (aStepFrame == nullptr)
        return;
    const TQuorvane2014CommunicationReplicatorScriptRecord record = aStepFrame->ScriptRecord();
    mScriptRecord.Name = record.Name;
    mScriptRecord.Enabled = record.Enabled;
    mScriptRecord.AutoExecute = record.AutoExecute;
    switch (aStepFrame->StepType()) {
    case eQuorvane2014ConfigurationStepScriptFindApplication:
        mScriptRecord.ApplicationExePath = record.ApplicationExePath;
        mScriptRecord.ApplicationStartWhenNotActive = record.ApplicationStartWhenNotActive;
        mScriptRecord.ApplicationCaption = record.ApplicationCaption;
        break;
    case eQuorvane2014ConfigurationStepScriptOpenApplication:
        mScriptRecord.ApplicationExePath = record.ApplicationExePath;
        mScriptRecord.ApplicationArguments = record.ApplicationArguments;
        break;
    case eQuorvane2014ConfigurationStepScriptOpenWebpage:
        mScriptRecord.WebPage = record.WebPage;
        break;
    default:
        break;
    }
}

void TQuorvaneConfiguration2014ScriptWizardForm::FinishScript() {
    if (IsLastStep()) {
        auto* step = dynamic_cast<TWizardStepScriptFrame*>(VisibleStepFrame());
        if (step != nullptr && (step->StepType() == eQuorvane2014ConfigurationStepScriptKeystrokes ||
                                step->StepType() == eQuorvane2014ConfigurationStepScriptCSDParams))
            mScriptRecord = step->ScriptRecord();
        else
            TakeStepFields(step);
    }
    mScriptRecord.LastModified = mUtcNow();
    accept();
}

void TQuorvaneConfiguration2014ScriptWizardForm::ButtonTestScriptClick() {
    mLabelTestScriptResult->clear();
    mLabelTestScriptResult->repaint();
    auto* step = dynamic_cast<TWizardStepScriptFrame*>(VisibleStepFrame());
    const bool executed =
        step != nullptr && mTestScriptEvent && mTestScriptEvent(this, step->ScriptRecord(), mDatasourceFields);
    if (ApplicationEnding())
        return;
    mLabelTestScriptResult->setText(executed ? Translate(QStringLiteral("Script executed successfully"))
                                             : Translate(QStringLiteral("Failed to execute script")));
    mLabelTestScriptResult->adjustSize();
    LayOutButtons();
}

// ---- Events ------------------------------------------------------------------------------------------------

QString TQuorvaneConfiguration2014ScriptWizardForm::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

quint16 TQuorvaneConfiguration2014ScriptWizardForm::FireGetCurrentLanguageIdEvent() {
    return mGetCurrentLanguageIdEvent ? mGetCurrentLanguageIdEvent(this) : quint16(9);
}
