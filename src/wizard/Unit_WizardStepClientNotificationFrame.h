#pragma once

#include "Unit_NotificationTemplateRuns.h"
#include "Unit_QuorvaneConfiguration2014WizardForm.h"
#include "Unit_WizardStepFrame.h"

#include <limits>

class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

// The notification the CTI client shows when a caller is recognised: a header line and body lines in which
// recognition fields and call fields stand as placeholders. The page shows each placeholder as the field's name
// in a colour of its own and converts between the two forms on every edit.
class TWizardStepClientNotificationFrame : public TWizardStepFrame, public IWizardStepClientNotificationFrame {
public:
    TWizardStepClientNotificationFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        bool aSingleFrameWizard);

    // The template the editors show; writing an empty one shows the default template.
    TQuorvane2014CommunicationNotificationTemplateRecord NotificationTemplate() override;
    void SetNotificationTemplate(const TQuorvane2014CommunicationNotificationTemplateRecord& aTemplate) override;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepClientNotification;
    }
    void SetPageSubHeader(const QString& aText) override;
    void Initialize() override;

private:
    // The call fields' names in the user's language, in the order of NotificationCallFieldNames.
    QStringList CallFieldCaptions();
    // Empties aEditor and shows aLines in it, a line break between two lines.
    void RenderTemplate(QTextEdit* aEditor, const QStringList& aLines);
    // The template lines aEditor shows before the position aEnd: one per editor line.
    QStringList ReadTemplate(QTextEdit* aEditor, int aEnd = std::numeric_limits<int>::max());
    // The lines aEditor holds as its template has them: the header's joined into one.
    QStringList EditorLines(QTextEdit* aEditor, int aEnd = std::numeric_limits<int>::max());
    // The text an editor shows for aLines.
    QString ShownText(const QStringList& aLines);
    // Shows again what aEditor reads back as, keeping the caret.
    void NormalizeEditor(QTextEdit* aEditor);
    void Button_AddFieldClick();
    // aText in the colour of aKind at the body's caret, over its selection.
    void InsertField(const QString& aText, TNotificationRunKind aKind);

    QStringList mRecognitionFieldNames;
    QStringList mRecognitionFieldNamesLowercase;
    QStringList mRecognitionFieldNamesSortedByLength;
    QStringList mDefaultNotificationTemplateBody;
    QString mDefaultNotificationTemplateHeader;

    QLabel* mLabelSubHeader;
    QLabel* mImageBalloonPreviewBig;
    QTextEdit* mRichEditNotificationTemplateHeader;
    QTextEdit* mRichEditNotificationTemplate;
    QLabel* mLabel255CharacterLimitation;
    QPushButton* mButtonAddField;
    QMenu* mPopupMenuField;
    bool mNormalizing = false;
};
