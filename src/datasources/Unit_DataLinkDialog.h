#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"

#include "Unit_OdbcConnectionString.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// Builds an ODBC connection string: a data source or a driver of the driver manager, user, password (the first PWD
// or Password entry) and the further keywords of the driver, whose values are masked when their names tell a secret. It
// opens showing the string it is given; what the user does not change keeps its text and place, so OK without a change
// gives that string back unchanged.
class TDataLinkDialog : public QDialog {
public:
    TDataLinkDialog(QWidget* aParent, const QString& aConnectionString, TStringToStringEvent aTranslate);

    // The string as the controls now make it.
    QString ConnectionString() const;

private:
    QString Translate(const QString& aText) const;
    void Fill();
    void AddKeywordRow(const QString& aKeyword, const QString& aValue, qsizetype aEntry);
    // Keeps one empty row at the end of the table, for a new keyword.
    void KeepEmptyRow();
    void UpdateSourceChoice();
    // Warns, and refuses OK, while a value holds ";" that the chosen driver would split there.
    void CheckValues();
    void TestConnection();
    // The entry of a control: the original one when its value is unchanged, a new one otherwise; none when emptied.
    std::optional<TOdbcConnectionStringEntry> Entry(qsizetype aOriginal, const QString& aKeyword,
                                                    const QString& aValue) const;
    std::optional<TOdbcConnectionStringEntry> SourceEntry() const;

    const QString mOriginal;
    const QList<TOdbcConnectionStringEntry> mEntries;
    TStringToStringEvent mTranslate;
    // The entries the controls show; -1 when the string has none.
    qsizetype mSourceEntry = -1;
    qsizetype mUserEntry = -1;
    qsizetype mPasswordEntry = -1;
    // The entry of each row of the keyword table; -1 for a row the user added.
    QList<qsizetype> mRowEntries;

    QRadioButton* mRadioButtonDataSource;
    QComboBox* mComboBoxDataSources;
    QRadioButton* mRadioButtonDriver;
    QComboBox* mComboBoxDrivers;
    QLineEdit* mEditUserName;
    QLineEdit* mEditPassword;
    QTableWidget* mTableKeywords;
    QLabel* mLabelWarning;
    QDialogButtonBox* mButtons;
};

// Opens the dialog on aParentWindow showing aConnectionString; true with the new string in aNewConnectionString on
// OK, false with it empty when cancelled.
bool PromptDataLinkConnectionString(QWidget* aParentWindow, const QString& aConnectionString,
                                    QString& aNewConnectionString, TStringToStringEvent aTranslate);
