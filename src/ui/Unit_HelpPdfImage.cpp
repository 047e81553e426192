/*
 * Draws a round question-mark icon and ties it to a PDF on disk. SetHelpPdf stores the name and
 * lets HelpPdfPath decide whether the icon shows; a left-button release resolves the path once
 * more and passes it to the opener.
 */
#include "Unit_HelpPdfImage.h"

#include "Unit_FormSupport.h"
#include "Unit_ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

QString ApplicationsFolder() {
    return ProgramFolder() + QStringLiteral("/applications");
}

namespace {

QPixmap DrawHelpIcon() {
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E, 0x6F, 0xD0));
    // The circle spans 0.5 to 15.5 on both axes, which leaves its smoothed edge half a pixel of
    // room inside the 16 x 16 pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return icon;
}

} // namespace

THelpPdfImage::THelpPdfImage(QWidget* aParent, int aLeft, int aTop, const QString& aApplicationsFolder)
    : QLabel(aParent), mApplicationsFolder(aApplicationsFolder) {
    setObjectName(QStringLiteral("Image_HelpPdf"));
    setPixmap(DrawHelpIcon());
    setGeometry(aLeft, aTop, 16, 16);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void THelpPdfImage::SetHelpPdf(const QString& aFileName) {
    mHelpPdf = aFileName;
    // An icon whose click would open nothing would only mislead.
    setVisible(!HelpPdfPath().isEmpty());
}

QString THelpPdfImage::HelpPdfPath() const {
    if (mHelpPdf.isEmpty())
        return QString();
    const QString path = QDir(mApplicationsFolder).filePath(mHelpPdf);
    // isFile is false for a folder as well as for a missing path, so a name that hits a subfolder
    // counts as no PDF.
    return QFileInfo(path).isFile() ? path : QString();
}

void THelpPdfImage::mouseReleaseEvent(QMouseEvent* aEvent) {
    QLabel::mouseReleaseEvent(aEvent);
    if (aEvent->button() != Qt::LeftButton)
        return;
    // Resolved again at the click, because the file may have gone since SetHelpPdf made the icon
    // visible.
    const QString path = HelpPdfPath();
    if (path.isEmpty())
        return;
    // The opener lets the user pick a viewer when none is set for PDFs.
    OpenOrShowFailure(this, path, TranslateText(mTranslateEvent, this, QStringLiteral("Unable to open the file")));
}
