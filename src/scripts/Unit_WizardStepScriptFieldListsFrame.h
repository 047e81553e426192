#pragma once

#include "Unit_WizardStepScriptFrame.h"

class QLabel;
class QLineEdit;
class QListWidget;
class TKeyPressPanel;

// A step whose texts take field markers: one list of the recognition's fields and one of the call fields, each of
// whose items puts its marker into the page's target edit at the caret or over the selection, and a link that
// restores the predefined script's texts.
class TWizardStepScriptFieldListsFrame : public TWizardStepScriptSettingsFrame {
public:
    TWizardStepScriptFieldListsFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const QString& aScriptsFolder);

    // ---- Overrides, in slot order ----
    void AdjustLayout() override;
    void Initialize() override;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    // The list captions and the restore link's caption.
    void SetListTexts(const QString& aRecognitionFields, const QString& aCallFields, const QString& aRestore);
    // Both list labels at aTop, the lists below them, the restore link below the lists; the link is shown when
    // aRestorable.
    void PlaceLists(int aTop, bool aRestorable);
    // The edit that the markers go into.
    void SetMarkerEdit(QLineEdit* aEdit);
    // Puts the predefined script's texts back.
    virtual void RestoreDefaults() = 0;

    QLabel* mLabelLink;
    QLineEdit* mEditLink;
    TKeyPressPanel* mActionResetDefaults;

private:
    void LayOutLists();
    void InsertMarker(const QString& aMarker);

    QLabel* mLabelRecognitionFields;
    QListWidget* mListBoxRecognitionFields;
    QLabel* mLabelCallFields;
    QListWidget* mListBoxCallFields;
    QLineEdit* mMarkerEdit = nullptr;
    int mListsTop = 0;
    // The marker edit's selection when it lost the focus, as a click on a list takes it.
    int mSavedSelectionStart = 0;
    int mSavedSelectionLength = 0;
};
