/*
 * Runs the real controller, signed in with a test account against a test cloud, and checks its
 * window through mouse clicks. The fixture fills the cloud and the sign-in data before the
 * controller starts, then waits until the window is on screen, so a test body begins with a
 * visible window. Tests find controls by object name, click them through the window and read the
 * labels back. The second fixture changes only the recognitions the cloud holds; start, wait and
 * tear-down stay the same.
 */
#include "../EventLoopTestSupport.h"
#include "../SignInTestSupport.h"
#include "../transport/CompanionLibraryCopies.h"
#include "TestCloud.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// The configuration window as the program runs it: the controller's own window against the test cloud, used
// through clicks at points of the window.

namespace {

// The scripts differ only in their name, so the header text is enough to tell which one is
// selected.
QJsonObject OpenWebPage(const QString& aName) {
    return {{QStringLiteral("Name"), aName},
            {QStringLiteral("ScriptType"), QStringLiteral("OpenWebPage")},
            {QStringLiteral("WebPage"), QStringLiteral("https://example.com")},
            {QStringLiteral("Enabled"), true}};
}

class ConfigurationFormWithControllerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }

    // The tenant's recognitions: two unlinked scripts.
    virtual std::vector<QByteArray> TenantRecognitions() const {
        // The order counts: Search has index 0 and Map index 1, and the switching test relies on
        // that.
        const QJsonObject scripts{{QStringLiteral("ReplicatorId"), QStringLiteral("DefaultScripts")},
                                  {QStringLiteral("ApplicationName"), QStringLiteral("Scripts")},
                                  {QStringLiteral("Enabled"), true},
                                  {QStringLiteral("DatasourceType"), QStringLiteral("none")},
                                  {QStringLiteral("Scripts"), QJsonArray{OpenWebPage(QStringLiteral("Search")),
                                                                         OpenWebPage(QStringLiteral("Map"))}}};
        return {QJsonDocument(scripts).toJson(QJsonDocument::Compact)};
    }

    // Account, recognitions and sign-in data must all be in place before Start, because the
    // controller signs in and lists from them. If the window does not appear in time, the fatal
    // check skips the test body, but TearDown still runs.
    void SetUp() override {
        ForgetSignIn();
        mCloud.AddAccount(mAccount);
        // The virtual call belongs here and not in a constructor, where a derived fixture's
        // override would not yet be used.
        mCloud.SetRecognitions(TenantRecognitions());
        WriteSignInData({true, mAccount.Username, mAccount.Password});
        TQuorvaneConfiguration2014Parts parts;
        parts.Library = &TrustedCompanionLibrary();
        parts.SignInApi = mCloud.SignInApi();
        mController = std::make_unique<TQuorvaneConfiguration2014>(std::move(parts));
        mController->Start();
        // The window is made once the first window has been painted.
        ASSERT_TRUE(ProcessEventsUntil(
            [this] {
                // The cast is unchecked, so the object name must belong to this form class alone.
                // Requiring visibility keeps the wait going while the window exists but is not yet
                // shown.
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->objectName() == QStringLiteral("QuorvaneConfiguration2014ConfigurationForm") &&
                        widget->isVisible())
                        mWindow = static_cast<TQuorvaneConfiguration2014ConfigurationForm*>(widget);
                return mWindow != nullptr;
            },
            10000));
    }
    void TearDown() override {
        // The controller goes while the cloud it talks to still exists and before the sign-in data
        // is removed. mWindow must not be used after this.
        mController.reset();
        ForgetSignIn();
    }

    // Searches the whole tree below the window. A name that is not found, or has another type,
    // records a failure and gives null, so callers must pass names that exist.
    template <class TControl = QWidget> TControl* Control(const QString& aName) const {
        auto* control = mWindow->findChild<TControl*>(aName);
        EXPECT_NE(control, nullptr) << aName.toStdString();
        return control;
    }
    // Clicks the middle of aControl through the window: whatever lies on top there gets the click.
    void ClickThroughWindow(QWidget* aControl) const {
        // Example: an 80 by 20 button at (100, 40) in the window has its centre at (39, 9), so the
        // window point is (139, 49). If a label at (10, 2) inside the button lies on top, the
        // label is clicked at its own (29, 7).
        const QPoint point = aControl->mapTo(mWindow, aControl->rect().center());
        QWidget* target = mWindow->childAt(point);
        // Null means that no visible child lies at that point. The fatal check leaves only this
        // helper; the calling test goes on.
        ASSERT_NE(target, nullptr) << aControl->objectName().toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(mWindow, point));
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    std::unique_ptr<TQuorvaneConfiguration2014> mController;
    // Found by SetUp, not created or deleted by the fixture.
    TQuorvaneConfiguration2014ConfigurationForm* mWindow = nullptr;
};

TEST_F(ConfigurationFormWithControllerTest, SwitchingAnUnlinkedScriptKeepsItSelected) {
    QList<TKeyPressPanel*> entries = mWindow->findChildren<TKeyPressPanel*>(QStringLiteral("MenuCallFieldScriptPanel"));
    // Sorting by y gives the order seen on screen, so entries[1] is the lower entry, Map. y is
    // relative to the parent, so the entries need a common one.
    std::sort(entries.begin(), entries.end(), [](auto* aA, auto* aB) { return aA->y() < aB->y(); });
    ASSERT_EQ(entries.size(), 2);
    ClickThroughWindow(entries[1]);
    ASSERT_EQ(mWindow->SelectedScriptIndex(), 1);

    // Both scripts start enabled. The first click disables Map, so the button then offers Enable;
    // the second enables it again and the button offers Disable. Nothing waits between click and
    // checks, so the change must be complete when the click returns.
    for (const QString& caption : {QStringLiteral("Enable"), QStringLiteral("Disable")}) {
        ClickThroughWindow(Control(QStringLiteral("Button_ScriptEnable")));
        EXPECT_EQ(mWindow->SelectedReplicatorId(), QStringLiteral("DefaultScripts"));
        EXPECT_EQ(mWindow->SelectedScriptIndex(), 1);
        EXPECT_TRUE(Control(QStringLiteral("Panel_UnlinkedScript"))->isVisible());
        EXPECT_EQ(Control<QLabel>(QStringLiteral("Label_TabHeader"))->text(), QStringLiteral("Map"));
        // The cloud took the change and the panel shows it.
        EXPECT_EQ(Control<QPushButton>(QStringLiteral("Button_ScriptEnable"))->text(), caption);
    }
}

// The demo tenant, as the tool lists it after signing in.
class DemoTenantWindowTest : public ConfigurationFormWithControllerTest {
protected:
    std::vector<QByteArray> TenantRecognitions() const override {
        return DemoRecognitions(QSysInfo::machineHostName(), QStringLiteral("demo"));
    }

    // Selects the recognition listed as aCaption, by a click on its entry.
    void Select(const QString& aCaption) {
        // The entry may be listed later than the window appears, hence the wait. Captions are
        // compared without surrounding spaces, and null means not found yet.
        TKeyPressPanel* entry = nullptr;
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                for (TKeyPressPanel* panel :
                     mWindow->findChildren<TKeyPressPanel*>(QStringLiteral("MenuReplicatorPanel")))
                    if (panel->Caption().trimmed() == aCaption)
                        entry = panel;
                return entry != nullptr;
            },
            10000))
            << aCaption.toStdString();
        ClickThroughWindow(entry);
        // Confirms that the click really selected the entry, so that later visibility checks look
        // at the right recognition.
        ASSERT_EQ(Control<QLabel>(QStringLiteral("Label_TabHeader"))->text(), aCaption);
    }
};

// A live search looks the caller up at each call: there are no number settings to change and no copy to
// synchronise, so the window shows neither; a recognition that keeps a copy shows both.
TEST_F(DemoTenantWindowTest, ALiveSearchShowsNeitherLocationNorSynchronization) {
    // The same names are checked hidden and then visible. The second half shows that these
    // controls can appear at all, so the first does not pass merely because they never do.
    const char* const locationAndSynchronization[] = {"Label_ReplicatorLocationInfoHeader",
                                                      "ActionReplicatorLocationInfo",
                                                      "Label_ReplicatorAreaCodeValue",
                                                      "Label_ReplicatorCountryCodeValue",
                                                      "Label_ReplicatorSynchronizationInfoHeader",
                                                      "ActionReplicatorSynchronizationInfo",
                                                      "Label_ReplicatorSynchronizationRecordsFound",
                                                      "Label_ReplicatorNextSynchronization",
                                                      "Button_ReplicatorSynchronizeNow"};

    Select(QStringLiteral("Caller lookup"));
    for (const char* name : locationAndSynchronization)
        EXPECT_FALSE(Control(QString::fromLatin1(name))->isVisible()) << name;
    // With the blocks above it hidden, the notification header must stand at this exact height
    // within its parent, and the enable and delete buttons must share one row.
    EXPECT_EQ(Control(QStringLiteral("Label_ReplicatorClientNotificationHeader"))->y(), 59);
    EXPECT_EQ(Control(QStringLiteral("Button_ReplicatorEnable"))->y(),
              Control(QStringLiteral("BitBtn_ReplicatorDelete"))->y());

    // Selecting this one second also proves that controls hidden for the live search come back.
    Select(QStringLiteral("Customer workbook"));
    for (const char* name : locationAndSynchronization)
        EXPECT_TRUE(Control(QString::fromLatin1(name))->isVisible()) << name;
    // Being visible is not enough: the labels must also carry this recognition's own values.
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label_ReplicatorAreaCodeValue"))->text(), QStringLiteral("20"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label_ReplicatorCountryCodeValue"))->text(), QStringLiteral("31"));
}

} // namespace
