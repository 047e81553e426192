#include "../EventLoopTestSupport.h"
#include "../TestApplication.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DialogService.h"
#include "Unit_QuorvaneConfiguration2014LocationInfoForm.h"
#include "Unit_QuorvaneConfiguration2014ReplicatorNameForm.h"
#include "Unit_QuorvaneConfiguration2014SplashForm.h"
#include "Unit_QuorvaneConfiguration2014SynchronizationInfoForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SmallDialogsTest : public testing::Test {
protected:
    // Qt needs the application object before the first widget is constructed, so it is ensured
    // here, ahead of the test bodies.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // Searches by type and object name at any depth below aForm. A missing control is reported
    // with ADD_FAILURE because the ASSERT macros need a void function; null then goes back to the
    // caller.
    template <class TControl> static TControl* Control(const QWidget& aForm, const char* aName) {
        auto* control = aForm.findChild<TControl*>(QString::fromLatin1(aName));
        if (control == nullptr)
            ADD_FAILURE() << "no control " << aName;
        return control;
    }
    static QPushButton* ButtonOK(const QWidget& aForm) { return Control<QPushButton>(aForm, "Button_OK"); }

    // Marks every text as gone through OnTranslate.
    static QString Marked(QObject*, const QString& aText) { return QStringLiteral("T:") + aText; }

    // Shows aDialog modally as the controller does; once it is the active window, aTyped goes to whatever has the
    // keyboard focus and Enter follows, as a user types them. The dialog's result.
    static int AnswerAsUser(QDialog& aDialog, const QString& aTyped) {
        // Queued first because ShowModal returns only after the answer; the lambda runs from the
        // event loop while the dialog is up. With aDialog as the context object, the call is
        // dropped if the dialog is destroyed earlier.
        QTimer::singleShot(0, &aDialog, [&aDialog, aTyped] {
            EXPECT_TRUE(ProcessEventsUntil([&aDialog] { return aDialog.isActiveWindow(); }, 5000));
            // A null widget makes QTest deliver to the widget with the focus, so the test also
            // covers which edit has it on opening. The cast picks the QWidget overload over the
            // QWindow one.
            QTest::keyClicks(static_cast<QWidget*>(nullptr), aTyped);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            // Nothing took the keys: the dialog would stay open.
            if (aDialog.isVisible()) {
                ADD_FAILURE() << "Enter did not close the dialog";
                // Ends the modal loop, so an ignored Enter gives a failed test rather than a run
                // that hangs.
                aDialog.reject();
            }
        });
        return TDialogService::ShowModal(aDialog);
    }
};

// Typing goes into the first edit and replaces what it showed; Enter confirms what was typed.
TEST_F(SmallDialogsTest, TypingReplacesTheFirstEditAndEnterConfirmsIt) {
    TQuorvaneConfiguration2014ReplicatorNameForm name;
    name.Initialize();
    name.SetReplicatorName(QStringLiteral("Customer workbook"));
    EXPECT_EQ(AnswerAsUser(name, QStringLiteral("Suppliers")), QDialog::Accepted);
    EXPECT_EQ(name.ReplicatorName(), QStringLiteral("Suppliers"));

    // Opened again, the name it now holds is selected once more.
    EXPECT_EQ(AnswerAsUser(name, QStringLiteral("Partners")), QDialog::Accepted);
    EXPECT_EQ(name.ReplicatorName(), QStringLiteral("Partners"));

    TQuorvaneConfiguration2014LocationInfoForm location;
    location.Initialize();
    location.SetAreaCode(QStringLiteral("20"));
    location.SetCountryCode(QStringLiteral("31"));
    // The keys reach just the focused area code: 20 becomes 10, while the country code keeps its
    // 31 and with it an enabled OK button for Enter.
    EXPECT_EQ(AnswerAsUser(location, QStringLiteral("10")), QDialog::Accepted);
    EXPECT_EQ(location.AreaCode(), QStringLiteral("10"));
    EXPECT_EQ(location.CountryCode(), QStringLiteral("31"));
}

TEST_F(SmallDialogsTest, LocationOkNeedsACountryCodeWhetherTypedOrWritten) {
    TQuorvaneConfiguration2014LocationInfoForm form;
    form.SetOnTranslate(&Marked);
    form.Initialize();
    // Both edits are emptied explicitly, so the checks start from a known state whatever
    // Initialize put there.
    form.SetAreaCode(QString());
    form.SetCountryCode(QString());
    auto* country = Control<QLineEdit>(form, "Edit_CountryCode");
    EXPECT_FALSE(ButtonOK(form)->isEnabled());
    // OK follows each change of the country code: "3" enables it, Backspace empties the edit and
    // disables it, and the setter enables it again. The area code is empty all this time, which
    // shows that it is optional.
    QTest::keyClicks(country, QStringLiteral("3"));
    EXPECT_TRUE(ButtonOK(form)->isEnabled());
    QTest::keyClick(country, Qt::Key_Backspace);
    EXPECT_FALSE(ButtonOK(form)->isEnabled());
    form.SetCountryCode(QStringLiteral("31"));
    EXPECT_TRUE(ButtonOK(form)->isEnabled());
    EXPECT_EQ(form.CountryCode(), QStringLiteral("31"));
    EXPECT_EQ(form.AreaCode(), QString());
    form.SetAreaCode(QStringLiteral("20"));
    EXPECT_EQ(Control<QLineEdit>(form, "Edit_AreaCode")->text(), QStringLiteral("20"));

    EXPECT_EQ(form.windowTitle(), QStringLiteral("T:Enter the import number settings"));
    EXPECT_EQ(Control<QLabel>(form, "Label_AreaCode")->text(), QStringLiteral("T:Database area code"));
    EXPECT_EQ(Control<QLabel>(form, "Label_CountryCode")->text(), QStringLiteral("T:Database country code"));
    EXPECT_EQ(country->placeholderText(), QStringLiteral("T:Required field"));
    EXPECT_EQ(ButtonOK(form)->text(), QStringLiteral("T:OK"));
    EXPECT_EQ(Control<QPushButton>(form, "Button_Cancel")->text(), QStringLiteral("T:Cancel"));
    EXPECT_EQ(form.size(), QSize(374, 121));
}

TEST_F(SmallDialogsTest, OkAcceptsCancelAndEscapeReject) {
    TQuorvaneConfiguration2014LocationInfoForm form;
    // open() returns at once, unlike ShowModal, so the clicks can follow in line and the answer is
    // read from result().
    form.open();
    QTest::mouseClick(ButtonOK(form), Qt::LeftButton); // disabled without a country code
    EXPECT_TRUE(form.isVisible());
    form.SetCountryCode(QStringLiteral("49"));
    QTest::mouseClick(ButtonOK(form), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    form.open();
    QTest::mouseClick(Control<QPushButton>(form, "Button_Cancel"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.open();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(SmallDialogsTest, ShownThroughTheServiceTheDialogIsModalUntilAnswered) {
    TQuorvaneConfiguration2014ReplicatorNameForm form;
    form.Initialize();
    // An empty name can be confirmed.
    form.SetReplicatorName(QString());
    // Runs inside the modal loop that ShowModal starts below; before that loop the form would not
    // be the active modal widget.
    QTimer::singleShot(0, [&form] {
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    EXPECT_EQ(TDialogService::ShowModal(form), QDialog::Accepted);

    // A test answers in place of the user.
    TDialogService::SetOnModal([](QDialog& aDialog) {
        // The hook receives a plain QDialog, so this cast holds just as long as the name form is
        // the one dialog shown while the hook is set.
        static_cast<TQuorvaneConfiguration2014ReplicatorNameForm&>(aDialog).SetReplicatorName(QStringLiteral("Sales"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(TDialogService::ShowModal(form), QDialog::Accepted);
    // The hook is static and would answer the dialogs of later tests too, so it is taken out
    // again.
    TDialogService::SetOnModal({});
    EXPECT_EQ(form.ReplicatorName(), QStringLiteral("Sales"));
    EXPECT_EQ(Control<QLineEdit>(form, "Edit_Name")->text(), QStringLiteral("Sales"));
}

TEST_F(SmallDialogsTest, NameDialogTranslatesItsCaptions) {
    TQuorvaneConfiguration2014ReplicatorNameForm form;
    form.SetOnTranslate(&Marked);
    form.Initialize();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("T:Recognition name"));
    EXPECT_EQ(ButtonOK(form)->text(), QStringLiteral("T:OK"));
    EXPECT_EQ(form.size(), QSize(399, 108));
}

TEST_F(SmallDialogsTest, SynchronizationWritesSelectAnItemAndUnknownValuesBecomeDay) {
    TQuorvane2014SynchronizationInfoForm form;
    form.SetOnTranslate(&Marked);
    form.Initialize(false);
    auto* list = Control<QComboBox>(form, "ComboBox_Synchronization");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), QStringLiteral("T:Only synchronize manually"));
    EXPECT_EQ(list->itemText(3), QStringLiteral("T:Automatic synchronization every week"));
    EXPECT_FALSE(list->isEditable());
    // Nothing chosen reads as "day".
    EXPECT_EQ(form.Synchronization(), QStringLiteral("day"));

    // Each row holds the value written, the item it must select and the value read back. Matching
    // is exact: "Hour" differs in case and " week" has a leading space, so both land on item 2 and
    // read as "day", just like the unknown "month".
    const std::tuple<QString, int, QString> cases[] = {
        {QString(), 0, QString()},
        {QStringLiteral("hour"), 1, QStringLiteral("hour")},
        {QStringLiteral("day"), 2, QStringLiteral("day")},
        {QStringLiteral("week"), 3, QStringLiteral("week")},
        {QStringLiteral("month"), 2, QStringLiteral("day")},
        {QStringLiteral("Hour"), 2, QStringLiteral("day")},
        {QStringLiteral(" week"), 2, QStringLiteral("day")},
    };
    for (const auto& [written, item, read] : cases) {
        SCOPED_TRACE(written.toStdString());
        // Starting from item 3 makes the next write move the selection. Without it, "Hour" would
        // pass on the item 2 that the "month" row left behind.
        form.SetSynchronization(QStringLiteral("week"));
        form.SetSynchronization(written);
        EXPECT_EQ(list->currentIndex(), item);
        EXPECT_EQ(form.Synchronization(), read);
    }
    // A choice made in the list itself must be read back too, so the getter has to follow the
    // current item and not the last value written.
    list->setCurrentIndex(1);
    EXPECT_EQ(form.Synchronization(), QStringLiteral("hour"));
}

TEST_F(SmallDialogsTest, CloudSyncIsOnlyTrueWhileOffered) {
    TQuorvane2014SynchronizationInfoForm form;
    form.SetOnTranslate(&Marked);
    auto* box = Control<QCheckBox>(form, "CheckBox_CloudSync");

    form.Initialize(false);
    // The form is not shown here, so isVisible would be false in both halves of the test; isHidden
    // tells whether the box itself was hidden.
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(form.size(), QSize(341, 92));
    // QRect::bottom is the last row inside the rectangle: 91 for a height of 92, and 119 for the
    // 120 used with the cloud box. The panel therefore has to move down by the 28 px the form
    // grows.
    EXPECT_EQ(Control<QWidget>(form, "Panel_Bottom")->geometry().bottom(), 91);
    form.SetCloudSync(true);
    EXPECT_FALSE(form.CloudSync());
    box->setChecked(true); // even checked behind the scenes
    EXPECT_FALSE(form.CloudSync());

    form.Initialize(true);
    EXPECT_FALSE(box->isHidden());
    // The check set while the box was not offered must not survive the second Initialize.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("T:Synchronize in the cloud"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("T:Synchronization"));
    EXPECT_EQ(form.size(), QSize(341, 120));
    EXPECT_EQ(Control<QWidget>(form, "Panel_Bottom")->geometry().bottom(), 119);
    form.SetCloudSync(true);
    EXPECT_TRUE(form.CloudSync());
    form.SetCloudSync(false);
    EXPECT_FALSE(form.CloudSync());
}

TEST_F(SmallDialogsTest, SplashShowsBothTextsPlainOnTheBrandColour) {
    TQuorvaneConfiguration2014SplashForm splash;
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(Control<QWidget>(splash, "Panel_Back")->palette().color(QPalette::Window), QColor(0x39, 0x00, 0x6C));
    splash.show();
    splash.ShowState(QStringLiteral("Signing in"), QStringLiteral("Verifying <i>credentials</i>"));
    auto* header = Control<QLabel>(splash, "Label_Header");
    auto* subheader = Control<QLabel>(splash, "Label_SubHeader");
    EXPECT_EQ(header->text(), QStringLiteral("Signing in"));
    EXPECT_EQ(subheader->text(), QStringLiteral("Verifying <i>credentials</i>"));
    // text() returns the same string in either format; the format is what proves that the tags are
    // drawn as characters and not as italics.
    EXPECT_EQ(subheader->textFormat(), Qt::PlainText);
}

} // namespace
