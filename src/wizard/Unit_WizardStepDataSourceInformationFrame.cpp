/*
 * Page that shows only texts and a help image: the header and sub-header come in through setters,
 * while Initialize asks for the help document. Both setters also correct the layout, because the
 * image stands beside the header and the sub-header's height follows from its text.
 */
#include "Unit_WizardStepDataSourceInformationFrame.h"

#include <QLabel>

TWizardStepDataSourceInformationFrame::TWizardStepDataSourceInformationFrame(QWidget* aOwner,
                                                                             const QString& aApplicationsFolder)
    : TWizardStepFrame(aOwner), mLabelSubheader(new QLabel(this)),
      mImageHelpPdf(new THelpPdfImage(this, 104, 21, aApplicationsFolder)) {
    mImageHelpPdf->SetOnTranslate(ForwardTranslate());
    mLabelSubheader->setObjectName(QStringLiteral("Label_Subheader"));
    // The preset's text, shown as written.
    mLabelSubheader->setTextFormat(Qt::PlainText);
    mLabelSubheader->setFont(PixelFont(QStringLiteral("Segoe UI"), 11));
    QPalette navy = mLabelSubheader->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    mLabelSubheader->setPalette(navy);
    mLabelSubheader->setWordWrap(true);
    mLabelSubheader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLabelSubheader->setGeometry(12, 39, 734, 0);
}

void TWizardStepDataSourceInformationFrame::SetHeaderCaption(const QString& aCaption) {
    TWizardStepFrame::SetHeaderCaption(aCaption);
    // The base class has to take the caption first, since the header width read here depends on
    // it.
    mImageHelpPdf->move(GetHeaderWidth() + 22, mImageHelpPdf->y());
}

void TWizardStepDataSourceInformationFrame::SetPageSubHeader(const QString& aText) {
    mLabelSubheader->setText(aText);
    // The label starts with height 0, so it stays unseen until this line gives it the height of
    // the text wrapped at its fixed width.
    mLabelSubheader->resize(mLabelSubheader->width(), mLabelSubheader->heightForWidth(mLabelSubheader->width()));
}

void TWizardStepDataSourceInformationFrame::Initialize() {
    TWizardStepFrame::Initialize();
    mImageHelpPdf->SetHelpPdf(FireGetApplicationDatasourceHelpPdfEvent());
}
