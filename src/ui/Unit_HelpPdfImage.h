#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QLabel>
#include <QString>

// The folder of the application presets, their icons and help PDFs beside the program.
QString ApplicationsFolder();

// The help icon beside a wizard page's header: shown while the page has a help PDF that is in the presets folder,
// and a click opens that PDF with the user's viewer.
class THelpPdfImage : public QLabel {
public:
    // A 16 x 16 image at aLeft, aTop, hidden until it has a PDF.
    THelpPdfImage(QWidget* aParent, int aLeft, int aTop, const QString& aApplicationsFolder = ApplicationsFolder());

    QString HelpPdf() const { return mHelpPdf; }
    // Translates the error shown when the PDF cannot be opened.
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    // The PDF's file name in the presets folder; the icon shows exactly while it names a file there.
    void SetHelpPdf(const QString& aFileName);

protected:
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    // The help PDF's path while that file exists; empty otherwise.
    QString HelpPdfPath() const;

    const QString mApplicationsFolder;
    QString mHelpPdf;
    TStringToStringEvent mTranslateEvent;
};
