#pragma once

#include "Unit_SmallDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// Defines a virtual column: its name, its kind and the definition from which its value is computed. A click on a
// recognition field puts that field's placeholder into the definition. OK needs a definition.
class TQuorvaneConfiguration2014VirtualColumnConfigurationForm : public TSmallDialog {
public:
    TQuorvaneConfiguration2014VirtualColumnConfigurationForm();

    // Translates the captions and fills the kinds, "Custom field" chosen.
    void Initialize();

    QString ColumnCaption() const;
    void SetColumnCaption(const QString& aCaption);
    QString ColumnDefinition() const;
    void SetColumnDefinition(const QString& aDefinition);
    // The chosen kind; "Custom field" when none is chosen.
    TQuorvane2014CommunicationDatasourceFieldTypeEnum ColumnType() const;
    void SetColumnType(TQuorvane2014CommunicationDatasourceFieldTypeEnum aType);
    // The labels offered, as comma text.
    void SetDatasourceFieldLabels(const QString& aCommaText);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void ListBox_RecognitionFieldsClick(QListWidgetItem* aItem);
    void Edit_DefinitionChange();

    QLabel* mLabelName;
    QLineEdit* mEditName;
    QLabel* mLabelDefinition;
    QLineEdit* mEditDefinition;
    QLabel* mLabelType;
    QComboBox* mComboBoxType;
    QLabel* mLabelRecognitionFields;
    QListWidget* mListBoxRecognitionFields;
    // The definition's selection when it last lost the focus, which a click in the list replaces; before that, its
    // caret.
    int mDefinitionSelectionStart = -1;
    int mDefinitionSelectionLength = 0;
};
