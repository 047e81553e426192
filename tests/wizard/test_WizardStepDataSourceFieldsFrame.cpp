/*
 * Covers the page that names and types the columns of a data source, and the dialog that defines a
 * virtual column computed from other columns. The first fixture's Make builds a page from fields
 * and sample rows and answers its questions about country, area and translation from members that
 * a test may change later. Dialogs the page opens never wait for a user: a handler given to
 * TDialogService receives them and returns the result. The second fixture uses the dialog by
 * itself, without the page.
 */
#include "../TestApplication.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"

#include "Unit_DialogService.h"
#include "Unit_QuorvaneConfiguration2014VirtualColumnConfigurationForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;

// A field with a definition becomes a virtual column; without one it stands for a column of the
// rows. The identifier is derived from the label so that a test can see it stay when the label is
// edited.
TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel, const QString& aType = QString(),
                                                                const QString& aDefinition = QString()) {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.Identifier = aLabel.toLower();
    field.FieldType = aType;
    field.FieldDefinition = aDefinition;
    return field;
}

QStringList Items(QListWidget* aList) {
    QStringList items;
    for (int row = 0; row < aList->count(); ++row)
        items.append(aList->item(row)->text());
    return items;
}

class FieldsFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // The handler belongs to the service and not to the fixture. Left in place, it would keep
    // pointers to this fixture or to a test's local variables after they are gone.
    void TearDown() override { TDialogService::SetOnModal({}); }

    // A page of the test read's fields and rows, shown; the recognition's home is 31, area 20.
    void Make(const TFields& aFields, const TStringArrayArray& aRows, const TFieldTypesArray* aFieldTypes = nullptr) {
        mPage = std::make_unique<TWizardStepDataSourceFieldsFrame>(nullptr, aFields, aRows, "excel", aFieldTypes);
        // The handlers read the members when the page asks, not now. Tests can therefore change
        // the codes or the translation after Make and have the next question answered differently.
        mPage->SetOnGetAreaCode([this](QObject*) { return mAreaCode; });
        mPage->SetOnGetCountryCode([this](QObject*) { return mCountryCode; });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnTranslate(
            [this](QObject*, const QString& aText) { return mTranslate ? mTranslate(aText) : aText; });
        mPage->Initialize();
        mPage->show();
    }

    // A control that is not found is reported by name, yet null is still returned, so a caller
    // that uses the result directly would crash after the message. To check that a control is
    // absent, call findChild itself.
    template <class TControl> TControl* Control(const QString& aName) {
        auto* control = mPage->findChild<TControl*>(aName);
        EXPECT_NE(control, nullptr) << aName.toStdString();
        return control;
    }
    QLineEdit* Edit(int aField) { return Control<QLineEdit>("Edit_Field" + QString::number(aField)); }
    QComboBox* Kind(int aField) { return Control<QComboBox>("ComboBox_FieldType" + QString::number(aField)); }
    QStringList Preview(int aField) { return Items(Control<QListWidget>("ListBox_Preview" + QString::number(aField))); }
    // Every column has one box for its kind and the page has no others, so counting them counts
    // the columns.
    int Columns() { return static_cast<int>(mPage->findChildren<QComboBox*>().size()); }

    // Clicks a column button and lets its action run; aAnswer plays the user in the column dialog.
    void ClickColumnButton(const QString& aName,
                           std::function<int(TQuorvaneConfiguration2014VirtualColumnConfigurationForm&)> aAnswer = {}) {
        // Cleared first, so that mDialogShown tells about this click and not an earlier one.
        mDialogShown = false;
        TDialogService::SetOnModal([this, aAnswer](QDialog& aDialog) {
            mDialogShown = true;
            auto* dialog = dynamic_cast<TQuorvaneConfiguration2014VirtualColumnConfigurationForm*>(&aDialog);
            EXPECT_NE(dialog, nullptr);
            // Without an answer, or with a dialog of another type, the result is Rejected, the
            // same as a user pressing Cancel.
            return dialog != nullptr && aAnswer ? aAnswer(*dialog) : int(QDialog::Rejected);
        });
        auto* button = Control<QAbstractButton>(aName);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Handles whatever the click left in the event queue, so the columns can be examined as
        // soon as the helper returns.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TWizardStepDataSourceFieldsFrame> mPage;
    QString mAreaCode = "20";
    QString mCountryCode = "31";
    std::function<QString(const QString&)> mTranslate;
    int mStateChanges = 0;
    bool mDialogShown = false;
};

TEST_F(FieldsFrameTest, KindsComeFromTheFieldTypeOrFromTheSamples) {
    // The first two columns must be recognised as phone numbers in spite of quotes, spaces, a dash
    // and empty samples. "1234" in the third does not make it a phone number beside "Atlas" and
    // "Bolt".
    Make({Field("Tel"), Field("Mobile"), Field("Name"), Field("Empty"), Field("Given", "email"), Field("Odd", "Fax")},
         {{"\"020 1234567\"", "'06-12345678'", "Atlas", "", "a@b.c", "x"},
          {"'+31 20 1234567'", "", "Bolt", "", "", "y"},
          {"", "0612345678", "1234", "", "", ""}});
    const struct {
        int mField;
        TQuorvane2014CommunicationDatasourceFieldTypeEnum mKind;
    } cases[] = {
        {0, eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber},
        {1, eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber},
        {2, eQuorvane2014CommunicationDatasourceFieldTypeCustomField},
        {3, eQuorvane2014CommunicationDatasourceFieldTypeCustomField}, // no sample at all
        {4, eQuorvane2014CommunicationDatasourceFieldTypeEmail},       // the stored name, in any case
        {5, eQuorvane2014CommunicationDatasourceFieldTypeCustomField}, // an unknown name
    };
    // The index in the box is compared with the enum value directly, so the entries have to stay
    // in the order of the enum.
    for (const auto& c : cases)
        EXPECT_EQ(Kind(c.mField)->currentIndex(), c.mKind) << c.mField;
    EXPECT_EQ(Kind(0)->itemText(eQuorvane2014CommunicationDatasourceFieldTypeURI), "URI");
    const TFields fields = mPage->DatasourceFields();
    EXPECT_EQ(fields[0].FieldType, "Phone number");
    EXPECT_EQ(fields[4].FieldType, "Email");
    EXPECT_EQ(fields[5].FieldType, "Custom field");
}

TEST_F(FieldsFrameTest, PresetFieldNamesGiveTheirKindsByExactName) {
    // The array holds a list of field names for each kind. "Tel" is listed under two kinds and its
    // stored type is a third, so the case shows both that the preset beats the stored type and
    // which of its kinds wins.
    TFieldTypesArray types;
    types[eQuorvane2014CommunicationDatasourceFieldTypeName] = {"Fullname", "Tel"};
    types[eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber] = {"Tel", "Mobile"};
    types[eQuorvane2014CommunicationDatasourceFieldTypeCity] = {"town"};
    Make({Field("Tel", "Custom field"), Field("Fullname"), Field("Town")}, {{"x", "y", "z"}}, &types);
    const TFields fields = mPage->DatasourceFields();
    EXPECT_EQ(fields[0].FieldType, "Phone number"); // the first kind in kind order
    EXPECT_EQ(fields[1].FieldType, "Name");
    // "town" in the preset differs from "Town" in case, so it does not match, and the sample "z"
    // gives no other kind.
    EXPECT_EQ(fields[2].FieldType, "Custom field");
}

TEST_F(FieldsFrameTest, PhoneNumbersArePreviewedInInternationalForm) {
    // Both columns hold the same values, so the second shows each number before conversion. With
    // country 31 and area 20, "020 123 4567" loses its leading zero and gets +31, while "123 4567"
    // gets the area code as well. "1234" stays as it is and "+7 812 123 4567" only loses its
    // spaces. The row without cells must still give an empty line in both previews.
    const TStringArrayArray rows{{"020 123 4567", "020 123 4567"},
                                 {"123 4567", "123 4567"},
                                 {"0800 1234", "0800 1234"},
                                 {"1234", "1234"},
                                 {"+7 812 123 4567", "+7 812 123 4567"},
                                 {}};
    Make({Field("Tel", "Phone number"), Field("Note")}, rows);
    // "0800 1234" gives an empty preview, unlike the short "1234", which is shown unconverted.
    EXPECT_EQ(Preview(0), (QStringList{"+31201234567", "+31201234567", "", "1234", "+78121234567", ""}));
    EXPECT_EQ(Preview(1), (QStringList{"020 123 4567", "123 4567", "0800 1234", "1234", "+7 812 123 4567", ""}));

    mCountryCode = "7";
    mAreaCode = "812";
    // Changing the kind makes the page compute the preview again, and this is when it asks for the
    // new codes.
    Kind(1)->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber);
    EXPECT_EQ(Preview(1).at(4), "+78121234567");
    EXPECT_GE(mStateChanges, 1);
}

TEST_F(FieldsFrameTest, FieldsAreCheckedInOrderAndTheReasonIsShown) {
    // The second case with an empty name also lacks a phone number, yet reports the name, so empty
    // names are checked first. With "A", "Name", "NAME", "a" the reason names "a": the search
    // starts from the first field and not from the pair that is completed first. The repeated name
    // is shown in lower case, as "PHONE" becoming "phone" shows.
    const struct {
        QStringList mLabels;
        int mPhoneField; // -1: none
        bool mGerman;
        QString mReason;
    } cases[] = {
        {{"Tel", "Name"}, 0, false, ""},
        {{"Tel", ")"}, 0, false, "Fieldnames may not be empty"}, // a ")" is dropped from a name
        {{"Tel", ""}, -1, false, "Fieldnames may not be empty"},
        {{"Tel", "Name"}, -1, false, "At least one field must be a phone number"},
        {{"Phone", "Name", "phone"}, 0, false, "Fieldnames must be unique. phone exists more than once"},
        {{"A", "Name", "NAME", "a"}, 1, false, "Fieldnames must be unique. a exists more than once"},
        {{"Phone", "PHONE"}, 0, true, "Feldnamen müssen eindeutig sein. phone ist mehrfach vorhanden"},
    };
    for (const auto& c : cases) {
        TFields fields;
        // All columns start as custom fields, so no kind is guessed and only mPhoneField can
        // supply the phone number.
        fields.resize(c.mLabels.size(), Field("F", "Custom field"));
        Make(fields, {});
        // The sentence is translated with $Field still in it and the name is put in afterwards. A
        // translation therefore has to keep the placeholder.
        mTranslate = [&c](const QString& aText) {
            return c.mGerman && aText == "Fieldnames must be unique. $Field exists more than once"
                       ? QString("Feldnamen müssen eindeutig sein. $Field ist mehrfach vorhanden")
                       : aText;
        };
        for (int field = 0; field < c.mLabels.size(); ++field)
            Edit(field)->setText(c.mLabels[field]);
        if (c.mPhoneField >= 0)
            Kind(c.mPhoneField)->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber);
        // The result and the shown reason must agree: FieldsOK is true exactly when the label is
        // empty.
        EXPECT_EQ(mPage->FieldsOK(), c.mReason.isEmpty()) << c.mLabels.join(',').toStdString();
        EXPECT_EQ(Control<QLabel>("Label_StopReason")->text(), c.mReason) << c.mLabels.join(',').toStdString();
    }
}

TEST_F(FieldsFrameTest, ReadFieldsCarryTheShownNamesKindsAndFirstRowTestValues) {
    // The third field is virtual: $LEFT(Name,3) takes the first three letters, so "Johnny" gives
    // "Joh" and "Walker" gives "Wal".
    Make({Field("Tel"), Field("Name", "Name"), Field("Short", "Custom field", "$LEFT(Name,3)")},
         {{"0201234567", "Johnny"}, {"0207654321", "Walker"}});
    Edit(1)->setText("Full (name)");
    Kind(1)->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypeOrganization);
    const TFields fields = mPage->DatasourceFields();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].FieldType, "Phone number");
    // The closing bracket is dropped from the name, presumably no loss to a reader but needed by
    // the rule that ")" may not occur in it, as it ends a reference like $(Name).
    EXPECT_EQ(fields[1].FieldLabel, "Full (name");
    EXPECT_EQ(fields[1].FieldType, "Organization");
    // Renaming changes the label only. The identifier still says which column of the source is
    // meant.
    EXPECT_EQ(fields[1].Identifier, "name");
    // The test value is the cell as it was read, not the international form shown in the preview
    // of a phone number.
    EXPECT_EQ(fields[0].DefaultTestValue, "0201234567");
    EXPECT_EQ(fields[1].DefaultTestValue, "Johnny");
    EXPECT_EQ(fields[2].DefaultTestValue, "Joh");
    EXPECT_EQ(Preview(2), (QStringList{"Joh", "Wal"}));
    EXPECT_EQ(mPage->DatasourceIdentifier(), "excel");
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepDatasourceFields);

    mPage->SetDatasourceFields({Field("Only")});
    EXPECT_EQ(Columns(), 1);
    // New fields replace the columns, but the rows given to the constructor stay and still supply
    // the test value.
    EXPECT_EQ(mPage->DatasourceFields()[0].DefaultTestValue, "0201234567");
    Make({Field("Tel")}, {});
    // Without rows there is no first row to take a value from, so the result is empty.
    EXPECT_EQ(mPage->DatasourceFields()[0].DefaultTestValue, "");
}

TEST_F(FieldsFrameTest, AVirtualColumnIsAddedChangedAndDeletedKeepingWhatWasTyped) {
    Make({Field("Tel"), Field("Company")}, {{"0201234567", "Atlas Corp"}, {"0207654321", "Bolt"}});
    Edit(1)->setText("Firm");
    Kind(1)->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypeOrganization);

    QString offered;
    ClickColumnButton("Button_AddColumn",
                      [&offered](TQuorvaneConfiguration2014VirtualColumnConfigurationForm& aDialog) {
                          // Row 1 is the second column. It must carry the name just typed, not the
                          // "Company" it was built with, as the definition below refers to "Firm".
                          offered = aDialog.findChild<QListWidget*>("ListBox_RecognitionFields")->item(1)->text();
                          aDialog.SetColumnCaption("Short");
                          aDialog.SetColumnType(eQuorvane2014CommunicationDatasourceFieldTypeName);
                          // A negative count drops that many characters at the end: "Atlas Corp"
                          // without its last five is "Atlas", and "Bolt" is shorter than five,
                          // which leaves nothing. The "!" outside the function is plain text and
                          // is added in both rows.
                          aDialog.SetColumnDefinition("$RIGHT(Firm,-5)!");
                          return int(QDialog::Accepted);
                      });
    EXPECT_EQ(offered, "Firm");
    ASSERT_EQ(Columns(), 3);
    EXPECT_EQ(Edit(1)->text(), "Firm");
    EXPECT_EQ(Kind(1)->currentIndex(), eQuorvane2014CommunicationDatasourceFieldTypeOrganization);
    EXPECT_EQ(Preview(2), (QStringList{"Atlas!", "!"}));
    TFields fields = mPage->DatasourceFields();
    EXPECT_EQ(fields[2].FieldLabel, "Short");
    // A virtual column has no counterpart in the source and is read back with "-1" as its
    // identifier.
    EXPECT_EQ(fields[2].Identifier, "-1");
    EXPECT_EQ(fields[2].FieldType, "Name");
    EXPECT_EQ(fields[2].FieldDefinition, "$RIGHT(Firm,-5)!");
    EXPECT_EQ(fields[2].DefaultTestValue, "Atlas!");

    // Showing the page again keeps a name typed meanwhile.
    Edit(0)->setText("Phone");
    mPage->InitializeFocus();
    EXPECT_EQ(Edit(0)->text(), "Phone");

    QStringList offeredLabels;
    // The number in the button's name is the index of the column, so 2 is the column just added.
    ClickColumnButton("Button_ConfigureColumn2",
                      [&](TQuorvaneConfiguration2014VirtualColumnConfigurationForm& aDialog) {
                          offeredLabels = Items(aDialog.findChild<QListWidget*>("ListBox_RecognitionFields"));
                          EXPECT_EQ(aDialog.ColumnCaption(), "Short");
                          EXPECT_EQ(aDialog.ColumnType(), eQuorvane2014CommunicationDatasourceFieldTypeName);
                          EXPECT_EQ(aDialog.ColumnDefinition(), "$RIGHT(Firm,-5)!");
                          aDialog.SetColumnDefinition("$LEFT(Firm,4)");
                          return int(QDialog::Accepted);
                      });
    // The dialog offers the two source columns under their current names and leaves out the column
    // being changed.
    EXPECT_EQ(offeredLabels, (QStringList{"Phone", "Firm"}));
    EXPECT_EQ(Preview(2), (QStringList{"Atla", ""}));
    EXPECT_EQ(mPage->DatasourceFields()[2].DefaultTestValue, "Atla");

    // Cancel changes nothing.
    ClickColumnButton("Button_ConfigureColumn2", [](TQuorvaneConfiguration2014VirtualColumnConfigurationForm& aDialog) {
        aDialog.SetColumnDefinition("x");
        return int(QDialog::Rejected);
    });
    // Proves that the dialog really opened and was cancelled; otherwise an unchanged definition
    // would show nothing.
    EXPECT_TRUE(mDialogShown);
    EXPECT_EQ(mPage->DatasourceFields()[2].FieldDefinition, "$LEFT(Firm,4)");

    // Typed just before the deletion, to see that building the columns again does not lose it.
    Edit(1)->setText("Organisation");
    ClickColumnButton("Button_DeleteColumn2");
    EXPECT_FALSE(mDialogShown);
    EXPECT_EQ(Columns(), 2);
    // Uses findChild because Control would report the expected absence as a failure.
    EXPECT_EQ(mPage->findChild<QAbstractButton*>("Button_DeleteColumn2"), nullptr);
    fields = mPage->DatasourceFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].FieldLabel, "Organisation");
    EXPECT_EQ(Preview(1), (QStringList{"Atlas Corp", "Bolt"}));
}

TEST_F(FieldsFrameTest, OnlyVirtualColumnsHaveButtonsAndTheKeyboardReachesThem) {
    Make({Field("Tel"), Field("V", "", "$(Tel)")}, {{"0201234567"}});
    EXPECT_EQ(mPage->findChild<QAbstractButton*>("Button_DeleteColumn0"), nullptr);
    auto* change = Control<QAbstractButton>("Button_ConfigureColumn1");
    // The button is 20 pixels high and starts 28 above the lower edge, which leaves 8 below it.
    EXPECT_EQ(change->geometry(), QRect(240, change->parentWidget()->height() - 28, 20, 20));
    EXPECT_EQ(Control<QAbstractButton>("Button_AddColumn")->geometry(), QRect(315, 15, 20, 20));
    // Click focus takes the preview out of the Tab order, so the keyboard goes past it to the
    // buttons.
    EXPECT_EQ(Control<QListWidget>("ListBox_Preview0")->focusPolicy(), Qt::ClickFocus);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        int shown = 0;
        // Set again in each pass because it counts in that pass's own variable. One key press has
        // to open exactly one dialog, not one for the press and another for the release.
        TDialogService::SetOnModal([&shown](QDialog&) {
            ++shown;
            return int(QDialog::Rejected);
        });
        QTest::keyClick(Control<QAbstractButton>("Button_ConfigureColumn1"), key);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 1) << key;
    }
}

TEST_F(FieldsFrameTest, TheScrollBarAppearsWhenTheColumnsAreWiderThanThePage) {
    Make({Field("Tel")}, {});
    auto* scrollBar = Control<QScrollBar>("ScrollBar_Fields");
    EXPECT_FALSE(scrollBar->isVisible());
    TFields many;
    for (int field = 0; field < 8; ++field)
        many.push_back(Field("F" + QString::number(field)));
    mPage->SetDatasourceFields(many);
    ASSERT_TRUE(scrollBar->isVisible());
    auto* inner = Control<QWidget>("Panel_FieldsInner");
    // Each column is 150 wide and 50 are added behind the last one, 1250 in all.
    EXPECT_EQ(inner->width(), 8 * 150 + 50);
    EXPECT_EQ(scrollBar->pageStep(), Control<QWidget>("Panel_Fields")->width());
    scrollBar->setValue(scrollBar->maximum());
    // At the end of the scroll range the right edges of the inner and the outer panel meet, so the
    // last column is fully visible and no empty space follows it.
    EXPECT_EQ(inner->x() + inner->width(), Control<QWidget>("Panel_Fields")->width());
}

// The dialog is a member, so every test starts with a new one. It gets its translator before
// Initialize and then three labels, one of them containing a comma.
class ColumnDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        mDialog.SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
        mDialog.Initialize();
        // The labels travel as one comma text. "A,B" has to be quoted in it, or the list would
        // show four entries instead of three.
        mDialog.SetDatasourceFieldLabels(StringsToCommaText({"Name", "Full name", "A,B"}));
        mDialog.show();
    }

    template <class TControl> TControl* Control(const char* aName) {
        auto* control = mDialog.findChild<TControl*>(QString::fromLatin1(aName));
        EXPECT_NE(control, nullptr) << aName;
        return control;
    }

    void ClickLabel(int aRow) {
        auto* list = Control<QListWidget>("ListBox_RecognitionFields");
        // visualItemRect is measured in the viewport, so the click has to be sent there and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(aRow)).center());
    }

    TQuorvaneConfiguration2014VirtualColumnConfigurationForm mDialog;
};

TEST_F(ColumnDialogTest, StartsAsACustomFieldNamedMyColumnNameInTheUsersLanguage) {
    EXPECT_EQ(mDialog.ColumnCaption(), "My Column Name");
    EXPECT_EQ(mDialog.ColumnType(), eQuorvane2014CommunicationDatasourceFieldTypeCustomField);
    EXPECT_EQ(Control<QComboBox>("ComboBox_Type")->itemText(eQuorvane2014CommunicationDatasourceFieldTypeURI), "~Uri");
    EXPECT_EQ(Control<QLabel>("Label_RecognitionFields")->text(),
              "~Click on a recognition field to add it to the column definition");
    EXPECT_EQ(Control<QPushButton>("Button_Cancel")->text(), "~Cancel");
    EXPECT_EQ(Items(Control<QListWidget>("ListBox_RecognitionFields")), (QStringList{"Name", "Full name", "A,B"}));
    mDialog.SetColumnType(eQuorvane2014CommunicationDatasourceFieldTypeCity);
    EXPECT_EQ(mDialog.ColumnType(), eQuorvane2014CommunicationDatasourceFieldTypeCity);
    // With no entry selected the index is -1, which is no valid kind, so the dialog answers with
    // the custom field.
    Control<QComboBox>("ComboBox_Type")->setCurrentIndex(-1);
    EXPECT_EQ(mDialog.ColumnType(), eQuorvane2014CommunicationDatasourceFieldTypeCustomField);
}

TEST_F(ColumnDialogTest, OKNeedsADefinition) {
    auto* ok = Control<QPushButton>("Button_OK");
    EXPECT_FALSE(ok->isEnabled());
    // Blanks alone do not count as a definition. The button has to follow each change at once, in
    // both directions.
    mDialog.SetColumnDefinition("   ");
    EXPECT_FALSE(ok->isEnabled());
    mDialog.SetColumnDefinition("$(Name)");
    EXPECT_TRUE(ok->isEnabled());
    mDialog.SetColumnDefinition("");
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(ColumnDialogTest, AClickedLabelReplacesTheDefinitionsSelection) {
    auto* definition = Control<QLineEdit>("Edit_Definition");
    definition->setText("Hello World!");
    definition->setFocus();
    // Selects "World", five characters from position 6.
    definition->setSelection(6, 5);
    ClickLabel(1);
    EXPECT_EQ(mDialog.ColumnDefinition(), "Hello $(Full name)!");
    // "$(Full name)" has 12 characters and starts at 6, so the caret stands at 18, between the
    // reference and the "!".
    EXPECT_EQ(definition->cursorPosition(), 18);
    // No label stays selected, so the list is ready for the next click, whichever label that is.
    EXPECT_TRUE(Control<QListWidget>("ListBox_RecognitionFields")->selectedItems().isEmpty());
    // Nothing is selected in the definition now, so the second reference is inserted at the caret,
    // and the comma in the label is kept as written.
    ClickLabel(2);
    EXPECT_EQ(mDialog.ColumnDefinition(), "Hello $(Full name)$(A,B)!");
}

} // namespace
