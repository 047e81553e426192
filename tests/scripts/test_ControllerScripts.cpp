/*
 * Runs a controller against a test cloud and checks that its catalogue matches the script files on
 * disk and that a macro's log text arrives in the cloud's log batches. SetUp stores the account's
 * sign-in data first, then builds the controller from replaced parts, and starts it only after its
 * timer has been stopped. The probe gives the tests access to the catalogue and the executer that
 * this controller uses.
 */
#include "../SignInTestSupport.h"
#include "../core/QuorvaneConfiguration2014TestParts.h"
#include "../platform/InstanceSocketHelpers.h"
#include "../transport/CompanionLibraryCopies.h"
#include "TestCloud.h"
#include "Unit_BrandingConfig.h"
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_ScriptManager.h"
#include "Unit_Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

// What these tests look at inside the controller.
class TQuorvaneConfiguration2014Probe {
public:
    explicit TQuorvaneConfiguration2014Probe(TQuorvaneConfiguration2014& aController) : mController(aController) {}
    void StopTimer() { mController.mSecondTimer->stop(); }
    const IScriptManager& Scripts() const { return *mController.mScriptManager; }
    TScreenpopExecuter2014& Executer() { return *mController.mScreenpopExecuter; }

private:
    TQuorvaneConfiguration2014& mController;
};

namespace {

// The controller with its own catalogue and executer, signed in to the test cloud.
class ControllerScriptsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }

    void SetUp() override {
        ForgetSignIn();
        mCloud.AddAccount(mAccount);
        WriteSignInData({true, mAccount.Username, mAccount.Password});
        TQuorvaneConfiguration2014Parts parts;
        parts.Library = &TrustedCompanionLibrary();
        parts.SignInApi = mCloud.SignInApi();
        // The controller gets a function that makes the form, so the recording form takes the
        // place of the real one whenever it asks.
        parts.CreateConfigurationForm = [] { return std::make_unique<TRecordingConfigurationForm>(); };
        mController = std::make_unique<TQuorvaneConfiguration2014>(std::move(parts));
        mProbe.emplace(*mController);
        mProbe->StopTimer();
        mController->Start();
    }
    void TearDown() override {
        // The probe holds a reference to the controller, so it goes first.
        mProbe.reset();
        mController.reset();
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    std::unique_ptr<TQuorvaneConfiguration2014> mController;
    // Optional, because the probe can't exist before there is a controller to refer to.
    std::optional<TQuorvaneConfiguration2014Probe> mProbe;
};

TEST_F(ControllerScriptsTest, TheCatalogueHoldsTheScriptsBesideTheProgram) {
    // The files are sorted by name without regard to case. The lists are compared in order, so the
    // catalogue has to number its scripts in the same way.
    const QStringList files = QDir(QFileInfo(QStringLiteral(QRV_TOOL_PATH)).absolutePath() + QStringLiteral("/scripts"))
                                  .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Without this, an empty folder and an empty catalogue would count as a match.
    ASSERT_FALSE(files.isEmpty());
    QStringList keys;
    for (int i = 0; i < mProbe->Scripts().ScriptCount(); ++i)
        keys << mProbe->Scripts().GetScriptFilename(i) + QStringLiteral(".xml");
    EXPECT_EQ(keys, files);
    EXPECT_EQ(mProbe->Scripts().GetScriptAvailabilityRecord(QStringLiteral("web SEARCH")).Caption,
              QStringLiteral("Web search - search the web for the caller's number"));
}

// A macro's log texts reach the log service as the tool's own records.
TEST_F(ControllerScriptsTest, MacroLogTextsGoToTheLogServiceAsQuib) {
    const QString folder =
        QDir(GetShellFolderPath(CSIDL_LOCAL_APPDATA)).filePath(BrandProduct) + QStringLiteral("/scripts");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString macro = folder + QStringLiteral("/controller-test.csd");
    // QFile::copy doesn't overwrite, so a macro left by an earlier run would make the copy fail.
    QFile::remove(macro);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QRV_TEST_MACRO_PATH), macro));
    // Signing comes after the copy, since the signature has to cover the file at its final place;
    // it lies beside the macro as a .p7s file, which is removed at the end.
    TTestInstallation::Get().Signer().SignFile(macro);

    TQuorvane2014CommunicationReplicatorScriptRecord script;
    InitScriptRecord(script);
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeCSD;
    script.CSDFileName = QStringLiteral("controller-test.csd");
    script.CSDParams = {{QStringLiteral("Marker"), QStringLiteral("log-through-controller")}};
    mProbe->Executer().PrepareScriptRecord(script, {}, {}, {});
    EXPECT_EQ(mProbe->Executer().ExecutePopup(script), QString());
    mController->Stop();
    // It doesn't matter which batch brings the record, but the macro's parameter and the [QUIB]
    // mark must be in the same one.
    bool found = false;
    for (const QByteArray& batch : mCloud.BulkLogBatches())
        found = found || (batch.contains("parameters=Marker=log-through-controller") && batch.contains("[QUIB]"));
    EXPECT_TRUE(found);
    QFile::remove(macro);
    QFile::remove(macro + QStringLiteral(".p7s"));
}

} // namespace
