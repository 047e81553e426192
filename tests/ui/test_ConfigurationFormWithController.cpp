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
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The configuration window as the program runs it: the controller's own window against the test cloud, used
// through clicks at points of the window.

namespace {

QJsonObject OpenWebPage(const QString& aName) {
    return {{QStringLiteral("Name"), aName},
            {QStringLiteral("ScriptType"), QStringLiteral("OpenWebPage")},
            {QStringLiteral("WebPage"), QStringLiteral("https://example.com")},
            {QStringLiteral("Enabled"), true}};
}

class ConfigurationFormWithControllerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }

    void SetUp() override {
        ForgetSignIn();
        mCloud.AddAccount(mAccount);
        const QJsonObject scripts{
            {QStringLiteral("ReplicatorId"), QStringLiteral("DefaultScripts")},
            {QStringLiteral("ApplicationName"), QStringLiteral("Scripts")},
            {QStringLiteral("Enabled"), true},
            {QStringLiteral("DatasourceType"), QStringLiteral("none")},
            {QStringLiteral("Scripts"), QJsonArray{OpenWebPage(QStringLiteral("Search")), OpenWebPage(QStringLiteral("Map"))}}};
        mCloud.SetRecognitions({QJsonDocument(scripts).toJson(QJsonDocument::Compact)});
        WriteSignInData({true, mAccount.Username, mAccount.Password});
        TQuorvaneConfiguration2014Parts parts;
        parts.Library = &TrustedCompanionLibrary();
        parts.SignInApi = mCloud.SignInApi();
        mController = std::make_unique<TQuorvaneConfiguration2014>(std::move(parts));
        mController->Start();
        // The window is made once the first window has been painted.
        ASSERT_TRUE(ProcessEventsUntil(
            [this] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->objectName() == QStringLiteral("QuorvaneConfiguration2014ConfigurationForm") &&
                        widget->isVisible())
                        mWindow = static_cast<TQuorvaneConfiguration2014ConfigurationForm*>(widget);
                return mWindow != nullptr;
            },
            10000));
    }
    void TearDown() override {
        mController.reset();
        ForgetSignIn();
    }

    template <class TControl = QWidget> TControl* Control(const QString& aName) const {
        auto* control = mWindow->findChild<TControl*>(aName);
        EXPECT_NE(control, nullptr) << aName.toStdString();
        return control;
    }
    // Clicks the middle of aControl through the window: whatever lies on top there gets the click.
    void ClickThroughWindow(QWidget* aControl) const {
        const QPoint point = aControl->mapTo(mWindow, aControl->rect().center());
        QWidget* target = mWindow->childAt(point);
        ASSERT_NE(target, nullptr) << aControl->objectName().toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(mWindow, point));
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    std::unique_ptr<TQuorvaneConfiguration2014> mController;
    TQuorvaneConfiguration2014ConfigurationForm* mWindow = nullptr;
};

TEST_F(ConfigurationFormWithControllerTest, SwitchingAnUnlinkedScriptKeepsItSelected) {
    QList<TKeyPressPanel*> entries = mWindow->findChildren<TKeyPressPanel*>(QStringLiteral("MenuCallFieldScriptPanel"));
    std::sort(entries.begin(), entries.end(), [](auto* aA, auto* aB) { return aA->y() < aB->y(); });
    ASSERT_EQ(entries.size(), 2);
    ClickThroughWindow(entries[1]);
    ASSERT_EQ(mWindow->SelectedScriptIndex(), 1);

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

} // namespace
