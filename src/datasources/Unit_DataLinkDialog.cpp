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
#include <QTableWidget>

namespace {

// Seconds a test waits for the database to answer the sign-in.
constexpr int cTestLoginTimeout = 15;

const QString cDsn = QStringLiteral("DSN");
const QString cDriver = QStringLiteral("DRIVER");
const QString cUid = QStringLiteral("UID");
const QString cPwd = QStringLiteral("PWD");

bool IsKeyword(const TOdbcConnectionStringEntry& aEntry, const QString& aKeyword) {
    return aEntry.Keyword.compare(aKeyword, Qt::CaseInsensitive) == 0;
}

bool IsShownKeyword(const TOdbcConnectionStringEntry& aEntry) {
    return IsKeyword(aEntry, cDsn) || IsKeyword(aEntry, cDriver) || IsKeyword(aEntry, cUid) || IsKeyword(aEntry, cPwd);
}

// The combo box's item aText, added when the list lacks it.
void SelectOrAdd(QComboBox* aComboBox, const QString& aText) {
    int index = aComboBox->findText(aText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        aComboBox->addItem(aText);
        index = aComboBox->count() - 1;
    }
    aComboBox->setCurrentIndex(index);
}

QString CellText(const QTableWidget* aTable, int aRow, int aColumn) {
    const QTableWidgetItem* item = aTable->item(aRow, aColumn);
    return item != nullptr ? item->text() : QString();
}

} // namespace

TDataLinkDialog::TDataLinkDialog(QWidget* aParent, const QString& aConnectionString, TStringToStringEvent aTranslate)
    : QDialog(aParent), mOriginal(aConnectionString), mEntries(ParseOdbcConnectionString(aConnectionString)),
      mTranslate(std::move(aTranslate)), mRadioButtonDataSource(new QRadioButton(this)),
      mComboBoxDataSources(new QComboBox(this)), mRadioButtonDriver(new QRadioButton(this)),
      mComboBoxDrivers(new QComboBox(this)), mEditUserName(new QLineEdit(this)), mEditPassword(new QLineEdit(this)),
      mTableKeywords(new QTableWidget(0, 2, this)) {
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
    auto* userLabel = new QLabel(Translate(QStringLiteral("Username")), this);
    auto* passwordLabel = new QLabel(Translate(QStringLiteral("Password")), this);
    auto* keywordsLabel = new QLabel(Translate(QStringLiteral("Further keywords")), this);
    auto* testButton = new QPushButton(Translate(QStringLiteral("Test connection")), this);
    testButton->setObjectName(QStringLiteral("Button_Test"));
    testButton->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonBox"));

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
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(testButton);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom, 6, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    resize(520, 420);

    Fill();
    QObject::connect(mRadioButtonDataSource, &QRadioButton::toggled, this, [this] { UpdateSourceChoice(); });
    QObject::connect(mTableKeywords, &QTableWidget::cellChanged, this, [this] { KeepEmptyRow(); });
    QObject::connect(testButton, &QPushButton::clicked, this, [this] { TestConnection(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TDataLinkDialog::Translate(const QString& aText) const {
    return TranslateText(mTranslate, nullptr, aText);
}

void TDataLinkDialog::Fill() {
    for (const TOdbcDataSource& source : OdbcDataSources())
        mComboBoxDataSources->addItem(source.Name);
    for (const TOdbcDriver& driver : OdbcDrivers())
        mComboBoxDrivers->addItem(driver.Name);
    mComboBoxDataSources->setCurrentIndex(-1);
    mComboBoxDrivers->setCurrentIndex(-1);
    for (qsizetype i = 0; i < mEntries.size(); ++i) {
        const TOdbcConnectionStringEntry& entry = mEntries[i];
        if (mSourceEntry < 0 && (IsKeyword(entry, cDsn) || IsKeyword(entry, cDriver))) {
            mSourceEntry = i;
            SelectOrAdd(IsKeyword(entry, cDsn) ? mComboBoxDataSources : mComboBoxDrivers, entry.Value);
        } else if (mUserEntry < 0 && IsKeyword(entry, cUid)) {
            mUserEntry = i;
            mEditUserName->setText(entry.Value);
        } else if (mPasswordEntry < 0 && IsKeyword(entry, cPwd)) {
            mPasswordEntry = i;
            mEditPassword->setText(entry.Value);
        } else if (!IsShownKeyword(entry)) {
            // A second data source, driver, user or password is kept as it is, but not shown.
            AddKeywordRow(entry.Keyword, entry.Value, i);
        }
    }
    const bool dataSource =
        mSourceEntry >= 0 ? IsKeyword(mEntries[mSourceEntry], cDsn) : mComboBoxDataSources->count() > 0;
    (dataSource ? mRadioButtonDataSource : mRadioButtonDriver)->setChecked(true);
    UpdateSourceChoice();
    KeepEmptyRow();
}

void TDataLinkDialog::AddKeywordRow(const QString& aKeyword, const QString& aValue, qsizetype aEntry) {
    const QSignalBlocker adding(mTableKeywords);
    const int row = mTableKeywords->rowCount();
    mTableKeywords->insertRow(row);
    mTableKeywords->setItem(row, 0, new QTableWidgetItem(aKeyword));
    mTableKeywords->setItem(row, 1, new QTableWidgetItem(aValue));
    mRowEntries.append(aEntry);
}

void TDataLinkDialog::KeepEmptyRow() {
    const int last = mTableKeywords->rowCount() - 1;
    if (last < 0 || !CellText(mTableKeywords, last, 0).isEmpty() || !CellText(mTableKeywords, last, 1).isEmpty())
        AddKeywordRow(QString(), QString(), -1);
}

void TDataLinkDialog::UpdateSourceChoice() {
    mComboBoxDataSources->setEnabled(mRadioButtonDataSource->isChecked());
    mComboBoxDrivers->setEnabled(mRadioButtonDriver->isChecked());
}

void TDataLinkDialog::TestConnection() {
    TOdbcConnection connection;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = connection.Connect(ConnectionString(), cTestLoginTimeout);
    QApplication::restoreOverrideCursor();
    TDialogMessage message;
    message.Caption = windowTitle();
    if (connected) {
        message.Text = Translate(QStringLiteral("The test connection succeeded."));
    } else {
        message.Kind = eDialogError;
        message.Text = Translate(QStringLiteral("The test connection failed:")) + u'\n' + connection.Diagnostics();
    }
    TDialogService::ShowMessage(this, message);
}

std::optional<TOdbcConnectionStringEntry> TDataLinkDialog::Entry(qsizetype aOriginal, const QString& aKeyword,
                                                                 const QString& aValue) const {
    if (aOriginal >= 0 && mEntries[aOriginal].Keyword == aKeyword && mEntries[aOriginal].Value == aValue)
        return mEntries[aOriginal];
    if (aKeyword.isEmpty())
        return std::nullopt;
    return MakeOdbcConnectionStringEntry(aKeyword, aValue);
}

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

QString TDataLinkDialog::ConnectionString() const {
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
    if (mSourceEntry < 0)
        add(source);
    for (qsizetype i = 0; i < mEntries.size(); ++i) {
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
    if (mUserEntry < 0)
        add(user);
    if (mPasswordEntry < 0)
        add(password);
    for (int row = 0; row < mRowEntries.size(); ++row)
        if (mRowEntries[row] < 0)
            add(Entry(-1, CellText(mTableKeywords, row, 0).trimmed(), CellText(mTableKeywords, row, 1)));
    // Unchanged, the string comes back exactly as it was given, empty entries and all.
    const QList<TOdbcConnectionStringEntry>& original = mEntries;
    const bool same = std::equal(entries.begin(), entries.end(), original.begin(), original.end(),
                                 [](const auto& aLeft, const auto& aRight) { return aLeft.Text == aRight.Text; });
    return same ? mOriginal : ComposeOdbcConnectionString(entries);
}

bool PromptDataLinkConnectionString(QWidget* aParentWindow, const QString& aConnectionString,
                                    QString& aNewConnectionString, TStringToStringEvent aTranslate) {
    TDataLinkDialog dialog(aParentWindow, aConnectionString, std::move(aTranslate));
    aNewConnectionString.clear();
    if (TDialogService::ShowModal(dialog) != QDialog::Accepted)
        return false;
    aNewConnectionString = dialog.ConnectionString();
    return true;
}
