/*
 * Builds a settings page with nothing to fill in: a message, a note about the account the service
 * needs, four numbered steps beside a drawn picture, and a button that opens the service console.
 * The constructor creates the controls, and ApplyStaticLanguage gives the note, the steps and the
 * button their translated texts and then calls LayOutSteps, because the heights depend on those
 * texts. The picture is painted in code when the page is built, and its captions are fixed
 * English. The page keeps no settings, so Next is never held back by it.
 */
#include "Unit_WizardStepDataSourceSettingsDatevFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_FormSupport.h"
#include "Unit_StandInSettings.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// The highest place each step may take, 32 pixels apart. LayOutSteps starts from these on every
// call and only moves a step down when the text above it needs the room.
constexpr std::array<int, 4> cStepTops = {141, 173, 205, 237};
constexpr int cStepLeft = 30;
// Steps end at 30 + 296 = 326, which leaves 6 pixels before the picture at 332.
constexpr int cStepWidth = 296;
constexpr int cHeaderWidth = 637;
constexpr int cButtonTop = 280;

// QT_TR_NOOP only marks the texts for the translation scan; they are translated in
// ApplyStaticLanguage. The number of entries must agree with cStepTops and with the label arrays
// in the class, since one index runs through them all.
constexpr std::array<const char*, 4> cSteps = {
    QT_TR_NOOP("Click 'Open Service Management Console' below."),
    QT_TR_NOOP("Scroll down to the 'Zarn Service'."),
    QT_TR_NOOP("Right click to go to the service properties."),
    QT_TR_NOOP("Click the 'Log On' tab to change the account the service uses."),
};

// The service console as the steps describe it: the list with the service chosen, its properties open at "Log On".
QPixmap DrawServiceConsole() {
    // The size must match the 406 by 290 rectangle the constructor gives the image, as all
    // coordinates below are counted in these pixels.
    QPixmap picture(406, 290);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&picture);
    QFont font(QStringLiteral("Segoe UI"));
    // A size in pixels rather than points keeps the texts within the fixed rectangles whatever the
    // screen's resolution.
    font.setPixelSize(11);
    painter.setFont(font);
    const QColor frame(0x7A, 0x7A, 0x7A);

    // The console window.
    painter.setPen(frame);
    // With a pen one pixel wide, drawRect covers one pixel more than the width and height it is
    // given, so 405 by 289 outlines the full 406 by 290. The other frames are reduced by one for
    // the same reason.
    painter.drawRect(0, 0, 405, 289);
    painter.fillRect(1, 1, 404, 22, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QRect(8, 1, 200, 22), Qt::AlignVCenter, QStringLiteral("Services"));
    painter.fillRect(8, 30, 390, 252, Qt::white);
    painter.setPen(frame);
    painter.drawRect(8, 30, 389, 251);
    painter.fillRect(9, 31, 388, 18, QColor(0xE8, 0xE8, 0xE8));
    painter.setPen(Qt::black);
    painter.drawText(QRect(14, 31, 130, 18), Qt::AlignVCenter, QStringLiteral("Name"));
    painter.drawText(QRect(150, 31, 70, 18), Qt::AlignVCenter, QStringLiteral("Status"));
    painter.drawText(QRect(225, 31, 80, 18), Qt::AlignVCenter, QStringLiteral("Startup Type"));
    painter.drawText(QRect(310, 31, 85, 18), Qt::AlignVCenter, QStringLiteral("Log On As"));
    const struct {
        const char* Name;
        const char* Status;
        const char* LogOnAs;
    } rows[] = {{"Print Spooler", "Running", "Local System"},  {"Remote Registry", "", "Local Service"},
                {"Task Scheduler", "Running", "Local System"}, {"Windows Time", "Running", "Local Service"},
                {"Zarn Service", "Running", "Local System"},   {"Workstation", "Running", "Network Service"}};
    // Rows are 18 pixels high and follow the header, which ends at 31 + 18 = 49. The chosen fifth
    // row starts at 51 + 4 * 18 = 123 and ends before 141, so the properties window drawn later
    // from 150 on does not cover it. A change in the order of the rows has to keep that.
    int top = 51;
    for (const auto& row : rows) {
        const bool chosen = QLatin1String(row.Name) == QLatin1String("Zarn Service");
        if (chosen)
            painter.fillRect(9, top, 388, 18, QColor(0xCC, 0xE8, 0xFF));
        painter.drawText(QRect(14, top, 130, 18), Qt::AlignVCenter, QString::fromLatin1(row.Name));
        painter.drawText(QRect(150, top, 70, 18), Qt::AlignVCenter, QString::fromLatin1(row.Status));
        painter.drawText(QRect(225, top, 80, 18), Qt::AlignVCenter, QStringLiteral("Automatic"));
        painter.drawText(QRect(310, top, 85, 18), Qt::AlignVCenter, QString::fromLatin1(row.LogOnAs));
        top += 18;
    }

    // The properties of the service, on the "Log On" tab.
    const QRect dialog(120, 150, 270, 128);
    // Painted after the list so that it lies on top of it.
    painter.fillRect(dialog, QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(frame);
    painter.drawRect(dialog.adjusted(0, 0, -1, -1));
    painter.fillRect(dialog.x() + 1, dialog.y() + 1, dialog.width() - 2, 20, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QRect(dialog.x() + 8, dialog.y() + 1, 250, 20), Qt::AlignVCenter,
                     QStringLiteral("Zarn Service Properties"));
    // Each tab is as wide as its caption plus 14 pixels, and the next one starts where it ends, so
    // the row of tabs adapts to the font actually used.
    int tabLeft = dialog.x() + 8;
    for (const char* tab : {"General", "Log On", "Recovery"}) {
        const QString caption = QString::fromLatin1(tab);
        const int width = painter.fontMetrics().horizontalAdvance(caption) + 14;
        const QRect tabRect(tabLeft, dialog.y() + 26, width, 18);
        painter.fillRect(tabRect, caption == QStringLiteral("Log On") ? Qt::white : QColor(0xE0, 0xE0, 0xE0));
        painter.setPen(frame);
        painter.drawRect(tabRect.adjusted(0, 0, -1, 0));
        painter.setPen(Qt::black);
        painter.drawText(tabRect, Qt::AlignCenter, caption);
        tabLeft += width;
    }
    // The page starts at the tabs' lower edge, 26 + 18 = 44 below the dialog's top, so its frame
    // runs along the line under the tabs.
    const QRect page(dialog.x() + 8, dialog.y() + 44, dialog.width() - 16, 76);
    painter.fillRect(page, Qt::white);
    painter.setPen(frame);
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(QRect(page.x() + 8, page.y() + 4, 240, 16), Qt::AlignVCenter, QStringLiteral("Log on as:"));
    // Smoothing is wanted for the round buttons only; it is switched off again below so that
    // straight lines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawEllipse(QRectF(page.x() + 10.5, page.y() + 26.5, 9, 9));
    painter.drawEllipse(QRectF(page.x() + 10.5, page.y() + 48.5, 9, 9));
    // Only the second button gets a dot, which marks "This account" as the choice. Circle and dot
    // share a centre: 10.5 + 9 / 2 = 15 across and 13 + 4 / 2 = 15 as well.
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(page.x() + 13, page.y() + 51, 4, 4));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without this the account field at the end would be filled black.
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QRect(page.x() + 26, page.y() + 22, 220, 18), Qt::AlignVCenter,
                     QStringLiteral("Local System account"));
    painter.drawText(QRect(page.x() + 26, page.y() + 44, 80, 18), Qt::AlignVCenter, QStringLiteral("This account:"));
    painter.setPen(frame);
    painter.drawRect(page.x() + 110, page.y() + 45, 130, 16);
    return picture;
}

} // namespace

TWizardStepDataSourceSettingsDatevFrame::TWizardStepDataSourceSettingsDatevFrame(QWidget* aOwner,
                                                                                 const QString& aDatasourceIdentifier,
                                                                                 const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mLabelMessage(MakeCaption(this, QStringLiteral("Label_Message"), 12, 51)),
      mLabelDatevHeader(MakeCaption(this, QStringLiteral("Label_DatevHeader"), 12, 83)), mLabelStepNumbers(),
      mLabelSteps(), mImageScreenshot(MakeImage(this, QStringLiteral("Image_Screenshot"), DrawServiceConsole(),
                                                QRect(332, 141, 406, 290))),
      mButtonOpenServices(MakeButton(this, QStringLiteral("Button_OpenServices"), QRect(12, cButtonTop, 243, 25))) {
    SetCaption(mLabelMessage, QStringLiteral("No configuration is needed for a local Datev sync"));
    mLabelDatevHeader->setWordWrap(true);
    // Numbers shown and used in the control names start at 1, the arrays at 0. The step labels
    // stay without text here and get it in ApplyStaticLanguage.
    for (std::size_t index = 0; index < cStepTops.size(); ++index) {
        const QString number = QString::number(index + 1);
        mLabelStepNumbers[index] = MakeCaption(this, QStringLiteral("Label_StepNumber") + number, 12, cStepTops[index]);
        SetCaption(mLabelStepNumbers[index], number + u'.');
        mLabelSteps[index] = MakeCaption(this, QStringLiteral("Label_Step") + number, cStepLeft, cStepTops[index]);
        mLabelSteps[index]->setWordWrap(true);
    }
    connect(mButtonOpenServices, &QPushButton::clicked, this, [this] { Button_OpenServicesClick(); });
}

void TWizardStepDataSourceSettingsDatevFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    mLabelDatevHeader->setText(FireTranslateEvent(
        QStringLiteral("Please note that the local 'Zarn Service' requires access to the Datev COM interface. If the "
                       "Local System Account does not have access, then configure another user account with the "
                       "necessary privilege.")));
    // The texts have to be in place before LayOutSteps runs, as it asks each label how high its
    // wrapped text is.
    for (std::size_t index = 0; index < cSteps.size(); ++index)
        mLabelSteps[index]->setText(FireTranslateEvent(QString::fromLatin1(cSteps[index])));
    SetButtonTextAtLeft(mButtonOpenServices, FireTranslateEvent(QStringLiteral("Open Service Management Console")),
                        243);
    LayOutSteps();
}

void TWizardStepDataSourceSettingsDatevFrame::LayOutSteps() {
    // A note shorter than 26 pixels still takes 26, which keeps the usual layout for short
    // translations.
    mLabelDatevHeader->resize(cHeaderWidth, std::max(26, mLabelDatevHeader->heightForWidth(cHeaderWidth)));
    int below = mLabelDatevHeader->geometry().bottom() + 8;
    for (std::size_t index = 0; index < cStepTops.size(); ++index) {
        // A step takes its usual place unless the text above reaches into it. If the first step
        // stands at 141 and is 39 pixels high, its bottom is 179 and the second step moves from
        // 173 to 185; at 26 pixels it would end at 166 and the second step would stay at 173.
        const int top = std::max(cStepTops[index], below);
        mLabelStepNumbers[index]->move(12, top);
        mLabelSteps[index]->setGeometry(cStepLeft, top, cStepWidth, mLabelSteps[index]->heightForWidth(cStepWidth));
        below = mLabelSteps[index]->geometry().bottom() + 6;
    }
    // The button keeps to the same rule with a wider gap: a last step ending at 275 gives 281 for
    // below and puts the button at 287 instead of 280.
    mButtonOpenServices->move(12, std::max(cButtonTop, below + 6));
}

void TWizardStepDataSourceSettingsDatevFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    // The picture ends at 141 + 290 = 431, so 440 is clear of it.
    ShowCheckingTextAt(440);
}

void TWizardStepDataSourceSettingsDatevFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // There is nothing to restore, but the change is still reported, as on pages that do take over
    // values.
    Q_UNUSED(aValue)
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsDatevFrame::Button_OpenServicesClick() {
    // Without a console of the installation's there is nothing to open: the user is told so, as when it fails.
    OpenOrShowFailure(this, StandInSettings().ServiceConsole,
                      FireTranslateEvent(QStringLiteral("Unable to open the service management console")));
}
