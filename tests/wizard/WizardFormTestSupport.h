/*
 * Puts a wizard form on a temporary presets folder and connects its callbacks to the fixture, so a
 * test can steer the form and see what it asked for. Start or StartUpdate shows the window, which
 * has to come first because the driver methods work on visible pages only. A request for data is
 * merely recorded in mTestReads, and the wizard gets no reply until AnswerTestRead sends one. The
 * page classes keep their content in public members that a test reaches through VisibleAs or
 * Pages. TearDown destroys the form while everything its callbacks refer to still exists.
 */
#pragma once

#include "../TestApplication.h"
#include "WizardDriver.h"
#include "Unit_DialogService.h"
#include "Unit_JsonModel.h"
#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"
#include "Unit_QuorvaneConfiguration2014WizardForm.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// The recognition wizard driven through its window, with the program's pool of kinds, test settings pages that keep
// what is written into them, and test pages for the steps whose pages come from creators. Test reads are recorded
// and answered by the test.

using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;
using TSettings = TQuorvane2014CommunicationIdentifierValueRecordArray;
using TScripts = TQuorvane2014CommunicationReplicatorScriptRecordArray;
using TTemplate = TQuorvane2014CommunicationNotificationTemplateRecord;
using TCommandRecord = TQuorvane2014CommunicationCommandReplicatorInfoRecord;
using TEventRecord = TQuorvane2014CommunicationEventReplicatorInfoRecord;

// A settings page of any kind that hands back exactly the settings written into it.
class TTestSettingsFrame : public TWizardStepDataSourceSettingsFrame {
public:
    using TWizardStepDataSourceSettingsFrame::TWizardStepDataSourceSettingsFrame;

    // Hands back the stored copy without adding defaults or checking entries, so a comparison
    // shows exactly what was written.
    TSettings DatasourceSettings() const override { return Settings; }
    // Stores before it fires, so a listener that asks for DatasourceSettings during the event
    // already gets the new values.
    void SetDatasourceSettings(const TSettings& aSettings) override {
        Settings = aSettings;
        FireStateChangedEvent();
    }

    // Assigning to this member directly changes the content without an event;
    // SetDatasourceSettings does both.
    TSettings Settings;
};

// Fields page whose content and validity the test decides. The frame base makes it a page of the
// window, the interface base declares the access to its fields. Unlike the settings page it fires
// no event when fields are set.
class TTestFieldsFrame : public TWizardStepFrame, public IWizardStepDataSourceFieldsFrame {
public:
    TTestFieldsFrame(QWidget* aOwner, TFields aFields, QString aDatasourceIdentifier, bool aWithFieldTypes)
        : TWizardStepFrame(aOwner), Fields(std::move(aFields)), DatasourceIdentifier(std::move(aDatasourceIdentifier)),
          WithFieldTypes(aWithFieldTypes) {}

    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepDatasourceFields;
    }
    TFields DatasourceFields() override { return Fields; }
    void SetDatasourceFields(const TFields& aFields) override { Fields = aFields; }
    // Returns the switch OK, true at first; a test sets it to false to have the page report fields
    // that are not in order.
    bool FieldsOK() override { return OK; }
    // The two callbacks are kept, not called, so a test can invoke them and see which codes come
    // back.
    void SetOnGetAreaCode(TGetStringEvent aEvent) override { GetAreaCode = std::move(aEvent); }
    void SetOnGetCountryCode(TGetStringEvent aEvent) override { GetCountryCode = std::move(aEvent); }

    TFields Fields;
    const QString DatasourceIdentifier;
    // Only whether field types were passed is kept, not the pointer, so the page does not depend
    // on the lifetime of the caller's array.
    const bool WithFieldTypes;
    bool OK = true;
    TGetStringEvent GetAreaCode;
    TGetStringEvent GetCountryCode;
};

// Notification page that holds one template and returns it as last set. Its fields are const: they
// arrive once, at construction, and a page with other fields has to be a new object.
class TTestClientNotificationFrame : public TWizardStepFrame, public IWizardStepClientNotificationFrame {
public:
    TTestClientNotificationFrame(QWidget* aOwner, TFields aFields, bool aSingleFrameWizard)
        : TWizardStepFrame(aOwner), Fields(std::move(aFields)) {
        SetSingleFrameWizard(aSingleFrameWizard);
    }

    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepClientNotification;
    }
    TTemplate NotificationTemplate() override { return Template; }
    void SetNotificationTemplate(const TTemplate& aTemplate) override { Template = aTemplate; }

    const TFields Fields;
    TTemplate Template;
};

// Scripts page that keeps the script names, fields and settings it is made with for comparison,
// and logs calls instead of acting on them: Opened lists the scripts to open, Ticks counts the
// seconds.
class TTestScriptsFrame : public TWizardStepFrame, public IWizardStepScriptsFrame {
public:
    TTestScriptsFrame(QWidget* aOwner, QStringList aEnabledScripts, QString aPrimaryScript, TFields aFields,
                      TSettings aSettings, QString aXmlApplication, bool aSingleFrameWizard)
        : TWizardStepFrame(aOwner), EnabledScripts(std::move(aEnabledScripts)),
          PrimaryScript(std::move(aPrimaryScript)), Fields(std::move(aFields)), Settings(std::move(aSettings)),
          XmlApplication(std::move(aXmlApplication)) {
        SetSingleFrameWizard(aSingleFrameWizard);
    }

    TQuorvane2014ConfigurationStepEnum StepType() const override { return eQuorvane2014ConfigurationStepScripts; }
    // With a single frame the page counts as ready even without a script; otherwise ScriptList
    // needs at least one entry.
    bool ReadyToProceed() const override { return SingleFrameWizard() || !ScriptList.empty(); }
    TScripts Scripts() override { return ScriptList; }
    // Changes the list without an event, and with it possibly ReadyToProceed; Choose is the
    // variant that also reports the change.
    void SetScripts(const TScripts& aScripts) override { ScriptList = aScripts; }
    void OpenScript(const QString& aXmlFile, bool aSkipToKeys) override { Opened.append({aXmlFile, aSkipToKeys}); }
    void SecondTick() override { ++Ticks; }

    // Raises the base class's event on behalf of the test and passes on its result.
    bool Test(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript, const TFields& aFields) {
        return FireTestScriptEvent(aScript, aFields);
    }
    void ShowWizard(bool aShow) { FireShowWizardFormEvent(aShow); }
    // The user's scripts: the wizard learns that the page may now be left.
    void Choose(const TScripts& aScripts) {
        ScriptList = aScripts;
        FireStateChangedEvent();
    }

    const QStringList EnabledScripts;
    const QString PrimaryScript;
    const TFields Fields;
    const TSettings Settings;
    const QString XmlApplication;
    TScripts ScriptList;
    // Pairs of file name and the skip-to-keys flag, in the order of the calls.
    QList<QPair<QString, bool>> Opened;
    int Ticks = 0;
};

// One recorded request for data. The members stand in the order of the braces in the request
// callback; Kind and Id are both strings, so swapping them would still compile and mix them up
// silently.
struct TTestRead {
    QString Kind;
    QString Id;
    TSettings Settings;
    int Count = 0;
    bool CloudSync = false;
};

// Builds a field in one expression. The definition comes before the test value, so a field with
// only a test value passes an empty definition, as in Field("Tel", "Phone number", "",
// "0201234567").
inline TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel, const QString& aType,
                                                                       const QString& aDefinition = QString(),
                                                                       const QString& aTestValue = QString()) {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.FieldType = aType;
    field.FieldDefinition = aDefinition;
    field.DefaultTestValue = aTestValue;
    return field;
}

// Sets the script type together with the page address; the address may hold field references such
// as $(Tel).
inline TQuorvane2014CommunicationReplicatorScriptRecord WebScript(const QString& aName, const QString& aWebPage) {
    TQuorvane2014CommunicationReplicatorScriptRecord script;
    script.Name = aName;
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage;
    script.WebPage = aWebPage;
    return script;
}

// One data source of a preset file.
struct TPresetDatasource {
    // Also the start of the caption: WritePreset describes the source "Cloud" as "Cloud way".
    QString Id;
    QString Type;
    QString Extra; // more child elements, as XML
};

// The two ways of the preset "Atlas": a local export with a script that starts opened, and the cloud.
inline const TPresetDatasource cLocalSource{
    "Local", "excel",
    "<basesetting><identifier>Sheet</identifier><value>Contacts</value></basesetting>"
    "<script><filename>b.xml</filename><initialstate>opened</initialstate><primary>yes</primary></script>"
    "<stepheader><steptype>datasourcesettings</steptype><header><default>Choose the export</default></header>"
    "</stepheader>"};
// Uses the same kind, "Act", as the record from Recognition, and no script, so the two sources
// differ in kind, header and scripts.
inline const TPresetDatasource cCloudSource{
    "Cloud", "Act",
    "<stepheader><steptype>datasourcesettings</steptype><header><default>Sign in to Atlas</default></header>"
    "</stepheader>"};

// The driver is a protected base, which lets the test bodies, being derived classes, call its
// methods without a prefix.
class WizardFormTest : public testing::Test, protected TWizardDriver {
protected:
    QWidget* DrivenWizard() const override { return mWizard.get(); }

    // Widgets need an application object, so it is ensured once before the first fixture of the
    // suite creates the window.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        // Installed before the form is made, so messages during its construction are caught too.
        // The handler reads mAnswer at each message, so a test can change the answer halfway
        // through a run.
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            mMessages.push_back(aMessage.Text);
            return mAnswer;
        });
        mWizard = std::make_unique<TQuorvaneConfiguration2014WizardForm>(nullptr, mFolder.path());
        TQuorvaneConfiguration2014WizardForm& wizard = *mWizard;
        // The questions about kinds go to the pool itself, so headers, base methods and flags are
        // the program's own.
        wizard.SetOnGetDatasourceTypeCount([this](QObject*) { return mPool.DatasourceTypeCount(); });
        wizard.SetOnGetDatasourceTypeIdentifier(
            [this](QObject*, int aIndex) { return mPool.GetDatasourceTypeIdentifier(aIndex); });
        wizard.SetOnGetDatasourceTypeHeader(
            [this](QObject*, const QString& aType) { return mPool.GetDatasourceTypeHeader(aType); });
        wizard.SetOnGetDatasourceTypeSubheader(
            [this](QObject*, const QString& aType) { return mPool.GetDatasourceTypeSubheader(aType); });
        wizard.SetOnGetDatasourceTypeBaseMethod(
            [this](QObject*, const QString& aType) { return mPool.GetDatasourceTypeBaseMethod(aType); });
        wizard.SetOnGetDatasourceTypeHiddenMethod(
            [this](QObject*, const QString& aType) { return mPool.GetDatasourceTypeHiddenMethod(aType); });
        wizard.SetOnGetDatasourceTypeCloudMethod(
            [this](QObject*, const QString& aType) { return mPool.GetDatasourceTypeCloudMethod(aType); });
        wizard.SetOnGetDatasourceTypeLiveSearchMethod(
            [this](QObject*, const QString& aType) { return mPool.GetDatasourceTypeLiveSearchMethod(aType); });
        // Each kind gets the same page class; only the kind and the header taken from the pool
        // differ.
        wizard.SetOnGetDatasourceTypeStepFrame([this](QObject*, QWidget* aOwner, const QString& aKind) {
            return new TTestSettingsFrame(aOwner, aKind, mPool.GetDatasourceTypeHeader(aKind));
        });
        wizard.SetOnDatasourceConfigurationStarted([this](QObject*, const QString& aKind) { mStarted.append(aKind); });
        // Records the request and returns at once. The wizard is then waiting, and a test can
        // inspect the request before answering it.
        wizard.SetOnDatasourceRequestData([this](QObject*, const QString& aKind, const QString& aId,
                                                 const TSettings& aSettings, int aCount, bool aCloudSync) {
            mTestReads.push_back({aKind, aId, aSettings, aCount, aCloudSync});
        });
        // A predictable text: for the settings in Recognition, one entry of kind "Act", it gives
        // "Act with 1 settings".
        wizard.SetOnGetDatasourceSummary([](QObject*, const QString& aType, const TSettings& aSettings) {
            return aType + " with " + QString::number(aSettings.size()) + " settings";
        });
        wizard.SetOnWizardFinished([this](QObject*, const TCommandRecord& aRecord) { mFinished = aRecord; });
        // The counter shows whether the wizard made a new fields page or kept the one it had. The
        // array of strings is not passed on to the page.
        wizard.SetFieldsFrameCreator([this](QWidget* aOwner, const TFields& aFields, const TStringArrayArray&,
                                            const QString& aKind, const TFieldTypesArray* aFieldTypes) {
            ++mFieldsPagesMade;
            return new TTestFieldsFrame(aOwner, aFields, aKind, aFieldTypes != nullptr);
        });
        wizard.SetClientNotificationFrameCreator([](QWidget* aOwner, const TFields& aFields, bool aSingle) {
            return new TTestClientNotificationFrame(aOwner, aFields, aSingle);
        });
        // The second list of script names is left unnamed and does not reach the page, so tests
        // see the enabled ones only.
        wizard.SetScriptsFrameCreator([](QWidget* aOwner, const QStringList& aEnabled, const QStringList&,
                                         const QString& aPrimary, const TFields& aFields, const TSettings& aSettings,
                                         const QString& aXmlApplication, bool aSingle) {
            return new TTestScriptsFrame(aOwner, aEnabled, aPrimary, aFields, aSettings, aXmlApplication, aSingle);
        });
    }

    void TearDown() override {
        // Explicit, because members declared after mWizard, such as mTestReads, are destroyed
        // before it, and its callbacks write to them. The message handler is still in place here
        // and can answer a question asked on closing.
        mWizard.reset();
        // The handler is held outside the fixture and captures this, so it must not outlive the
        // test.
        TDialogService::SetOnMessage({});
    }

    // A listed recognition of Atlas, read through its cloud method.
    static TEventRecord Recognition() {
        TEventRecord record;
        // Comes before the assignments, which then replace the initial values of the members a
        // test cares about.
        InitReplicatorInfoRecord(record);
        record.ReplicatorId = "R1";
        record.ApplicationName = "Atlas";
        record.DatasourceType = "Act";
        record.DatasourceSettings = {{"Url", "https://atlas"}};
        record.DatasourceFields = {Field("Tel", "Phone number", "", "0201234567"), Field("Firm", "Custom field")};
        record.AutoUpdateFlags = "hour";
        record.NumberSettings = {{"AreaCode", "20"}, {"CountryCode", "31"}};
        // Refers to the field "Firm" by its label, as the script below does to "Tel"; renaming a
        // field in the list above means changing these too.
        record.NotificationTemplate = {"Call", {"$(Firm)"}};
        record.Scripts = {WebScript("Open", "https://atlas/$(Tel)")};
        // A Windows path that does not exist in mFolder. Its file name leads to the preset
        // "Atlas", which a test supplies with WritePreset.
        record.WizardSettings = {{"xmlfile", R"(C:\Program Files\Quorvane\applications\Atlas.xml)"}};
        return record;
    }

    // A preset file aName.xml in the presets folder.
    void WritePreset(const QString& aName, const std::vector<TPresetDatasource>& aDatasources) {
        // The parts are joined without escaping, so Id and Type must be free of XML special
        // characters and Extra must be well-formed.
        QString xml = "<application>";
        for (const TPresetDatasource& datasource : aDatasources)
            xml += "<datasource><id>" + datasource.Id + "</id><description><default>" + datasource.Id +
                   " way</default></description><type>" + datasource.Type + "</type>" + datasource.Extra +
                   "</datasource>";
        xml += "</application>";
        // An existing preset of the same name is overwritten. The file is closed when the method
        // returns, so its content can be read from then on.
        QFile file(QDir(mFolder.path()).filePath(aName + ".xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
    }

    // A new run, the window shown.
    void Start() {
        // The run is prepared before the window appears, so the first page a test sees belongs to
        // the new run.
        mWizard->CreateReplicator();
        mWizard->show();
    }

    void StartUpdate(const TEventRecord& aRecord, TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aKind) {
        mWizard->UpdateReplicator(aRecord, aKind);
        mWizard->show();
    }

    // The answer to the last test read: a phone and a company field.
    void AnswerTestRead(const QString& aFailReason = QString()) {
        // A failure here ends only this method, not the calling test. It means that the wizard has
        // not asked for data yet.
        ASSERT_FALSE(mTestReads.empty());
        TJsonValue result;
        ASSERT_TRUE(JsonParse(QByteArray(R"({"DatasourceFields":[
            {"FieldLabel":"Phone","Identifier":"1","FieldType":"Phone number"},
            {"FieldLabel":"Company","Identifier":"2","FieldType":"Custom field"}],
            "DatasourceRows":[["0201234567","Atlas"]]})"),
                              result));
        // Answers under the Id of the latest request; earlier ones stay unanswered. The fields and
        // the row go along even when a fail reason is given.
        mWizard->DatasourceRequestDataResponse(mTestReads.back().Id, aFailReason, &result);
    }

    // From the settings page to the page after its fields page.
    void TestReadAndFields() {
        // Leaving the settings page has to trigger the request that the next line answers.
        Next();
        AnswerTestRead();
        // The fields page may be left out of a run, and a second Next would then skip past the
        // page the test wants.
        if (Step() == eQuorvane2014ConfigurationStepDatasourceFields)
            Next();
    }

    // The options page left with a country code, which the system may not give.
    void PassOptions() {
        auto* options = VisibleAs<TWizardStepDataSourceOptionsFrame>();
        ASSERT_NE(options, nullptr);
        // Set before the click, because Click reports a failure on a disabled button.
        options->SetCountryCode("31");
        Next();
    }

    QTemporaryDir mFolder;
    // Declared before mWizard, so it outlives the form that queries it.
    TQuorvaneConfiguration2014DatasourcePool mPool;
    std::unique_ptr<TQuorvaneConfiguration2014WizardForm> mWizard;
    QStringList mStarted;
    std::vector<TTestRead> mTestReads;
    // Empty until the wizard finishes, which tells a run that ended from one still open.
    std::optional<TCommandRecord> mFinished;
    int mFieldsPagesMade = 0;
    QStringList mMessages;
    QMessageBox::StandardButton mAnswer = QMessageBox::No;
};
