#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QDialog>

class QPushButton;
class QWidget;

// What the small dialogs of the configuration window share: a white client of a fixed size centred on the
// screen, a bottom panel with OK (default) and Cancel (Escape), and texts through OnTranslate. A dialog with an edit
// opens with the first edit focused and its text selected, so that typing replaces it and Enter confirms it.
class TSmallDialog : public QDialog {
public:
    TSmallDialog(int aClientWidth, int aClientHeight);

    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

protected:
    void showEvent(QShowEvent* aEvent) override;

    QString Translate(const QString& aText);
    // The window caption and the two buttons, translated.
    void TranslateCaptions(const QString& aCaption);
    // Keeps the bottom panel at the bottom of the new client height.
    void SetClientHeight(int aClientHeight);
    // Widens the dialog for a text that does not fit the designed width.
    void SetClientWidth(int aClientWidth);
    QPushButton* ButtonOK() const { return mButtonOK; }

private:
    void LayOutButtons();

    TStringToStringEvent mTranslateEvent;
    QWidget* mPanelBottom;
    QPushButton* mButtonOK;
    QPushButton* mButtonCancel;
};
