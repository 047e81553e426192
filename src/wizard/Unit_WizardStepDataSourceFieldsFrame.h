#pragma once

#include "Unit_QuorvaneConfiguration2014WizardForm.h"
#include "Unit_WizardStepFrame.h"

#include <QListWidget>

#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class TQuorvaneConfiguration2014VirtualColumnConfigurationForm;

// A list of sample values: the page scrolls, the list does not, and the keyboard passes it by.
class TListBoxNoScroll : public QListWidget {
public:
    explicit TListBoxNoScroll(QWidget* aParent);
};

// The recognition fields of a data source's test read, one column each with its name, its kind and the sample
// values of the first rows (phone numbers in international form). The user renames fields, chooses their kinds
// and adds, changes or deletes virtual columns, whose values are computed from the other fields.
class TWizardStepDataSourceFieldsFrame : public TWizardStepFrame, public IWizardStepDataSourceFieldsFrame {
public:
    // aRows holds one list per sample row, entry i the value of field i; aXmlFieldTypes, when given, are the
    // preset's field names by kind.
    TWizardStepDataSourceFieldsFrame(QWidget* aOwner,
                                     const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
                                     const TStringArrayArray& aRows, const QString& aDatasourceIdentifier,
                                     const TFieldTypesArray* aXmlFieldTypes = nullptr);

    QString DatasourceIdentifier() const { return mDatasourceIdentifier; }

    // ---- What the wizard reads and writes ----
    // The fields with the names and kinds shown; a ")" typed in a name is dropped.
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray DatasourceFields() override;
    void SetDatasourceFields(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) override;
    bool FieldsOK() override;
    void SetOnGetAreaCode(TGetStringEvent aEvent) override { mGetAreaCodeEvent = std::move(aEvent); }
    void SetOnGetCountryCode(TGetStringEvent aEvent) override { mGetCountryCodeEvent = std::move(aEvent); }

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    void AdjustLayout() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepDatasourceFields;
    }
    void Initialize() override;
    void InitializeFocus() override;

private:
    struct TFieldColumn {
        QLineEdit* Edit = nullptr;
        QComboBox* Kind = nullptr;
        TListBoxNoScroll* Preview = nullptr;
        QAbstractButton* Delete = nullptr; // virtual columns only
        QAbstractButton* Change = nullptr; // virtual columns only
    };

    // Copies of aFields, the rows padded, the virtual columns evaluated and the test values set; no columns built.
    void AssignFields(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields);
    void ApplyPresetFieldTypes(const TFieldTypesArray& aXmlFieldTypes);
    // The names and kinds shown go back into the fields, so that rebuilding the columns keeps them.
    void TakeBackColumns();
    void BuildFieldColumns();
    void LayOutColumns();
    void LayOutScrollBar();
    TQuorvane2014CommunicationDatasourceFieldTypeEnum ShownFieldType(int aField) const;
    void FillPreviewColumn(int aField);
    // The column's value in every row and its test value.
    void EvaluateColumn(int aField);
    bool IsVirtualColumn(int aField) const { return !mDatasourceFields[aField].FieldDefinition.isEmpty(); }
    // The dialog with the labels of the fields that are not virtual columns; true on OK.
    bool ShowColumnDialog(TQuorvaneConfiguration2014VirtualColumnConfigurationForm& aDialog);
    void AddVirtualColumn();
    void EditVirtualColumn(int aField);
    void DeleteVirtualColumn(int aField);
    QString FireGetAreaCodeEvent();
    QString FireGetCountryCodeEvent();

    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray mDatasourceFields;
    QString mDatasourceIdentifier;
    TStringArrayArray mPreviewRows;
    TGetStringEvent mGetAreaCodeEvent;
    TGetStringEvent mGetCountryCodeEvent;

    QLabel* mLabelStopReason;
    QWidget* mPanelFields;
    QWidget* mPanelFieldsInner;
    QScrollBar* mScrollBarFields;
    std::vector<TFieldColumn> mColumns;
};
