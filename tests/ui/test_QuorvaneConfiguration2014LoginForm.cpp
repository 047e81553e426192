/*
 * Tests the configuration login window by typing, clicking and dragging on its real controls,
 * which are found by object name. The fixture replaces the message dialog with a recorder, so
 * warnings end up in mMessages instead of blocking the test, and counts sign-ins in mSignIns. The
 * tests cover the character filter, the password eye, signing in, the status line, the brand's
 * background, and dragging and closing the window. Some state lives outside the form: the dialog
 * handler, the system-move handler and BrandProduct are shared, so whoever sets them must put them
 * back before the next test.
 */
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_BorderlessFormMover.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DialogService.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts with a line break because the form puts it straight after its opening sentence. The two
// escapes are the typographic quotes, which the list names although the filter removes them.
const QString cAllowedList = QStringLiteral("\n* Uppercase letters (A-Z)\n* Lowercase letters (a-z)\n* Digits (0-9)"
                                            "\n* Special characters (~`!@#$%^&*()+=_-{}[]\\|:;\u201D\u2019?/<>,.)");

class LoginFormTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        // Answers Ok at once in place of a modal dialog, which would wait for a user and hang the
        // test.
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            mMessages.append(aMessage);
            return QMessageBox::Ok;
        });
        mForm = std::make_unique<TQuorvaneConfiguration2014LoginForm>();
        mForm->SetOnSignIn([this](QObject* aSender) {
            // The handler must be given the form itself as sender, not the button or edit that set
            // the sign-in off.
            EXPECT_EQ(aSender, mForm.get());
            ++mSignIns;
        });
    }
    void TearDown() override {
        // The form goes while the recorder is still installed, so nothing it does on its way out
        // can open a real dialog. The handler is cleared after that because it captures this
        // fixture, which is about to be destroyed.
        mForm.reset();
        TDialogService::SetOnMessage({});
    }

    template <class TControl> TControl* Control(const QString& aName) const {
        auto* control = mForm->findChild<TControl*>(aName);
        // A wrong name or type is reported by name, and null is returned.
        if (control == nullptr)
            ADD_FAILURE() << "no control " << aName.toStdString();
        return control;
    }
    QLineEdit* EditEmail() const { return Control<QLineEdit>(QStringLiteral("Edit_Email")); }
    QLineEdit* EditPassword() const { return Control<QLineEdit>(QStringLiteral("Edit_Password")); }
    QWidget* Eye() const { return Control<QWidget>(QStringLiteral("PasswordEyePanel")); }
    QLabel* SubHeader() const { return Control<QLabel>(QStringLiteral("Panel_SubHeader")); }

    std::unique_ptr<TQuorvaneConfiguration2014LoginForm> mForm;
    QList<TDialogMessage> mMessages;
    int mSignIns = 0;
};

// ---- Character filter ----------------------------------------------------------------------------------------

struct FilterCase {
    // Object name of the edit; the name of its placeholder label is derived from it below.
    const char* Edit;
    QString Typed;
    // What must be left in the edit after the filter ran over Typed.
    QString Kept;
    // Whether a warning is expected, which is the case exactly when Kept differs from Typed.
    bool Warned;
};

TEST_F(LoginFormTest, OnlyPrintableAsciiIsKeptAndEachChangeWarnsOnce) {
    // The rows put the bounds at 32 and 127: the space and \x7F stay, while tab, carriage return
    // and line feed go, as does everything from 128 on. The emoji takes two UTF-16 units and the
    // line ending two characters, yet each row expects a single warning, so the count is per
    // change and not per character removed.
    const FilterCase cases[] = {
        {"Edit_Email", QStringLiteral("jan@example.nl"), QStringLiteral("jan@example.nl"), false},
        {"Edit_Email", QStringLiteral("j\u00E4n@ex\u00E4mple.nl"), QStringLiteral("jn@exmple.nl"), true},
        {"Edit_Email", QStringLiteral("\U0001F600x"), QStringLiteral("x"), true},
        {"Edit_Password", QStringLiteral(" ~`!@#$%^&*()+=_-{}[]\\|:;?/<>,.\x7F"),
         QStringLiteral(" ~`!@#$%^&*()+=_-{}[]\\|:;?/<>,.\x7F"), false},
        // The warning lists the typographic quotes, yet they go like every character from 128 on.
        {"Edit_Password", QStringLiteral("pa\u201Dss\u2019"), QStringLiteral("pass"), true},
        {"Edit_Password", QStringLiteral("tab\there\r\n"), QStringLiteral("tabhere"), true},
        {"Edit_Password", QStringLiteral("\u00E9"), QString(), true},
    };
    for (const FilterCase& row : cases) {
        SCOPED_TRACE(row.Typed.toStdString());
        // The recorder is shared by all rows, so it is emptied to let the count below stand for
        // this row alone.
        mMessages.clear();
        auto* edit = Control<QLineEdit>(QString::fromLatin1(row.Edit));
        // Empties the edit, so that its text afterwards comes from this row's insert only.
        edit->clear();
        edit->insert(row.Typed); // as a paste
        EXPECT_EQ(edit->text(), row.Kept);
        // Asserted, because the lines below read element 0.
        ASSERT_EQ(mMessages.size(), row.Warned ? 1 : 0);
        if (row.Warned) {
            EXPECT_EQ(mMessages[0].Kind, eDialogWarning);
            EXPECT_EQ(mMessages[0].Buttons, QMessageBox::Ok);
        }
        // Turns "Edit_Email" into "Panel_Email". The placeholder must follow the filtered text and
        // not the typed one: in the last row everything is removed, so it stays visible.
        const auto* placeholder =
            Control<QLabel>(QString::fromLatin1(row.Edit).replace(QStringLiteral("Edit_"), QStringLiteral("Panel_")));
        EXPECT_EQ(placeholder->isHidden(), !row.Kept.isEmpty());
    }
}

TEST_F(LoginFormTest, FilterWarningTranslatesTheWordsButNotTheCharacters) {
    // Translates the bare word "Digits" and nothing else. It only matches if the form asks for the
    // word apart from its bullet and its "(0-9)".
    mForm->SetOnTranslate(
        [](QObject*, const QString& aText) { return aText == u"Digits" ? QStringLiteral("Cijfers") : aText; });
    EditEmail()->insert(QStringLiteral("\u00E9"));
    EditPassword()->insert(QStringLiteral("\u00E9"));
    ASSERT_EQ(mMessages.size(), 2);
    // The expected list is the untranslated one with that single word replaced, so a change to any
    // other character fails the comparison.
    QString list = cAllowedList;
    list.replace(QStringLiteral("* Digits"), QStringLiteral("* Cijfers"));
    // The first message comes from the e-mail edit and the second from the password edit; they
    // differ only in the opening sentence.
    EXPECT_EQ(mMessages[0].Text, QStringLiteral("A user may only consist of") + list);
    EXPECT_EQ(mMessages[1].Text, QStringLiteral("A password may only consist of") + list);
}

TEST_F(LoginFormTest, FilteringKeepsTheCursorAfterTheTypedText) {
    EditEmail()->setText(QStringLiteral("abc"));
    // Set after setText, which moves the cursor to the end. From position 1 the é is typed and
    // removed again, then "1" goes in between "a" and "b", giving "a1bc" with the cursor at 2. A
    // filter that rewrote the text without restoring the cursor would give "abc1".
    EditEmail()->setCursorPosition(1);
    // The character travels as the event's text, since the key code says nothing about it.
    QTest::sendKeyEvent(QTest::Click, EditEmail(), Qt::Key_unknown, QStringLiteral("\u00E9"), Qt::NoModifier);
    QTest::keyClicks(EditEmail(), QStringLiteral("1"));
    EXPECT_EQ(EditEmail()->text(), QStringLiteral("a1bc"));
    EXPECT_EQ(EditEmail()->cursorPosition(), 2);
    EXPECT_EQ(mMessages.size(), 1);
}

// ---- Password eye ----------------------------------------------------------------------------------------------

TEST_F(LoginFormTest, ARememberedPasswordNeverShowsTheEyeUntilTheFieldWasEmptied) {
    // A password written by the program may not be revealed. The eye stays hidden even when the
    // user types on, because the remembered part would become readable with the rest.
    mForm->SetPassword(QStringLiteral("remembered"));
    EXPECT_TRUE(Eye()->isHidden());
    QTest::keyClicks(EditPassword(), QStringLiteral("x"));
    EXPECT_EQ(mForm->Password(), QStringLiteral("rememberedx"));
    EXPECT_TRUE(Eye()->isHidden());

    // Emptying the field by hand removes the remembered password, so what is typed next is the
    // user's own. The eye does not appear yet, as there is nothing to show, but the placeholder
    // comes back.
    EditPassword()->selectAll();
    QTest::keyClick(EditPassword(), Qt::Key_Backspace);
    EXPECT_TRUE(Eye()->isHidden());
    EXPECT_FALSE(Control<QLabel>(QStringLiteral("Panel_Password"))->isHidden());
    // The first character typed into the emptied field brings out the eye and hides the
    // placeholder.
    QTest::keyClicks(EditPassword(), QStringLiteral("n"));
    EXPECT_FALSE(Eye()->isHidden());
    EXPECT_TRUE(Control<QLabel>(QStringLiteral("Panel_Password"))->isHidden());

    // Written by the program again: hidden again, also while typing on.
    mForm->SetPassword(QStringLiteral("stored"));
    EXPECT_TRUE(Eye()->isHidden());
    QTest::keyClicks(EditPassword(), QStringLiteral("y"));
    EXPECT_TRUE(Eye()->isHidden());
}

TEST_F(LoginFormTest, AnEmptyWrittenPasswordLetsTheEyeServeTheTypedOne) {
    // A new form counts as filled in by the program until a password is written or the field emptied.
    QTest::keyClicks(EditPassword(), QStringLiteral("a"));
    EXPECT_TRUE(Eye()->isHidden());
    // Writing an empty password leaves no secret to protect, so the form stops counting the field
    // as filled in. It also removes the "a", which is why the eye stays hidden until something is
    // typed.
    mForm->SetPassword(QString());
    EXPECT_TRUE(Eye()->isHidden());
    QTest::keyClicks(EditPassword(), QStringLiteral("typed"));
    EXPECT_FALSE(Eye()->isHidden());
}

TEST_F(LoginFormTest, HoldingTheEyeShowsThePasswordInClear) {
    // A new form hides the eye for whatever is typed, so an empty password is written first to
    // make it available.
    mForm->SetPassword(QString());
    QTest::keyClicks(EditPassword(), QStringLiteral("secret"));
    ASSERT_FALSE(Eye()->isHidden());
    EXPECT_EQ(EditPassword()->echoMode(), QLineEdit::Password);
    // Press and release are sent apart, because the clear text may last only as long as the button
    // is held.
    QTest::mousePress(Eye(), Qt::LeftButton);
    EXPECT_EQ(EditPassword()->echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(Eye(), Qt::LeftButton);
    EXPECT_EQ(EditPassword()->echoMode(), QLineEdit::Password);
}

// ---- Signing in --------------------------------------------------------------------------------------------------

TEST_F(LoginFormTest, EnterSignsInFromThePasswordOnlyAndIsSwallowed) {
    // The edits would emit returnPressed if the key reached them, so the spies staying at zero
    // shows that the form swallows it, in the e-mail edit too.
    QSignalSpy emailReturns(EditEmail(), &QLineEdit::returnPressed);
    QSignalSpy passwordReturns(EditPassword(), &QLineEdit::returnPressed);
    // Qt reports the main key as Key_Return and the one on the numeric pad as Key_Enter, so both
    // are tried on each edit.
    QTest::keyClick(EditEmail(), Qt::Key_Return);
    QTest::keyClick(EditEmail(), Qt::Key_Enter);
    EXPECT_EQ(mSignIns, 0);
    QTest::keyClick(EditPassword(), Qt::Key_Return);
    QTest::keyClick(EditPassword(), Qt::Key_Enter);
    // One sign-in for each of the two keys pressed in the password edit; those in the e-mail edit
    // added none.
    EXPECT_EQ(mSignIns, 2);
    EXPECT_EQ(emailReturns.count(), 0);
    EXPECT_EQ(passwordReturns.count(), 0);
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("Button_SignIn")), Qt::LeftButton);
    EXPECT_EQ(mSignIns, 3);

    // Without handlers nothing happens.
    TQuorvaneConfiguration2014LoginForm bare;
    // There is nothing to compare here: the check is that the calls return although no handler was
    // set.
    QTest::keyClick(bare.findChild<QLineEdit*>(QStringLiteral("Edit_Password")), Qt::Key_Return);
    QTest::mouseClick(bare.findChild<QPushButton*>(QStringLiteral("Button_SignIn")), Qt::LeftButton);
}

TEST_F(LoginFormTest, PropertiesAreTheControls) {
    // Checked before anything is set, so this is the value a new form starts with.
    EXPECT_TRUE(mForm->RememberMe());
    mForm->SetUsername(QStringLiteral("jan@example.nl"));
    mForm->SetPassword(QStringLiteral("geheim"));
    mForm->SetRememberMe(false);
    EXPECT_EQ(EditEmail()->text(), QStringLiteral("jan@example.nl"));
    EXPECT_EQ(mForm->Username(), QStringLiteral("jan@example.nl"));
    EXPECT_EQ(mForm->Password(), QStringLiteral("geheim"));
    EXPECT_FALSE(Control<QCheckBox>(QStringLiteral("CheckBox_RememberMe"))->isChecked());
    // Text set by the program hides the placeholder just as typed text does.
    EXPECT_TRUE(Control<QLabel>(QStringLiteral("Panel_Email"))->isHidden());
}

TEST_F(LoginFormTest, ShowExFocusesThePasswordOnlyWhenAUserIsFilledIn) {
    mForm->SetUsername(QStringLiteral("jan@example.nl"));
    mForm->ShowEx();
    EXPECT_TRUE(mForm->isVisible());
    // focusWidget() gives the child that has the focus within this window, whether or not the
    // window itself is the active one.
    EXPECT_EQ(mForm->focusWidget(), EditPassword());
    // Hidden first, so that the next ShowEx() is a new showing that chooses the focus again, now
    // with an empty user name.
    mForm->hide();
    mForm->SetUsername(QString());
    mForm->ShowEx();
    EXPECT_EQ(mForm->focusWidget(), EditEmail());

    // A click on a placeholder goes to the edit beneath.
    QTest::mouseClick(Control<QLabel>(QStringLiteral("Panel_Password")), Qt::LeftButton);
    EXPECT_EQ(mForm->focusWidget(), EditPassword());
}

TEST_F(LoginFormTest, SettingsMenuFiresItsEvents) {
    int cleared = 0;
    int checked = 0;
    mForm->SetOnClearSignInData([&](QObject*) { ++cleared; });
    mForm->SetOnCheckForUpdates([&](QObject*) { ++checked; });
    mForm->show();
    auto* button = Control<QPushButton>(QStringLiteral("Button_Settings"));
    auto* menu = Control<QMenu>(QStringLiteral("PopupMenu_Settings"));
    // The click returns while the menu is open, so the test can go on to inspect and trigger the
    // items.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> items = menu->actions();
    // Two items with a separator between them; asserted because the lines below index the list.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("MenuItem_ClearSignInData"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), QStringLiteral("MenuItem_CheckForUpdates"));
    // Triggers the action directly, without a click in the menu. The counters show that each item
    // fires its own event and not the other's.
    items[0]->trigger();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(checked, 0);
    items[2]->trigger();
    EXPECT_EQ(checked, 1);
    // An open popup takes the mouse input, so it is closed before the form goes.
    menu->hide();
}

TEST_F(LoginFormTest, LanguageChangedPutsEveryTextThroughOnTranslate) {
    // Records each text the form asks for, in order, so the comparison below also catches a text
    // that is asked twice, left out or moved.
    QStringList asked;
    mForm->SetOnTranslate([&](QObject* aSender, const QString& aText) {
        EXPECT_EQ(aSender, mForm.get());
        asked.append(aText);
        return QStringLiteral("T:") + aText;
    });
    // Puts the status line in another text and colour first, so that LanguageChanged() has
    // something to undo. The text "error" is not in the list of asked texts, so ShowState() shows
    // what it gets without translating it.
    mForm->ShowState(QStringLiteral("error"), BrandColorStatus);
    SubHeader()->resize(1000, SubHeader()->height()); // the marked text is longer than the line
    mForm->LanguageChanged();
    // "Sign in" is there twice because the header and the button each ask for it.
    EXPECT_EQ(asked, QStringList({QStringLiteral("$BrandApplication"), QStringLiteral("Sign in"),
                                  QStringLiteral("Enter your $BrandProductHeader credentials"), BrandUsernameIdentifier,
                                  QStringLiteral("Password"), QStringLiteral("Remember my credentials"),
                                  QStringLiteral("Clear stored credentials"), QStringLiteral("Check for updates"),
                                  QStringLiteral("Sign in")}));
    EXPECT_EQ(mForm->windowTitle(), QStringLiteral("T:$BrandApplication"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label_Header"))->text(), QStringLiteral("T:Sign in"));
    EXPECT_EQ(SubHeader()->text(), QStringLiteral("T:Enter your $BrandProductHeader credentials"));
    // The line is white again, so the colour of the earlier state went together with its text.
    EXPECT_EQ(SubHeader()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Panel_Email"))->text(), QStringLiteral("T:") + BrandUsernameIdentifier);
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Panel_Password"))->text(), QStringLiteral("T:Password"));
    EXPECT_EQ(Control<QCheckBox>(QStringLiteral("CheckBox_RememberMe"))->text(),
              QStringLiteral("T:Remember my credentials"));
    EXPECT_EQ(Control<QAction>(QStringLiteral("MenuItem_ClearSignInData"))->text(),
              QStringLiteral("T:Clear stored credentials"));
    EXPECT_EQ(Control<QAction>(QStringLiteral("MenuItem_CheckForUpdates"))->text(),
              QStringLiteral("T:Check for updates"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("Button_SignIn"))->text(), QStringLiteral("T:Sign in"));
}

// ---- Status line -------------------------------------------------------------------------------------------------

TEST_F(LoginFormTest, StatusTextThatFitsExactlyStaysWholeAndInert) {
    const QString text = QStringLiteral("Contacting the verification server");
    // Makes the label exactly as wide as the text, the narrowest width at which nothing may be cut
    // off.
    SubHeader()->resize(QFontMetrics(SubHeader()->font()).horizontalAdvance(text), SubHeader()->height());
    mForm->ShowState(text, BrandColorStatus);
    EXPECT_EQ(SubHeader()->text(), text);
    EXPECT_EQ(SubHeader()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(SubHeader()->font().underline());
    EXPECT_TRUE(SubHeader()->toolTip().isEmpty());
    // Qt sets this attribute once a widget has a cursor of its own, so its absence means that no
    // hand cursor is shown.
    EXPECT_FALSE(SubHeader()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(SubHeader()->palette().color(QPalette::WindowText), QColor(0xFF, 0xD7, 0x00));
    // A text that is shown whole has no more to offer, so a click on it opens no message.
    QTest::mouseClick(SubHeader(), Qt::LeftButton);
    EXPECT_TRUE(mMessages.isEmpty());
}

TEST_F(LoginFormTest, StatusTextTooWideIsShortenedAndOffersTheFullText) {
    // Holds markup characters on purpose: the tooltip must carry them escaped, while the message
    // box gets the text as it is.
    const QString text = QStringLiteral("Unable to sign in: <b>account</b> & licence \"x\" blocked");
    const QFontMetrics metrics(SubHeader()->font());
    // One pixel too narrow, a width in between, and one that leaves no room for any character of
    // the text. The label must be resized before ShowState(), which measures against the current
    // width.
    for (const int width : {metrics.horizontalAdvance(text) - 1, 120, 5}) {
        SCOPED_TRACE(width);
        mMessages.clear();
        SubHeader()->resize(width, SubHeader()->height());
        mForm->ShowState(text, BrandColorStatus);
        const QString shown = SubHeader()->text();
        ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
        // Takes off the three dots, leaving the part of the text that was kept.
        const QString kept = shown.chopped(3);
        EXPECT_TRUE(text.startsWith(kept));
        // As long as it fits, and one character more would not.
        if (!kept.isEmpty()) {
            // Skipped when nothing was kept, because the three dots alone may be wider than the
            // label.
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
        }
        // Together with the check above this pins the length: the kept part plus the dots fits,
        // and with the next character added it no longer does.
        EXPECT_GT(metrics.horizontalAdvance(text.left(kept.size() + 1) + QStringLiteral("...")), width);
        EXPECT_TRUE(SubHeader()->font().underline());
        EXPECT_EQ(SubHeader()->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(SubHeader()->toolTip().contains(text.toHtmlEscaped()));
        // The shortened line is clickable, and each click must open one message with the full
        // text.
        QTest::mouseClick(SubHeader(), Qt::LeftButton);
        ASSERT_EQ(mMessages.size(), 1);
        EXPECT_EQ(mMessages[0].Text, text);
    }
    // The label still has the last width of the loop, 5 pixels, at which only the dots remain.
    EXPECT_EQ(SubHeader()->text(), QStringLiteral("..."));

    // A short text afterwards undoes all of it.
    SubHeader()->resize(296, SubHeader()->height());
    mForm->ShowState(QStringLiteral("ok"), clWhite);
    EXPECT_EQ(SubHeader()->text(), QStringLiteral("ok"));
    EXPECT_FALSE(SubHeader()->font().underline());
    EXPECT_TRUE(SubHeader()->toolTip().isEmpty());
    EXPECT_FALSE(SubHeader()->testAttribute(Qt::WA_SetCursor));
}

// ---- Window ------------------------------------------------------------------------------------------------------

TEST_F(LoginFormTest, TheBrandChoosesTheOneVisibleBackground) {
    // BrandProduct is a global that later tests read too, so it is saved here and put back after
    // the loop.
    const QString savedProduct = BrandProduct;
    // The name must match whole and with its capitals: "Zintro" has its own background and
    // "zintro" falls back to the default. "Tallyline" and "Tallyline Connector" share one.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Palvoro Tallyfern"), QStringLiteral("PalvoroTallyfern")},
        {QStringLiteral("Palvoro Tallyline"), QStringLiteral("PalvoroTallyline")},
        {QStringLiteral("Zintro"), QStringLiteral("Zintro")},
        {QStringLiteral("Ollix CTI"), QStringLiteral("OllixCti")},
        {QStringLiteral("Marcavel"), QStringLiteral("Marcavel")},
        {QStringLiteral("Tallyline"), QStringLiteral("Tevrin")},
        {QStringLiteral("Tallyline Connector"), QStringLiteral("Tevrin")},
        {QStringLiteral("zintro"), QStringLiteral("Default")},
        {QStringLiteral("Someone Else"), QStringLiteral("Default")},
    };
    for (const auto& [product, background] : cases) {
        SCOPED_TRACE(product.toStdString());
        // Has to come before the form is constructed, as nothing tells the finished form about a
        // new brand.
        BrandProduct = product;
        TQuorvaneConfiguration2014LoginForm form;
        QStringList visible;
        int backgrounds = 0;
        for (const QLabel* image : form.findChildren<QLabel*>()) {
            if (!image->objectName().startsWith(QStringLiteral("Image_Background")))
                continue;
            ++backgrounds;
            // Uses isHidden() and not isVisible(), since the form is never shown and isVisible()
            // would be false for every label in it.
            if (!image->isHidden())
                visible.append(image->objectName());
        }
        // The table names seven different backgrounds, and a form holds all of them with one not
        // hidden.
        EXPECT_EQ(backgrounds, 7);
        EXPECT_EQ(visible, QStringList({QStringLiteral("Image_Background") + background}));
    }
    BrandProduct = savedProduct;
}

// The background is drawn only when the window is first painted; the painted window must show it.
TEST_F(LoginFormTest, ThePaintedWindowShowsItsBrandsBackground) {
    const QString savedProduct = BrandProduct;
    BrandProduct = QStringLiteral("Zintro");
    TQuorvaneConfiguration2014LoginForm form;
    // Can be put back at once, because the form settled on its brand while it was constructed.
    BrandProduct = savedProduct;
    // grab() paints the form into a pixmap without a window on the screen.
    const QImage window = form.grab().toImage();
    // The brand's accent line along the bottom, its gradient's dark teal end above it: not the grey window colour.
    EXPECT_EQ(window.pixelColor(5, window.height() - 2), QColor(0x83, 0xD6, 0xDE));
    // Eight pixels above the accent line, so inside the gradient.
    const QColor lowerLeft = window.pixelColor(5, window.height() - 10);
    // The two bounds work together: a low lightness rules out a light window colour, and green
    // exceeding red by more than 20 rules out any grey, whose channels are equal.
    EXPECT_LT(lowerLeft.lightness(), 60);
    EXPECT_GT(lowerLeft.green(), lowerLeft.red() + 20);
}

TEST_F(LoginFormTest, TheWindowIsDraggedByItsSurfaceButNotByTheCloseSquare) {
    mForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mForm.get(), TestMs(10000)));
    auto* header = Control<QLabel>(QStringLiteral("Label_Header"));
    const QPoint start = mForm->pos();
    // Pressed at (10, 10) and moved to (40, 30), so the form must shift by the difference, (30,
    // 20).
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(header, QPoint(40, 30));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(mForm->pos(), start + QPoint(30, 20));

    const QPoint moved = mForm->pos();
    // The press lands 3 pixels from the top right corner, in the close square. Taken as a drag,
    // the move to 40 pixels from it would shift the form by (-37, 37); neither the right nor the
    // left button may do that.
    QTest::mousePress(mForm.get(), Qt::RightButton, {}, QPoint(mForm->width() - 3, 3));
    QTest::mouseMove(mForm.get(), QPoint(mForm->width() - 40, 40));
    QTest::mouseRelease(mForm.get(), Qt::RightButton, {}, QPoint(mForm->width() - 40, 40));
    QTest::mousePress(mForm.get(), Qt::LeftButton, {}, QPoint(mForm->width() - 3, 3));
    QTest::mouseMove(mForm.get(), QPoint(mForm->width() - 40, 40));
    EXPECT_EQ(mForm->pos(), moved);
}

// A quick click must not leave the window system moving the form with the pointer: the move starts only once the
// pointer has gone the drag distance with the button held.
TEST_F(LoginFormTest, TheWindowSystemMovesTheFormOnlyOnceThePointerIsDragged) {
    mForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mForm.get(), TestMs(10000)));
    auto* header = Control<QLabel>(QStringLiteral("Label_Header"));
    // Taken from the application instead of written as a number, because the platform or its
    // settings may change it.
    const int distance = QApplication::startDragDistance();
    const QPoint press(10, 10);
    // The distance counts horizontal and vertical travel added together. With a drag distance of
    // 10 the rows give 9, which starts nothing, then 5 + 5 = 10, which starts a move although the
    // straight line is only about 7, and lastly 30 + 10 = 40.
    const struct {
        const char* mName;
        QPoint mMoved; // with the button held, from the press; none: released where pressed
        int mMoves;
    } cases[] = {
        {"click", {}, 0},
        {"within the drag distance", {distance - 1, 0}, 0},
        {"the drag distance", {distance / 2, distance - distance / 2}, 1},
        {"further", {3 * distance, -distance}, 1},
    };
    int moves = 0;
    // Takes the place of the window system: it counts the requests and returns true, as if the
    // move had been taken over. It captures the local counter and is shared by all forms, so it
    // must be cleared before this test returns.
    TBorderlessFormMover::SetOnStartSystemMove([&moves, this](QWindow* aWindow) {
        EXPECT_EQ(aWindow, mForm->windowHandle());
        ++moves;
        return true;
    });
    for (const auto& c : cases) {
        moves = 0;
        // Read anew for each row, because the rows that start a move leave the form in another
        // place.
        const QPoint start = mForm->pos();
        QTest::mousePress(header, Qt::LeftButton, {}, press);
        // A null point means no travel, so the row for a plain click sends no move event between
        // press and release.
        if (!c.mMoved.isNull())
            QTest::mouseMove(header, press + c.mMoved);
        // Checked while the button is still down, so the move has to start during the drag and not
        // on the release.
        EXPECT_EQ(moves, c.mMoves) << c.mName;
        QTest::mouseRelease(header, Qt::LeftButton, {}, press + c.mMoved);
        // The pointer moving on after the release moves nothing.
        QTest::mouseMove(header, press + QPoint(5 * distance, 5 * distance));
        EXPECT_EQ(moves, c.mMoves) << c.mName;
        // When the window system takes over, the point pressed is under the pointer; after that the window system
        // moves the form, which does not follow the pointer itself as well.
        EXPECT_EQ(mForm->pos(), start + (c.mMoves > 0 ? c.mMoved : QPoint())) << c.mName;
    }
    TBorderlessFormMover::SetOnStartSystemMove({});
}

// Runs the event loop until it ends or aLimitMs passes; the loop's exit code, or -1 at the limit.
int RunEventLoop(int aLimitMs) {
    // Local to this call: when the loop ends early the timer is destroyed with the function, so it
    // cannot cut off a later run.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(aLimitMs);
    // Gives back what exit() was called with: -1 from the timer above, or 0 after an ordinary
    // quit.
    return QApplication::exec();
}

TEST_F(LoginFormTest, TheCloseImageEndsTheApplication) {
    mForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mForm.get(), TestMs(10000)));
    auto* close = Control<QLabel>(QStringLiteral("Image_Close"));
    // Its corner outside the close square drags instead.
    QTimer::singleShot(0, [close] { QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(1, 17)); });
    // Runs into the limit, so the click at (1, 17) did not end the application.
    EXPECT_EQ(RunEventLoop(300), -1);
    // The click is queued and delivered once the loop runs, since a quit requested before exec()
    // would have no effect.
    QTimer::singleShot(0, [close] { QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(12, 6)); });
    // The click ends the loop itself with 0; the 5 seconds are only the limit for a close that
    // does not work.
    EXPECT_EQ(RunEventLoop(5000), 0);
}

} // namespace
