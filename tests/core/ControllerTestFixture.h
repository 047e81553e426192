#pragma once

// The controller with recording windows, a test cloud and the stand-ins of the system, for the tests of its concerns.
#include "../EventLoopTestSupport.h"
#include "../SignInTestSupport.h"
#include "../StandInTestInstallation.h"
#include "../platform/InstanceSocketHelpers.h"
#include "../transport/CompanionLibraryCopies.h"
#include "QuorvaneConfiguration2014TestParts.h"
#include "TestCloud.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_DialogService.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_QuorvaneConfiguration2014SplashForm.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SecurityHelpers.h"
#include "Unit_SystemHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

inline void PrintTo(const QString& aText, std::ostream* aStream) {
    *aStream << '"' << aText.toStdString() << '"';
}

// The controller's private side, for the tests: the tick without the timer, the countdowns and the forms.
class TQuorvaneConfiguration2014Probe {
public:
    explicit TQuorvaneConfiguration2014Probe(TQuorvaneConfiguration2014& aController) : mController(aController) {}

    // From now on a second passes when the test says so.
    void StopTimer() { mController.mSecondTimer->stop(); }
    bool TimerActive() const { return mController.mSecondTimer->isActive(); }
    void TimerTick() { mController.SecondTimerTimer(); }
    void Tick() { mController.SecondTick(); }
    int& SecondCounter() { return mController.mSecondCounter; }
    int& ListCountdown() { return mController.mSecondsUntilRequestReplicatorList; }
    int& ProgressCountdown() { return mController.mSecondsUntilRequestReplicatorProgress; }
    int& SchedulerCountdown() { return mController.mSecondsUntilCheckScheduler; }
    QString& SchedulerReplicatorId() { return mController.mSecondsUntilCheckSchedulerIntegrationGuid; }
    const TQuorvane2014CommunicationEventGetTokenResultRecord& SignInResult() const {
        return mController.mSignInResultRecord;
    }
    const std::vector<TQuorvane2014CommunicationEventReplicatorInfoRecord>& ReplicatorList() const {
        return mController.mReplicatorList;
    }
    TSelvorStateEnum SelvorState() const { return mController.mSelvorState; }
    int SelvorAsyncErrorCounter() const { return mController.mSelvorAsyncErrorCounter; }
    bool StoreDatasourceSettingsLocal() const { return mController.mStoreDatasourceSettingsLocal; }
    void ListAnswered(const QString& aResponse) { mController.ReplicatorListAnswered(aResponse); }
    void QueueLog(const QString& aText) { mController.QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib, aText); }
    // Sends the queued cloud log records now.
    void FlushLog() { mController.mDantroQueue->FlushDantroQueue(false); }
    TQuorvaneConfiguration2014LoginForm& LoginForm() { return *mController.mLoginForm; }
    // The local log as its window shows it.
    QStringList LogLines() {
        mController.mLogForm->ShowLogForm();
        return mController.mLogForm->LogForm()
            ->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Logs"))
            ->toPlainText()
            .split(u'\n');
    }
    QWidget& SplashForm() { return *mController.mSplashForm; }
    QObject* MessageHandler() { return mController.mMessageHandler.get(); }
    void OpenWebConfigurator() { mController.OpenWebConfigurator(); }
    // The settings page of aKind as the controller hands it to the wizard.
    TWizardStepDataSourceSettingsFrame* DatasourceTypeStepFrame(const QString& aKind) {
        return mController.WizardFormGetDatasourceTypeStepFrame(nullptr, aKind);
    }
    const QMap<QString, QString>& LocalDatasourceSettings() const { return mController.mZARNLocalDatasourceSettings; }

private:
    TQuorvaneConfiguration2014& mController;
};

namespace {

constexpr int cWaitMs = 10000;

inline QString ThisComputer() {
    return GetLocalComputerName(QString());
}

// Without aProgressUrl the test cloud gives the recognition its own progress address.
inline QByteArray Recognition(const QString& aId, const QString& aName, const QString& aCreatorComputer,
                              const std::optional<QString>& aProgressUrl = std::nullopt) {
    QJsonObject record{{QStringLiteral("ReplicatorId"), aId},
                       {QStringLiteral("ApplicationName"), aName},
                       {QStringLiteral("Enabled"), true},
                       {QStringLiteral("DatasourceType"), QStringLiteral("hubspot simple")},
                       {QStringLiteral("CreatorComputerName"), aCreatorComputer}};
    if (aProgressUrl)
        record.insert(QStringLiteral("ProgressUrl"), *aProgressUrl);
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }

    void SetUp() override {
        ForgetSignIn();
        WriteLanguageId(cLanguageIdEnglish);
        mCloud.AddAccount(mAccount);
        mCloud.SetRecognitions({Recognition(QStringLiteral("{B}"), QStringLiteral("beta"), ThisComputer()),
                                Recognition(QStringLiteral("{A}"), QStringLiteral("Alpha"), ThisComputer())});
    }

    void TearDown() override {
        mProbe.reset();
        mController.reset();
    }

    void Start() {
        mProbe.reset();
        mController.reset();
        TQuorvaneConfiguration2014Parts parts;
        parts.Library = &TrustedCompanionLibrary();
        parts.SignInApi = mCloud.SignInApi();
        parts.WebConfigurator = mCloud.Url(QStringLiteral("/configurator/"));
        parts.WebConfiguratorPartner = mCloud.Url(QStringLiteral("/partner-configurator/"));
        parts.UtcNow = [this] { return mNow; };
        parts.ProgramFolder = mProgramFolder;
        // Nothing is ever started with administrator rights by a test: the start is recorded.
        parts.RunElevated = [this](const QString& aProgram, const QStringList& aArguments) {
            mElevated << (QStringList{aProgram} + aArguments);
            return 42;
        };
        if (!mProgramsConfigurationWindow)
            parts.CreateConfigurationForm = [this] {
                auto form = std::make_unique<TRecordingConfigurationForm>();
                mForm = form.get();
                return form;
            };
        parts.CreateWizardForm = [this] {
            auto wizard = std::make_unique<TRecordingWizardForm>();
            mWizard = wizard.get();
            return wizard;
        };
        parts.CreateDatasourcePool = [this] {
            auto pool = std::make_unique<TRecordingDatasourcePool>();
            pool->CloudMethods << QStringLiteral("hubspot simple");
            mPool = pool.get();
            return pool;
        };
        parts.CreateScriptManager = [this] {
            auto scripts = std::make_unique<TRecordingScriptManager>();
            mScripts = scripts.get();
            return scripts;
        };
        mController = std::make_unique<TQuorvaneConfiguration2014>(std::move(parts));
        mProbe.emplace(*mController);
        mProbe->StopTimer();
        mController->Start();
    }

    // With remembered credentials the controller signs in at start.
    void StartSignedIn() {
        WriteSignInData({true, mAccount.Username, mAccount.Password});
        Start();
        ASSERT_TRUE(SignedIn());
    }

    // Signs in as a user of a tenant that keeps data-source settings on the computers.
    void UseAccountKeepingSettingsLocal() {
        mAccount.Username = QStringLiteral("local@example.com");
        mAccount.ApiSettings = QStringLiteral("StoreDatasourceSettingsLocal=True");
        mCloud.AddAccount(mAccount);
    }

    bool SignedIn() const { return !mProbe->SignInResult().Email.isEmpty(); }
    // Progress answers that reached the controller, by their local log lines.
    qsizetype ProgressAnswers() {
        const QStringList lines = mProbe->LogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const QString& aLine) { return aLine.startsWith(QStringLiteral("[PURL RX] ")); });
    }
    // The state of a recognition's synchronisation as the configuration window reads it.
    QString ProgressOf(const QString& aReplicatorId) const {
        return mForm->Events.OnGetIntegrationState(nullptr, aReplicatorId).TaskStatus;
    }

    template <class TWidget> TWidget* Control(const char* aName) {
        auto* control = mProbe->LoginForm().findChild<TWidget*>(QString::fromLatin1(aName));
        EXPECT_NE(control, nullptr) << aName;
        return control;
    }

    void SignInFromTheForm(const QString& aUsername, const QString& aPassword, bool aRememberMe) {
        Control<QLineEdit>("Edit_Email")->clear();
        QTest::keyClicks(Control<QLineEdit>("Edit_Email"), aUsername);
        Control<QLineEdit>("Edit_Password")->clear();
        QTest::keyClicks(Control<QLineEdit>("Edit_Password"), aPassword);
        Control<QCheckBox>("CheckBox_RememberMe")->setChecked(aRememberMe);
        QTest::mouseClick(Control<QPushButton>("Button_SignIn"), Qt::LeftButton);
    }

    QString StateLine() { return Control<QLabel>("Panel_SubHeader")->text(); }

    std::vector<TTestCloudRequest> Requests(const QString& aMethod, const QString& aPath,
                                            const QString& aQueryPart = QString()) const {
        std::vector<TTestCloudRequest> matching;
        for (const TTestCloudRequest& request : mCloud.Requests())
            if (request.Method == aMethod && request.Path == aPath && request.Query.contains(aQueryPart))
                matching.push_back(request);
        return matching;
    }
    std::size_t TokenRequests() const { return Requests("POST", "/signin/api/token").size(); }
    std::size_t ListPolls() const { return Requests("GET", "/config/integration", "&nolog=1").size(); }

    // The injected clock then stands aSeconds and a half before the token's end.
    void SetSecondsLeft(int aSeconds) {
        mNow = mProbe->SignInResult().SecurityTokenExpirationTime - (aSeconds + 0.5) / 86400.0;
    }

    // A token reply of the sign-in API whose token ends aSecondsLeft after the injected clock.
    QByteArray RenewedTokenReply(int aSecondsLeft) const {
        return QJsonDocument(QJsonObject{{QStringLiteral("SecurityToken"), QStringLiteral("renewed-token")},
                                         {QStringLiteral("SecurityTokenExpirationTime"),
                                          FormatCloudDateTime(mNow + aSecondsLeft / 86400.0)},
                                         {QStringLiteral("Email"), mAccount.Username},
                                         {QStringLiteral("UserGuid"), mAccount.UserGuid},
                                         {QStringLiteral("TenantGuid"), mAccount.TenantGuid},
                                         {QStringLiteral("Host"), mCloud.Url(QStringLiteral("/config/"))},
                                         {QStringLiteral("DantroHost"), mCloud.Url(QStringLiteral("/dantro/"))}})
            .toJson(QJsonDocument::Compact);
    }

    // A token reply of the sign-in API for aAccount, as the test cloud would give it.
    QByteArray TokenReplyOf(const TTestCloudAccount& aAccount) const {
        QJsonObject reply = QJsonDocument::fromJson(RenewedTokenReply(3600)).object();
        reply.insert(QStringLiteral("Email"), aAccount.Username);
        reply.insert(QStringLiteral("UserGuid"), aAccount.UserGuid);
        reply.insert(QStringLiteral("TenantGuid"), aAccount.TenantGuid);
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }

    static QWidget* ProgramsConfigurationWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("QuorvaneConfiguration2014ConfigurationForm"))
                return widget;
        return nullptr;
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    double mNow = TDantroLogQueue::UtcNow();
    // The program's own window in place of the recording one.
    bool mProgramsConfigurationWindow = false;
    // Where the programs and scripts beside the tool are; empty: the program's own folder.
    QString mProgramFolder;
    // The programs started elevated: program and arguments.
    QList<QStringList> mElevated;
    TRecordingConfigurationForm* mForm = nullptr;
    TRecordingWizardForm* mWizard = nullptr;
    TRecordingDatasourcePool* mPool = nullptr;
    TRecordingScriptManager* mScripts = nullptr;
    std::unique_ptr<TQuorvaneConfiguration2014> mController;
    std::optional<TQuorvaneConfiguration2014Probe> mProbe;
};

// The last change request of aMethod to the recognitions, as JSON; empty when there was none.
inline QJsonObject LastChange(const std::vector<TTestCloudRequest>& aRequests) {
    return aRequests.empty() ? QJsonObject() : QJsonDocument::fromJson(aRequests.back().Body).object();
}

inline QJsonObject CloudRecognition(const TTestCloud& aCloud, const QString& aId) {
    for (const QByteArray& recognition : aCloud.Recognitions()) {
        const QJsonObject record = QJsonDocument::fromJson(recognition).object();
        if (record.value(QStringLiteral("ReplicatorId")).toString() == aId)
            return record;
    }
    return {};
}

// Fills a small dialog's edits in place of the user and presses OK; resets itself when the test ends.
class TDialogAnswer {
public:
    explicit TDialogAnswer(std::function<void(QDialog&)> aFill, int aResult = QDialog::Accepted) {
        TDialogService::SetOnModal([aFill, aResult](QDialog& aDialog) {
            aFill(aDialog);
            return aResult;
        });
    }
    explicit TDialogAnswer(QList<QPair<QString, QString>> aEdits, int aResult = QDialog::Accepted)
        : TDialogAnswer(
              [aEdits](QDialog& aDialog) {
                  for (const auto& [name, text] : aEdits)
                      aDialog.findChild<QLineEdit*>(name)->setText(text);
              },
              aResult) {}
    ~TDialogAnswer() { TDialogService::SetOnModal({}); }
};

} // namespace
