/*
 * Lets the user edit an ODBC connection string in a dialog and puts the string together again from
 * the controls. The constructor parses the string into entries, and Fill spreads them over the
 * source, user and password controls and a table of further keywords. Entry indexes remembered
 * during Fill link each control or table row to the entry it came from, with a negative index for
 * something new. ConnectionString follows these links to rebuild the string in its old order and
 * serves the split check, the connection test and the final result alike. Fill has to run before
 * the signals are connected and before ConnectionString is first called.
 */
#include "Unit_DataLinkDialog.h"

#include "Unit_DialogService.h"
#include "Unit_FormSupport.h"
#include "Unit_OdbcConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace {

// Seconds a test waits for the database to answer the sign-in.
constexpr int cTestLoginTimeout = 15;

// These names are used both to recognize entries, without regard to case, and to write new ones,
// which then get exactly this spelling.
const QString cDsn = QStringLiteral("DSN");
const QString cDriver = QStringLiteral("DRIVER");
const QString cUid = QStringLiteral("UID");
const QString cPwd = QStringLiteral("PWD");
const QString cPassword = QStringLiteral("Password");
// Parts of keyword names whose values are secrets.
constexpr QStringView cSecretKeywordParts[] = {u"pwd", u"password", u"secret", u"token"};

// Ignores case, so Uid, uid and UID all count as the same keyword.
bool IsKeyword(const TOdbcConnectionStringEntry& aEntry, const QString& aKeyword) {
    return aEntry.Keyword.compare(aKeyword, Qt::CaseInsensitive) == 0;
}

// ODBC drivers name the password "PWD", OLE DB providers and several ODBC drivers "Password".
bool IsPasswordKeyword(const TOdbcConnectionStringEntry& aEntry) {
    return IsKeyword(aEntry, cPwd) || IsKeyword(aEntry, cPassword);
}

// Tells which entries belong to the controls above the table. Fill uses it to keep a repeated one,
// such as a second UID, out of the table of further keywords.
bool IsShownKeyword(const TOdbcConnectionStringEntry& aEntry) {
    return IsKeyword(aEntry, cDsn) || IsKeyword(aEntry, cDriver) || IsKeyword(aEntry, cUid) ||
           IsPasswordKeyword(aEntry);
}

// A further keyword whose value is a secret by its name.
bool IsSecretKeyword(const QString& aKeyword) {
    // Looks for the parts anywhere in the name and ignores case, so AccessToken matches through
    // token. A PWD typed into the table by hand matches as well.
    return std::any_of(std::begin(cSecretKeywordParts), std::end(cSecretKeywordParts),
                       [&aKeyword](QStringView aPart) { return aKeyword.contains(aPart, Qt::CaseInsensitive); });
}

// Shows the value of a row whose keyword names a secret as a password edit shows it, also while it is edited.
class TSecretValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                          const QModelIndex& aIndex) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
        // The base class chooses the editor by the type of the data, so the cast makes sure that
        // it is a line edit before the echo mode is set.
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit != nullptr && IsSecret(aIndex))
            edit->setEchoMode(QLineEdit::Password);
        return editor;
    }

protected:
    // Changes only the text about to be painted. The model keeps the real value, which
    // ConnectionString reads later.
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        if (!IsSecret(aIndex))
            return;
        // The option may come without a widget, in which case the application's style supplies the
        // mask character.
        const QStyle* style = aOption->widget != nullptr ? aOption->widget->style() : QApplication::style();
        // Puts one mask character in the place of each character, so a value of five characters is
        // painted as five.
        aOption->text = QString(aOption->text.size(), QChar(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter)));
    }

private:
    // The decision rests on the keyword in column 0 of the same row, read anew each time. A cell
    // without data gives an empty keyword, which matches no part, so the value then shows as plain
    // text.
    static bool IsSecret(const QModelIndex& aIndex) {
        return aIndex.column() == 1 && IsSecretKeyword(aIndex.siblingAtColumn(0).data().toString());
    }
};

// The combo box's item aText, added when the list lacks it.
void SelectOrAdd(QComboBox* aComboBox, const QString& aText) {
    // MatchFixedString alone would ignore case. With the case flag a stored name that differs from
    // a listed one only in case is added as an item of its own, so its spelling survives and Entry
    // can still see it as unchanged.
    int index = aComboBox->findText(aText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        aComboBox->addItem(aText);
        index = aComboBox->count() - 1;
    }
    aComboBox->setCurrentIndex(index);
}

// A table cell may have no item, for which item() returns null; such a cell counts as empty.
QString CellText(const QTableWidget* aTable, int aRow, int aColumn) {
    const QTableWidgetItem* item = aTable->item(aRow, aColumn);
    return item != nullptr ? item->text() : QString();
}

} // namespace

// The widgets are children of the dialog, which deletes them with itself. aTranslate is moved from
// here, so the body must go through Translate, which uses mTranslate.
TDataLinkDialog::TDataLinkDialog(QWidget* aParent, const QString& aConnectionString, TStringToStringEvent aTranslate)
    : QDialog(aParent), mOriginal(aConnectionString), mEntries(ParseOdbcConnectionString(aConnectionString)),
      mTranslate(std::move(aTranslate)), mRadioButtonDataSource(new QRadioButton(this)),
      mComboBoxDataSources(new QComboBox(this)), mRadioButtonDriver(new QRadioButton(this)),
      mComboBoxDrivers(new QComboBox(this)), mEditUserName(new QLineEdit(this)), mEditPassword(new QLineEdit(this)),
      mTableKeywords(new QTableWidget(0, 2, this)), mLabelWarning(new QLabel(this)),
      mButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setObjectName(QStringLiteral("DataLinkDialog"));
    setWindowTitle(Translate(QStringLiteral("ODBC connection")));
    mRadioButtonDataSource->setObjectName(QStringLiteral("RadioButton_DataSource"));
    mRadioButtonDataSource->setText(Translate(QStringLiteral("Use a data source name")));
    mComboBoxDataSources->setObjectName(QStringLiteral("ComboBox_DataSources"));
    mRadioButtonDriver->setObjectName(QStringLiteral("RadioButton_Driver"));
    mRadioButtonDriver->setText(Translate(QStringLiteral("Use a driver")));
    mComboBoxDrivers->setObjectName(QStringLiteral("ComboBox_Drivers"));
    mEditUserName->setObjectName(QStringLiteral("Edit_UserName"));
    mEditPassword->setObjectName(QStringLiteral("Edit_Password"));
    mEditPassword->setEchoMode(QLineEdit::Password);
    mTableKeywords->setObjectName(QStringLiteral("TableWidget_Keywords"));
    mTableKeywords->setHorizontalHeaderLabels(
        {Translate(QStringLiteral("Keyword")), Translate(QStringLiteral("Value"))});
    mTableKeywords->horizontalHeader()->setStretchLastSection(true);
    mTableKeywords->verticalHeader()->hide();
    // The table does not take ownership of a delegate, so the delegate gets the table as its
    // parent. Only the value column needs it.
    mTableKeywords->setItemDelegateForColumn(1, new TSecretValueDelegate(mTableKeywords));
    mLabelWarning->setObjectName(QStringLiteral("Label_Warning"));
    mLabelWarning->setWordWrap(true);
    // The text is set once; from then on CheckValues just shows or hides the label.
    mLabelWarning->setText(Translate(OdbcSplitValueRefusal));
    mLabelWarning->setForegroundRole(QPalette::Highlight);
    mLabelWarning->hide();
    auto* userLabel = new QLabel(Translate(QStringLiteral("Username")), this);
    auto* passwordLabel = new QLabel(Translate(QStringLiteral("Password")), this);
    auto* keywordsLabel = new QLabel(Translate(QStringLiteral("Further keywords")), this);
    auto* testButton = new QPushButton(Translate(QStringLiteral("Test connection")), this);
    testButton->setObjectName(QStringLiteral("Button_Test"));
    // Push buttons in a dialog are auto-default, so without this the test button could become the
    // one that Enter presses.
    testButton->setAutoDefault(false);
    mButtons->setObjectName(QStringLiteral("ButtonBox"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(mRadioButtonDataSource, 0, 0);
    layout->addWidget(mComboBoxDataSources, 0, 1);
    layout->addWidget(mRadioButtonDriver, 1, 0);
    layout->addWidget(mComboBoxDrivers, 1, 1);
    layout->addWidget(userLabel, 2, 0);
    layout->addWidget(mEditUserName, 2, 1);
    layout->addWidget(passwordLabel, 3, 0);
    layout->addWidget(mEditPassword, 3, 1);
    layout->addWidget(keywordsLabel, 4, 0, 1, 2);
    layout->addWidget(mTableKeywords, 5, 0, 1, 2);
    layout->addWidget(mLabelWarning, 6, 0, 1, 2);
    // The stretch keeps the test button at the left and pushes OK and Cancel to the right.
    // addLayout hands the row over to the grid.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(testButton);
    bottom->addStretch();
    bottom->addWidget(mButtons);
    layout->addLayout(bottom, 7, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    resize(520, 420);

    // Both calls come before the connections below. Otherwise each value set by Fill would start a
    // check on half-filled controls. The single CheckValues covers the string the dialog was
    // opened with.
    Fill();
    CheckValues();
    // Listening to one radio button is enough: the two share a parent and exclude each other, so a
    // change of either toggles this one.
    QObject::connect(mRadioButtonDataSource, &QRadioButton::toggled, this, [this] {
        UpdateSourceChoice();
        CheckValues();
    });
    for (QComboBox* comboBox : {mComboBoxDataSources, mComboBoxDrivers})
        QObject::connect(comboBox, &QComboBox::currentIndexChanged, this, [this] { CheckValues(); });
    for (QLineEdit* edit : {mEditUserName, mEditPassword})
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { CheckValues(); });
    // Runs after a change to a keyword or a value. A new empty row is added first if the last one
    // has been used.
    QObject::connect(mTableKeywords, &QTableWidget::cellChanged, this, [this] {
        KeepEmptyRow();
        // A keyword decides whether its value is masked.
        mTableKeywords->viewport()->update();
        CheckValues();
    });
    // The test stays available while OK is disabled, and works on the values as they stand in the
    // controls.
    QObject::connect(testButton, &QPushButton::clicked, this, [this] { TestConnection(); });
    QObject::connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TDataLinkDialog::Translate(const QString& aText) const {
    return TranslateText(mTranslate, nullptr, aText);
}

void TDataLinkDialog::Fill() {
    for (const TOdbcDataSource& source : OdbcDataSources())
        mComboBoxDataSources->addItem(source.Name);
    for (const TOdbcDriver& driver : OdbcDrivers())
        mComboBoxDrivers->addItem(driver.Name);
    // A combo box selects its first item when one is added to an empty list. Without this reset, a
    // source the user never chose would end up in the connection string.
    mComboBoxDataSources->setCurrentIndex(-1);
    mComboBoxDrivers->setCurrentIndex(-1);
    // The first entry of each kind takes the control and its index is remembered. In
    // DSN=A;DRIVER=B the entry 0 becomes the source; entry 1 finds mSourceEntry taken, fits no
    // other branch and gets no row, but ConnectionString still writes it back.
    for (qsizetype i = 0; i < mEntries.size(); ++i) {
        const TOdbcConnectionStringEntry& entry = mEntries[i];
        if (mSourceEntry < 0 && (IsKeyword(entry, cDsn) || IsKeyword(entry, cDriver))) {
            mSourceEntry = i;
            SelectOrAdd(IsKeyword(entry, cDsn) ? mComboBoxDataSources : mComboBoxDrivers, entry.Value);
        } else if (mUserEntry < 0 && IsKeyword(entry, cUid)) {
            mUserEntry = i;
            mEditUserName->setText(entry.Value);
        } else if (mPasswordEntry < 0 && IsPasswordKeyword(entry)) {
            mPasswordEntry = i;
            mEditPassword->setText(entry.Value);
        } else if (!IsShownKeyword(entry)) {
            // A second data source, driver, user or password is kept as it is, but not shown.
            AddKeywordRow(entry.Keyword, entry.Value, i);
        }
    }
    // A source in the string decides which button is checked. Without one, the data source is
    // preferred if the list has at least one name, and otherwise the driver.
    const bool dataSource =
        mSourceEntry >= 0 ? IsKeyword(mEntries[mSourceEntry], cDsn) : mComboBoxDataSources->count() > 0;
    (dataSource ? mRadioButtonDataSource : mRadioButtonDriver)->setChecked(true);
    UpdateSourceChoice();
    KeepEmptyRow();
}

// Appends a row and its link together, so that table row n belongs to mRowEntries[n]. Sorting,
// inserting or removing table rows elsewhere would break this pairing. aEntry is the index in
// mEntries, or -1 for a row that has no original entry.
void TDataLinkDialog::AddKeywordRow(const QString& aKeyword, const QString& aValue, qsizetype aEntry) {
    // Setting the items would otherwise emit cellChanged, whose handler calls KeepEmptyRow and so
    // could come back here before the row and its link are complete. The model is a separate
    // object and still tells the view about the new row.
    const QSignalBlocker adding(mTableKeywords);
    const int row = mTableKeywords->rowCount();
    mTableKeywords->insertRow(row);
    mTableKeywords->setItem(row, 0, new QTableWidgetItem(aKeyword));
    mTableKeywords->setItem(row, 1, new QTableWidgetItem(aValue));
    mRowEntries.append(aEntry);
}

// Keeps room for one more keyword at the end. A row is added when the table has none or when
// either cell of the last row has text; an earlier row that is emptied stays where it is.
void TDataLinkDialog::KeepEmptyRow() {
    const int last = mTableKeywords->rowCount() - 1;
    if (last < 0 || !CellText(mTableKeywords, last, 0).isEmpty() || !CellText(mTableKeywords, last, 1).isEmpty())
        AddKeywordRow(QString(), QString(), -1);
}

// The unused list is disabled but keeps its selection, so switching back brings the earlier choice
// up again.
void TDataLinkDialog::UpdateSourceChoice() {
    mComboBoxDataSources->setEnabled(mRadioButtonDataSource->isChecked());
    mComboBoxDrivers->setEnabled(mRadioButtonDriver->isChecked());
}

// Checks the composed string as a whole, so one bad value in whichever control is enough to show
// the warning and block OK. It has to run after each change that can alter the string.
void TDataLinkDialog::CheckValues() {
    const bool split = OdbcValuesMaySplit(ConnectionString());
    mLabelWarning->setVisible(split);
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(!split);
}

void TDataLinkDialog::TestConnection() {
    TOdbcConnection connection;
    // Connect runs in the user interface thread, so the window does not respond until it returns.
    // Override cursors are stacked, so this one is taken off again before the message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = connection.Connect(ConnectionString(), cTestLoginTimeout);
    QApplication::restoreOverrideCursor();
    TDialogMessage message;
    message.Caption = windowTitle();
    if (connected) {
        message.Text = Translate(QStringLiteral("The test connection succeeded."));
    } else {
        message.Kind = eDialogError;
        // The refusal of a value the driver would split is this tool's own text.
        message.Text = Translate(QStringLiteral("The test connection failed:")) + u'\n' +
                       (connection.Diagnostics() == OdbcSplitValueRefusal ? Translate(OdbcSplitValueRefusal)
                                                                          : connection.Diagnostics());
    }
    TDialogService::ShowMessage(this, message);
}

// Returns the stored entry itself when keyword and value are unchanged, which keeps its original
// Text. With UID=bob stored, bob gives back that entry and ann makes a new one. The comparison
// comes before the test for an empty keyword, so an unchanged entry is kept even without a
// keyword; a changed or new one is dropped.
std::optional<TOdbcConnectionStringEntry> TDataLinkDialog::Entry(qsizetype aOriginal, const QString& aKeyword,
                                                                 const QString& aValue) const {
    if (aOriginal >= 0 && mEntries[aOriginal].Keyword == aKeyword && mEntries[aOriginal].Value == aValue)
        return mEntries[aOriginal];
    if (aKeyword.isEmpty())
        return std::nullopt;
    return MakeOdbcConnectionStringEntry(aKeyword, aValue);
}

// Gives the entry of the chosen kind of source, or nothing when that list has no selection. If the
// string held a driver and the user switches to a data source, the stored keyword no longer fits
// and a fresh DSN entry is made.
std::optional<TOdbcConnectionStringEntry> TDataLinkDialog::SourceEntry() const {
    const bool dataSource = mRadioButtonDataSource->isChecked();
    const QComboBox* comboBox = dataSource ? mComboBoxDataSources : mComboBoxDrivers;
    if (comboBox->currentIndex() < 0 || comboBox->currentText().isEmpty())
        return std::nullopt;
    const QString& keyword = dataSource ? cDsn : cDriver;
    // The stored spelling of the keyword stays while the kind of source does.
    if (mSourceEntry >= 0 && IsKeyword(mEntries[mSourceEntry], keyword))
        return Entry(mSourceEntry, mEntries[mSourceEntry].Keyword, comboBox->currentText());
    return Entry(-1, keyword, comboBox->currentText());
}

// Builds the string from the controls without changing the dialog, so it can be called at any time
// after Fill. Original entries keep their places and new ones are added around them.
QString TDataLinkDialog::ConnectionString() const {
    // Keeps the keyword the string came with, so a password stored under Password is not rewritten
    // as PWD. The given name is used only for a new entry.
    const auto keywordOf = [this](qsizetype aEntry, const QString& aKeyword) {
        return aEntry >= 0 ? mEntries[aEntry].Keyword : aKeyword;
    };
    // An emptied user or password is left out.
    const auto valueEntry = [&](qsizetype aEntry, const QString& aKeyword, const QLineEdit* aEdit) {
        return aEdit->text().isEmpty() ? std::nullopt : Entry(aEntry, keywordOf(aEntry, aKeyword), aEdit->text());
    };
    const std::optional<TOdbcConnectionStringEntry> source = SourceEntry();
    const std::optional<TOdbcConnectionStringEntry> user = valueEntry(mUserEntry, cUid, mEditUserName);
    const std::optional<TOdbcConnectionStringEntry> password = valueEntry(mPasswordEntry, cPwd, mEditPassword);
    QList<TOdbcConnectionStringEntry> entries;
    const auto add = [&entries](const std::optional<TOdbcConnectionStringEntry>& aEntry) {
        if (aEntry)
            entries.append(*aEntry);
    };
    // A source that the string did not have goes to the front, ahead of the original entries.
    if (mSourceEntry < 0)
        add(source);
    // For DSN=Sales;UID=bob;APP=x the source is entry 0, the user entry 1, and mRowEntries holds 2
    // and -1. With the user changed to ann, entry 0 is taken over, entry 1 is made anew in its
    // place, and entry 2 is found in table row 0. An entry linked to no control or row is copied
    // as it is.
    for (qsizetype i = 0; i < mEntries.size(); ++i) {
        // Gives -1 for an entry that has no table row.
        const qsizetype row = mRowEntries.indexOf(i);
        if (i == mSourceEntry)
            add(source);
        else if (i == mUserEntry)
            add(user);
        else if (i == mPasswordEntry)
            add(password);
        else if (row >= 0)
            add(Entry(i, CellText(mTableKeywords, static_cast<int>(row), 0).trimmed(),
                      CellText(mTableKeywords, static_cast<int>(row), 1)));
        else
            entries.append(mEntries[i]);
    }
    // A user or password that the string did not have follows the original entries. If its edit is
    // empty, the value is missing and add leaves it out.
    if (mUserEntry < 0)
        add(user);
    if (mPasswordEntry < 0)
        add(password);
    // Rows with the link -1 were typed in by the user. The empty row at the end is among them and
    // falls away, since Entry returns nothing for an empty keyword; a value without a keyword is
    // dropped the same way.
    for (int row = 0; row < mRowEntries.size(); ++row)
        if (mRowEntries[row] < 0)
            add(Entry(-1, CellText(mTableKeywords, row, 0).trimmed(), CellText(mTableKeywords, row, 1)));
    // Unchanged, the string comes back exactly as it was given, empty entries and all.
    const QList<TOdbcConnectionStringEntry>& original = mEntries;
    // With both ends given, std::equal also compares the lengths, so an entry removed or added at
    // the end counts as a change.
    const bool same = std::equal(entries.begin(), entries.end(), original.begin(), original.end(),
                                 [](const auto& aLeft, const auto& aRight) { return aLeft.Text == aRight.Text; });
    return same ? mOriginal : ComposeOdbcConnectionString(entries);
}

// Shows the dialog and returns true only if it was accepted. The result is cleared first, so after
// a cancel aNewConnectionString is empty and the caller has to go by the return value before
// replacing a stored string.
bool PromptDataLinkConnectionString(QWidget* aParentWindow, const QString& aConnectionString,
                                    QString& aNewConnectionString, TStringToStringEvent aTranslate) {
    TDataLinkDialog dialog(aParentWindow, aConnectionString, std::move(aTranslate));
    aNewConnectionString.clear();
    if (TDialogService::ShowModal(dialog) != QDialog::Accepted)
        return false;
    // Read while the dialog still exists, since the values live in its controls.
    aNewConnectionString = dialog.ConnectionString();
    return true;
}
