#pragma once

#include "Unit_VirtualKeyboard.h"
#include "Unit_WizardStepScriptFrame.h"

#include <QCoreApplication>
#include <QPoint>
#include <QStringList>

#include <vector>

class QGroupBox;
class QLabel;
class QMenu;
class QTimer;
class TKeyPressPanel;

// The last step of the scripts that type keys: the user records the keystrokes by clicking the drawn keyboard and
// three extra keys (a pause, a call field, a recognition field). The recorded keys are drawn as a row of boxes with
// an insertion cursor that clicks and the arrow keys move; Backspace and Delete remove keys.
class TWizardStepScriptKeystrokesFrame : public TWizardStepScriptFrame {
public:
    // "Save script" is offered when aArguments (the program's) hold the switch SaveScript.
    TWizardStepScriptKeystrokesFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const QStringList& aArguments = QCoreApplication::arguments());

    TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord() override;
    void SetScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    // A key released in the wizard: Backspace, Left, Right and Delete edit the keys while they have the focus.
    void FormKeyUp(int aKey, Qt::KeyboardModifiers aShift);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    void AdjustLayout() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepScriptKeystrokes;
    }
    void Initialize() override;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void AddExtraKeys();
    void KeyboardKeyCommand(quint64 aValue);
    void ExtraKeyPressed(TVirtualKeyboardKey* aKey);
    void RebuildRecognitionFieldsMenu();
    void InsertKeystroke(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke);
    void DeleteKeystroke(int aIndex);
    int GetCursorIndex() const;
    void MoveCursorTo(int aEntry);
    void DrawKeystrokes();
    // The text a recorded keystroke is drawn with.
    QString KeystrokeText(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke);
    bool IsKnownRecognitionField(const QString& aExtraValue) const;
    void ImagePressedKeysMouseUp(const QPoint& aPoint);
    void TimerCursorTimer();
    void SaveScript();

    TVirtualKeyboardFrame* mVirtualKeyboardFrame;
    std::vector<TVirtualKeyboardKey*> mVirtualKeyboardExtraKeys;
    // The cursor's places in the group box: entry 0 before the first keystroke, entry i after keystroke i - 1.
    std::vector<QPoint> mPressedKeySpacePositions;
    bool mCursorOn = false;
    QSize mGroupBoxSize;

    QLabel* mLabelSubHeader;
    QGroupBox* mGroupBoxPressedKeys;
    QLabel* mImagePressedKeys;
    QLabel* mImageCursor;
    QWidget* mPanelActionFocus;
    QTimer* mTimerCursor;
    TKeyPressPanel* mLabelSaveScript;
    QMenu* mPopupMenuSleep;
    QMenu* mPopupMenuCallFields;
    QMenu* mPopupMenuRecognitionFields;
};
