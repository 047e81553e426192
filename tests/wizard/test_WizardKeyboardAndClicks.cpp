#include "../EventLoopTestSupport.h"
#include "WizardFormTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QStyleHints>

// The recognition wizard with the program's own settings pages, used with the keyboard and the mouse as a user
// does: keys go to whatever has the focus, clicks to the widget at their point.

namespace {

class WizardKeyboardAndClicksTest : public WizardFormTest {
protected:
    void SetUp() override {
        WizardFormTest::SetUp();
        mWizard->SetOnGetDatasourceTypeStepFrame([this](QObject*, QWidget* aOwner, const QString& aKind) {
            return mPool.CreateWizardStepFrame(aKind, aOwner);
        });
    }

    // The settings page of a recognition of aKind with aSettings, in an active window.
    void OpenSettingsPage(const QString& aKind, const TSettings& aSettings) {
        TEventRecord record = Recognition();
        record.DatasourceType = aKind;
        record.DatasourceSettings = aSettings;
        record.WizardSettings.clear();
        StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
        mWizard->activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([this] { return mWizard->isActiveWindow(); }, 5000));
        ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceSettings);
    }

    // An event of aButton at aGlobal sent to the widget of the wizard there, at the event time aTime.
    void SendMouse(QEvent::Type aType, const QPoint& aGlobal, ulong aTime, Qt::MouseButton aButton = Qt::LeftButton) {
        QWidget* target = mWizard->childAt(mWizard->mapFromGlobal(aGlobal));
        ASSERT_NE(target, nullptr);
        QMouseEvent event(aType, target->mapFromGlobal(aGlobal), aGlobal, aButton,
                          aType == QEvent::MouseButtonRelease ? Qt::NoButton : aButton, Qt::NoModifier);
        event.setTimestamp(aTime);
        QApplication::sendEvent(target, &event);
    }
    void SendClick(const QPoint& aGlobal, ulong aTime, Qt::MouseButton aButton = Qt::LeftButton) {
        SendMouse(QEvent::MouseButtonPress, aGlobal, aTime, aButton);
        SendMouse(QEvent::MouseButtonRelease, aGlobal, aTime + 60, aButton);
    }

    // A new run whose first click, on "Atlas" at the event time aTime, shows its data sources; the point of that
    // click, which now shows a data source.
    QPoint ClickAtlas(ulong aTime) {
        mStarted.clear();
        Start();
        auto* list = Visible()->findChild<QListWidget*>("ListView_Applications");
        const QList<QListWidgetItem*> items = list->findItems("Atlas", Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (items.size() != 1)
            return {};
        const QPoint point = list->viewport()->mapToGlobal(list->visualItemRect(items.front()).center());
        SendClick(point, aTime);
        EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepApplicationDatasource);
        EXPECT_NE(qobject_cast<QCommandLinkButton*>(mWizard->childAt(mWizard->mapFromGlobal(point))), nullptr);
        return point;
    }
};

// Counts the presses of each button that reach a widget.
class TPressCounter : public QObject {
public:
    explicit TPressCounter(QWidget* aWidget) { aWidget->installEventFilter(this); }
    QMap<Qt::MouseButton, int> Presses;

protected:
    bool eventFilter(QObject*, QEvent* aEvent) override {
        if (aEvent->type() == QEvent::MouseButtonPress)
            ++Presses[static_cast<QMouseEvent*>(aEvent)->button()];
        return false;
    }
};

TEST_F(WizardKeyboardAndClicksTest, ASettingsPageTakesTheKeysAtItsFirstEmptyInput) {
    const TSettings filled = {
        {"Username", "sales"}, {"Password", "secret"}, {"Database", "Contacts"}, {"Region", "eu"}};
    const struct {
        const char* mKind;
        TSettings mSettings;
        const char* mFocused;
        const char* mTyped;
        const char* mText; // the focused edit's after typing
    } cases[] = {
        {"Act", {}, "Edit_Username", "anna", "anna"},
        {"Act", {{"Username", "sales"}}, "Edit_Password", "pw", "pw"},
        // Nothing empty: the first input, its text replaced by what is typed.
        {"Act", filled, "Edit_Username", "anna", "anna"},
        // A list with its choice made is passed for the empty edit after it.
        {"Clio", {}, "Edit_ClientId", "client", "client"},
        // A page that asks nothing: Enter goes on.
        {"GoogleMaps LIVE", {}, "Button_Next", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mKind) + " " + c.mFocused);
        OpenSettingsPage(QString::fromLatin1(c.mKind), c.mSettings);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QString::fromLatin1(c.mFocused));
        if (c.mTyped == nullptr)
            continue;
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromLatin1(c.mTyped));
        auto* edit = qobject_cast<QLineEdit*>(focused);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.mText));
    }
}

// The first click of a double click on an application picks it and shows its data sources; the second lands on
// whatever is now at that point and is not taken for a choice.
TEST_F(WizardKeyboardAndClicksTest, TheSecondClickOfADoubleClickOnAnApplicationPicksNothing) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const int interval = QApplication::doubleClickInterval();
    const struct {
        const char* mName;
        QPoint mMoved; // from the first click's point
        int mLater;    // ms after the first press
        bool mTaken;
    } cases[] = {
        {"double click", {}, interval / 2, false},
        {"double click shaken", {distance, -distance}, interval, false},
        {"too far for a double click", {0, distance + 25}, interval / 2, true},
        {"too late for a double click", {}, interval + 1, true},
    };
    ulong time = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        time += 10000;
        const QPoint point = ClickAtlas(time);
        ASSERT_FALSE(HasFailure());
        // The point of the second click shows a data source of the new page.
        ASSERT_NE(qobject_cast<QCommandLinkButton*>(mWizard->childAt(mWizard->mapFromGlobal(point + c.mMoved))),
                  nullptr);

        const ulong second = time + c.mLater;
        SendMouse(QEvent::MouseButtonPress, point + c.mMoved, second);
        SendMouse(QEvent::MouseButtonDblClick, point + c.mMoved, second);
        SendMouse(QEvent::MouseButtonRelease, point + c.mMoved, second + 60);
        EXPECT_EQ(!mStarted.isEmpty(), c.mTaken);
        EXPECT_EQ(Step(), c.mTaken ? eQuorvane2014ConfigurationStepDatasourceSettings
                                   : eQuorvane2014ConfigurationStepApplicationDatasource);
        if (c.mTaken)
            continue;
        // Not lost for good: the next click there picks the data source it shows.
        SendClick(point + c.mMoved, second + 10000);
        EXPECT_EQ(mStarted.size(), 1);
    }
}

// A press of another button is no second click: it reaches the page, and the next left press starts a new pair.
TEST_F(WizardKeyboardAndClicksTest, APressOfAnotherButtonCompletesNoDoubleClick) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    const int interval = QApplication::doubleClickInterval();
    const ulong time = 1000;
    const QPoint point = ClickAtlas(time);
    ASSERT_FALSE(HasFailure());
    TPressCounter counter(mWizard->childAt(mWizard->mapFromGlobal(point)));
    SendClick(point, time + interval / 4, Qt::RightButton);
    EXPECT_EQ(counter.Presses.value(Qt::RightButton), 1);
    EXPECT_TRUE(mStarted.isEmpty());
    SendClick(point, time + interval / 2);
    EXPECT_EQ(counter.Presses.value(Qt::LeftButton), 1);
    EXPECT_EQ(mStarted.size(), 1);
}

// The release of the ignored second click never reaches the wizard, which was hidden while the button was held:
// the guard still ends with the double click's time.
TEST_F(WizardKeyboardAndClicksTest, TheGuardEndsWithTheDoubleClickTimeWithoutTheRelease) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    const int interval = QApplication::doubleClickInterval();
    const ulong time = 1000;
    const QPoint point = ClickAtlas(time);
    ASSERT_FALSE(HasFailure());
    const ulong second = time + interval / 2;
    SendMouse(QEvent::MouseButtonPress, point, second);
    SendMouse(QEvent::MouseButtonDblClick, point, second);
    mWizard->hide();
    mWizard->show();
    EXPECT_TRUE(mStarted.isEmpty());
    SendClick(point, second + interval + 1);
    EXPECT_EQ(mStarted.size(), 1);
}

} // namespace
