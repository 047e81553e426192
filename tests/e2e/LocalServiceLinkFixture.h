#pragma once

#include "../LocalServiceTestSupport.h"
#include "../SignInTestSupport.h"
#include "../core/QuorvaneConfiguration2014TestParts.h"
#include "../platform/InstanceSocketHelpers.h"
#include "../transport/CompanionLibraryCopies.h"
#include "DemoDatasource.h"
#include "TestCloud.h"
#include "Unit_BrandingConfig.h"
#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_Registry.h"
#include "Unit_RegistrySettings.h"
#include "Unit_ZARNApi.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

// The tool as it runs with its peers: the controller with its own windows and codec, the test cloud, and signed (or
// wrongly signed) copies of the test local service. The wizard and the data-source pool record, unless a test asks
// for the program's own.

namespace {

const QString cSendFailure = QStringLiteral("Failed to send message to the Quorvane Configuration Service");
const QString cRunningOk = QStringLiteral("The Zarn Synchronization Service is running ok");
const QJsonObject cShowLogs{{"Event", "ShowLogs"}};

// Every message between the tool and the service has the signature of the program at the other end checked, which
// takes its time in a sanitized build on a busy machine.
template <class TPredicate> bool Until(TPredicate aPredicate) {
    return WaitFor(aPredicate, 60000);
}

inline QString ExtraPassMessage() {
    return QStringLiteral(R"({"command":"extrapass","userkey":"S-1-22-1-%1","product":"%2"})")
        .arg(::getuid())
        .arg(BrandProduct);
}

// The extra pass the tool stored last, as its GUID text.
inline QString StoredExtraPass() {
    const QByteArray pass = ReadPipeExtraPass(BrandProduct);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(pass.constData()), pass.size() / 2);
}

inline TQuorvane2014CommunicationIdentifierValueRecordArray Settings(const QString& aSheet) {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("Sheet"), aSheet);
    return settings;
}

// What the wizard receives for a test read of the demo source, from the cloud or from the service alike.
inline QString DemoReadResult(const QString& aSheet, int aCount) {
    TJsonValue result;
    JsonParse(QJsonDocument(DemoDatasourceData({{"Sheet", aSheet}}, aCount)).toJson(QJsonDocument::Compact), result);
    return JsonObjectToText(result);
}

const QString cDemoInfoResult = QStringLiteral(R"({"Result":["Customers","Suppliers"]})");

// Calls aShown once, when the watched widget is first shown.
class TFirstShow : public QObject {
public:
    explicit TFirstShow(std::function<void()> aShown) : mShown(std::move(aShown)) {}

protected:
    bool eventFilter(QObject*, QEvent* aEvent) override {
        if (aEvent->type() == QEvent::Show && mShown)
            std::exchange(mShown, nullptr)();
        return false;
    }

private:
    std::function<void()> mShown;
};

class LocalServiceLinkTest : public testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }

    void SetUp() override {
        ForgetSignIn();
        RegistryDeleteValue(ToolRegistryKey(), QStringLiteral("ExtraPass"));
        WriteLanguageId(cLanguageIdEnglish);
        mCloud.AddAccount(mAccount);
    }

    void TearDown() override {
        mController.reset();
        mService.reset();
        ForgetSignIn();
    }

    void StartController(bool aProgramsOwnWizardAndPool = false) {
        TQuorvaneConfiguration2014Parts parts;
        parts.Library = &TrustedCompanionLibrary();
        parts.SignInApi = mCloud.SignInApi();
        parts.CrmApi = mCloud.CrmApi();
        parts.WebConfigurator = mCloud.Url(QStringLiteral("/configurator/"));
        parts.WebConfiguratorPartner = mCloud.Url(QStringLiteral("/partner-configurator/"));
        if (!aProgramsOwnWizardAndPool) {
            parts.CreateWizardForm = RecordingPart(mWizard);
            parts.CreateDatasourcePool = RecordingPart(mPool);
        }
        mController = std::make_unique<TQuorvaneConfiguration2014>(std::move(parts));
        mController->Start();
    }

    // The signed copy unless told otherwise, on the service's own pipes and name.
    void StartService(const QString& aProgram = LocalServiceCopies::Get().mSigned) {
        mService.reset();
        mService.emplace(aProgram, mRecord, QStringList());
        ASSERT_TRUE(mService->Ready());
    }

    QByteArray Instruct(const QJsonObject& aInstruction) {
        return mService->Instruct(QJsonDocument(aInstruction).toJson(QJsonDocument::Compact));
    }

    static QWidget* TopLevel(const QString& aObjectName) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == aObjectName)
                return widget;
        return nullptr;
    }
    static QWidget* LoginForm() { return TopLevel(QStringLiteral("QuorvaneConfiguration2014LoginForm")); }
    static QWidget* Window() { return TopLevel(QStringLiteral("QuorvaneConfiguration2014ConfigurationForm")); }

    // With the typed credentials, through the sign-in form.
    void SignIn() {
        QWidget* form = LoginForm();
        ASSERT_NE(form, nullptr);
        auto* email = form->findChild<QLineEdit*>(QStringLiteral("Edit_Email"));
        auto* password = form->findChild<QLineEdit*>(QStringLiteral("Edit_Password"));
        email->clear();
        QTest::keyClicks(email, mAccount.Username);
        password->clear();
        QTest::keyClicks(password, mAccount.Password);
        form->findChild<QCheckBox*>(QStringLiteral("CheckBox_RememberMe"))->setChecked(false);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button_SignIn")), Qt::LeftButton);
        // The window is made after the first paint, which a quick sign-in can precede.
        ASSERT_TRUE(Until([] { return Window() != nullptr && Window()->isVisible(); }));
    }

    // Signed in, and the service too.
    void SignInWithService() {
        SignIn();
        ASSERT_TRUE(Until([this] { return StateBarText() == cRunningOk; })) << StateBarText().toStdString();
    }

    // Through the window's own link, at the point where it shows.
    void SignOut() {
        QWidget* link = Window()->findChild<QWidget*>(QStringLiteral("ActionSignOut"));
        const QPoint point = link->mapTo(Window(), link->rect().center());
        QWidget* target = Window()->childAt(point);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(Window(), point));
        ASSERT_TRUE(Until([] { return LoginForm()->isVisible(); }));
    }

    QString StateBarText() const { return Window()->findChild<QLabel*>(QStringLiteral("Label_ZARNState"))->text(); }

    // What the service received of aCommand.
    QList<QJsonObject> Commands(const QString& aCommand) const {
        QList<QJsonObject> lines;
        for (const QJsonObject& line : Recorded(mRecord))
            if (line.value("Command").toString() == aCommand)
                lines << line;
        return lines;
    }
    QList<QJsonObject> WaitForCommands(const QString& aCommand, qsizetype aCount = 1) const {
        QList<QJsonObject> lines;
        Until([&] { return (lines = Commands(aCommand)).size() >= aCount; });
        return lines;
    }

    static QList<TQuorvane2014LogForm*> LogWindows() {
        QList<TQuorvane2014LogForm*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<TQuorvane2014LogForm*>(widget))
                windows << window;
        return windows;
    }
    // The lines of the log window, once the service has opened it.
    static QStringList LogLines() {
        const QList<TQuorvane2014LogForm*> windows = LogWindows();
        return windows.size() != 1 ? QStringList()
                                   : windows.first()
                                         ->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Logs"))
                                         ->toPlainText()
                                         .split(u'\n');
    }
    // The service opens the log window.
    void ShowLogs() {
        ASSERT_EQ(Instruct({{"Send", cShowLogs}}), "ok");
        ASSERT_TRUE(Until([] { return LogWindows().size() == 1 && LogWindows().first()->isVisible(); }));
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    QTemporaryDir mFolder;
    QString mRecord = mFolder.filePath("record.jsonl");
    std::optional<TLocalService> mService;
    std::unique_ptr<TQuorvaneConfiguration2014> mController;
    TRecordingWizardForm* mWizard = nullptr;
    TRecordingDatasourcePool* mPool = nullptr;
};

} // namespace
