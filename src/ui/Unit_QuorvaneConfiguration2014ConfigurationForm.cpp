/*
 * Builds the configuration window, keeps its captions in the current language and supplies small
 * drawing and layout helpers for labels, buttons and brand marks. The constructor first fills the
 * gaps in mSystem, then creates the controls, mostly without text. StateSignedIn asks the owner
 * for the user's data, calls LanguageChanged for the captions and then shows the window. Texts are
 * set before positions are worked out, because right-aligned labels and links are placed by their
 * finished width. User actions such as rename and sign out are passed on to the owner or the
 * message handler and are not carried out here.
 */
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"

#include "Unit_BrandingConfig.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_ProgramFolder.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.Private.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_Shell.h"
#include "Unit_SystemHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

// Construction, the header above the panels, the language, and what the concern files share.

using namespace ConfigurationFormPrivate;

namespace ConfigurationFormPrivate {

// The tag is kept as a dynamic Qt property. A control that was never given one yields an invalid
// QVariant, which toInt turns into 0, so an unset tag and a tag of 0 look the same.
int TagOf(const QObject* aControl) {
    return aControl->property("Tag").toInt();
}

void SetTagOf(QObject* aControl, int aTag) {
    aControl->setProperty("Tag", aTag);
}

// Window and Base are both set because plain widgets fill themselves with the first and text
// fields with the second. The palette is copied from the widget, so its other colours stay as they
// are.
void SetBackgroundColor(QWidget* aWidget, const QColor& aColor) {
    aWidget->setAutoFillBackground(true);
    QPalette colours = aWidget->palette();
    colours.setColor(QPalette::Window, aColor);
    colours.setColor(QPalette::Base, aColor);
    aWidget->setPalette(colours);
}

QColor Red() {
    return QColor(0xFF, 0, 0);
}

QColor Grey() {
    return QColor(0x80, 0x80, 0x80);
}

// The text format is plain so that names and other data from outside are shown as they are and
// never read as markup. The label has no text yet; its font must be in place before
// SetTextAutoSize measures with it.
QLabel* MakeLabel(QWidget* aParent, const QString& aName, const QPoint& aPosition, int aPixelSize, bool aBold) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PixelFont(aBold ? BrandFontBold : BrandFontRegular, aPixelSize, aBold));
    label->move(aPosition);
    return label;
}

// Cuts the text with an ellipsis only when it is wider than aMaxWidth; a text of exactly that
// width stays whole. The tool tip then carries the full text, and a text that fits clears the tip
// left by an earlier, longer one.
void SetTextAutoSize(QLabel* aLabel, const QString& aText, int aMaxWidth) {
    const QFontMetrics metrics(aLabel->font());
    const bool cut = metrics.horizontalAdvance(aText) > aMaxWidth;
    aLabel->setText(cut ? metrics.elidedText(aText, Qt::ElideRight, aMaxWidth) : aText);
    // A tool tip reads markup, so the text goes in escaped.
    aLabel->setToolTip(cut ? QStringLiteral("<p>%1</p>").arg(aText.toHtmlEscaped()) : QString());
    aLabel->adjustSize();
}

// Keeps the right edge fixed while the text changes: with aRight 600 and a text 80 pixels wide,
// the label moves to x 520. The text must be set first, since the move reads the width it
// produces.
void SetTextRightAligned(QLabel* aLabel, const QString& aText, int aRight, int aMaxWidth) {
    SetTextAutoSize(aLabel, aText, aMaxWidth);
    aLabel->move(aRight - aLabel->width(), aLabel->y());
}

QPushButton* MakeButton(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aBounds);
    return button;
}

struct TBrandMark {
    QStringView Name; // follows "Image_User" and "Image_Application" in the images' control names
    QColor Color;
    QChar Letter;
};

// The order matters: BrandMarkIndexes returns positions in this array, so an entry that is
// inserted or moved needs its numbers changed there too.
const std::array<TBrandMark, 7> cBrandMarks = {{
    {u"Default", QColor(0x39, 0x00, 0x6C), u'Q'},
    {u"PalvoroTallyfern", QColor(0x2E, 0x7D, 0x32), u'F'},
    {u"PalvoroTallyline", QColor(0x6A, 0x1B, 0x9A), u'T'},
    {u"Zintro", QColor(0x00, 0x83, 0x8F), u'Z'},
    {u"Tevrin", QColor(0xB7, 0x1C, 0x1C), u'T'},
    {u"OllixCti", QColor(0xE6, 0x51, 0x00), u'O'},
    {u"Marcavel", QColor(0x1A, 0x3A, 0x8F), u'M'},
}};

// Compares the whole product name, case included, and falls back to the default mark at 0 for any
// other name. CreateHeader takes the first number for the user image.
std::pair<std::size_t, std::size_t> BrandMarkIndexes(const QString& aBrandProduct) {
    if (aBrandProduct == u"Palvoro Tallyfern")
        return {1, 1};
    if (aBrandProduct == u"Palvoro Tallyline")
        return {2, 2};
    if (aBrandProduct == u"Zintro")
        return {3, 3};
    if (aBrandProduct == u"Tallyline" || aBrandProduct == u"Tallyline Connector")
        return {4, 4};
    if (aBrandProduct == u"Ollix CTI")
        return {5, 3};
    if (aBrandProduct == u"Marcavel")
        return {6, 6};
    return {0, 0};
}

// Draws a square badge centred in the image, with the letter on top. For 60 by 64 the side is 60
// and the badge starts at (0, 2); pulled in by 1 on each edge it is 58 by 58, with corners of
// radius 12 and a letter 36 pixels high. The side is a qreal, so halves and fifths are not rounded
// down.
static QPixmap DrawBrandMark(const TBrandMark& aMark, const QSize& aSize) {
    return DrawnImage(aSize.width(), aSize.height(), [&](QPainter& aPainter) {
        const qreal side = std::min(aSize.width(), aSize.height());
        const QRectF badge((aSize.width() - side) / 2, (aSize.height() - side) / 2, side, side);
        aPainter.setPen(Qt::NoPen);
        aPainter.setBrush(aMark.Color);
        aPainter.drawRoundedRect(badge.adjusted(1, 1, -1, -1), side / 5, side / 5);
        aPainter.setPen(Qt::white);
        QFont letter = aPainter.font();
        letter.setPixelSize(static_cast<int>(side * 0.6));
        letter.setBold(true);
        aPainter.setFont(letter);
        aPainter.drawText(badge, Qt::AlignCenter, QString(aMark.Letter));
    });
}

// Creates one label for each mark, all in the same place, so that every control name exists
// whichever brand is chosen. Only the label at aChosen gets a picture and is visible. The labels
// belong to aParent, which deletes them.
void MakeBrandImages(QWidget* aParent, const QString& aPrefix, std::size_t aChosen, const QRect& aBounds) {
    for (std::size_t i = 0; i < cBrandMarks.size(); ++i) {
        auto* image = new QLabel(aParent);
        image->setObjectName(aPrefix + cBrandMarks[i].Name.toString());
        image->setGeometry(aBounds);
        if (i == aChosen)
            image->setPixmap(DrawBrandMark(cBrandMarks[i], aBounds.size()));
        image->setVisible(i == aChosen);
    }
}

} // namespace ConfigurationFormPrivate

// ---- Creation ----------------------------------------------------------------------------------------------

TQuorvaneConfiguration2014ConfigurationForm::TQuorvaneConfiguration2014ConfigurationForm(
    TConfigurationFormSystem aSystem)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      mSystem(std::move(aSystem)) {
    // Gaps are filled before any control is created, so the rest of the class can call these
    // functions without testing them; calling an empty std::function would throw.
    if (!mSystem.TickCount)
        mSystem.TickCount = SystemTickCount;
    if (!mSystem.Now)
        mSystem.Now = [] { return QDateTime::currentDateTime(); };
    if (mSystem.ProgramFolder.isEmpty())
        mSystem.ProgramFolder = ProgramFolder();
    if (!mSystem.RunElevated)
        mSystem.RunElevated = ::RunElevated;

    setObjectName(QStringLiteral("QuorvaneConfiguration2014ConfigurationForm"));
    setFixedSize(cClientWidth, cClientHeight);
    setFont(PixelFont(BrandFontRegular, 12));
    SetBackgroundColor(this, Qt::white);
    setWindowTitle(BrandApplication);

    CreateMenu();
    CreateHeader();
    CreateGeneralInformationPanel();
    CreateReplicatorPanel();
    CreateUnlinkedScriptPanel();
    CreateStateBar();
    // All the panels are created once and kept; hiding these two leaves general information as the
    // one to start with.
    mPanelReplicatorSettings->hide();
    mPanelUnlinkedScript->hide();
    // Has to come after CreateHeader, which creates the label.
    SetTagOf(mLabelTabHeader, 0);
    CenterOnScreen(*this);
}

TQuorvaneConfiguration2014ConfigurationForm::~TQuorvaneConfiguration2014ConfigurationForm() {
    // The menu entries' handlers reach into the window: the focus leaves them and they go while it is still whole.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The lists hold plain pointers to entries, so they are emptied before the entries are
    // deleted, and code that walks them meanwhile finds nothing. A deleted child also leaves its
    // parent's list, so the QWidget destructor does not delete these widgets again.
    mMenuReplicatorPanels.clear();
    mMenuCallFieldScriptPanels.clear();
    delete mMenuEntries;
    delete mMenuGeneralInformation;
}

// Places the controls of the header without their texts. StateSignedIn fills in the user's name
// and address, and LanguageChanged sets the sign-out caption and aligns it to cUserRight.
void TQuorvaneConfiguration2014ConfigurationForm::CreateHeader() {
    mLabelTabHeader = MakeLabel(this, QStringLiteral("Label_TabHeader"), QPoint(cMenuWidth + cSectionLeft, 24), 21);
    SetTextColor(mLabelTabHeader, Grey());
    // The selected id is read at the moment of the click, so this one link serves whichever
    // recognition is selected then.
    mActionReplicatorRename = CreateLinkPanel(this, QString(), clWhite, clWhite, QPoint(), 0, [this](QObject*) {
        Fire(this, mOpenReplicatorNameFormEvent, mSelectedReplicatorId);
    });
    mActionReplicatorRename->setObjectName(QStringLiteral("ActionReplicatorRename"));
    mActionReplicatorRename->resize(16, 16);
    // The tag chooses the frame round the icon: 0 draws none, 2 a dotted one and any other value a
    // solid one. The white fill comes first to wipe out a frame painted earlier.
    mActionReplicatorRename->SetOnPaint([](QObject* aSender, QPainter& aCanvas) {
        const int tag = static_cast<TKeyPressPanel*>(aSender)->Tag();
        aCanvas.fillRect(0, 0, 16, 16, Qt::white);
        aCanvas.drawPixmap(QRect(2, 2, 12, 12), ResourceImage(QStringLiteral("MODIFY_12X12")));
        if (tag == 0)
            return;
        aCanvas.setPen(QPen(Grey(), 1, tag == 2 ? Qt::DotLine : Qt::SolidLine));
        // A one-pixel pen draws the right and bottom edges at 15, so the frame just fits the 16 by
        // 16 control.
        aCanvas.drawRect(0, 0, 15, 15);
    });
    mActionReplicatorRename->hide();

    // Each as wide as its text, so that the header and its rename icon can use the room beside them.
    mLabelUserName = MakeLabel(this, QStringLiteral("Label_UserName"), QPoint(cUserRight, 6), 15);
    mLabelUserId = MakeLabel(this, QStringLiteral("Label_UserId"), QPoint(cUserRight, 26), 12);
    SetTextColor(mLabelUserId, Grey());
    MakeBrandImages(this, QStringLiteral("Image_User"), BrandMarkIndexes(BrandProduct).first,
                    QRect(cClientWidth - 60, 3, 60, 64));

    // The event is posted, not sent: the click handler returns first and the message handler acts
    // later from the event loop. Qt owns the posted event and deletes it. With no handler set, or
    // one already destroyed, the QPointer is null and the click does nothing.
    mActionSignOut = CreatePanelLink(this, QStringLiteral("ActionSignOut"), QPoint(cUserRight, 46), [this] {
        if (mMessageHandler != nullptr)
            QCoreApplication::postEvent(mMessageHandler, new QEvent(static_cast<QEvent::Type>(cSignOutMessage)));
    });
}

TKeyPressPanel* TQuorvaneConfiguration2014ConfigurationForm::CreatePanelLink(QWidget* aPanel, const QString& aName,
                                                                             const QPoint& aPosition,
                                                                             const std::function<void()>& aAction) {
    TKeyPressPanel* link =
        CreateLinkPanel(aPanel, QString(), clWhite, BrandColorLink, aPosition, 0, [aAction](QObject*) { aAction(); });
    link->setObjectName(aName);
    return link;
}

// The caption goes first, because the move needs the width of the link with its new text.
void TQuorvaneConfiguration2014ConfigurationForm::SetLinkCaptionRightAligned(TKeyPressPanel* aLink,
                                                                             const QString& aCaption, int aRight) {
    SetLinkCaption(aLink, aCaption);
    aLink->move(aRight - aLink->width(), aLink->y());
}

// ---- Public operations -------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::StateSignedIn() {
    SetTextRightAligned(mLabelUserName, Ask(this, mGetSigninResultUserNameEvent, QString()), cUserRight,
                        cUserTextWidth);
    SetTextRightAligned(mLabelUserId, Ask(this, mGetSigninResultEmailEvent, QString()), cUserRight, cUserTextWidth);
    SetTextAutoSize(mLabelGeneralInformationCompanyName, Ask(this, mGetSigninResultTenantNameEvent, QString()),
                    cPanelWidth - 2 * cSectionLeft - cInfoLeft);
    // Done while the window may still be hidden, so that it appears with its captions already in
    // place.
    LanguageChanged();
    // Clears only the minimized flag, since show alone would leave a minimized window in the
    // taskbar; other states, such as maximized, are kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    ShowGeneralInformation();
    mMenuGeneralInformation->setFocus();
}

// Hiding sends no close event, so the program goes on running and the same window can be shown
// again by StateSignedIn.
void TQuorvaneConfiguration2014ConfigurationForm::StateSignedOut() {
    hide();
}

// Sets the captions again and then repeats the layout that depends on their widths. It may run at
// any time after construction, with or without the menu's bottom links.
void TQuorvaneConfiguration2014ConfigurationForm::LanguageChanged() {
    mMenuGeneralInformation->SetCaption(QStringLiteral("  ") + Translate(QStringLiteral("General information")));
    SetLinkCaption(mActionAddReplicator, Translate(QStringLiteral("Add application")));
    SetLinkCaption(mActionAddCallFieldScript, Translate(QStringLiteral("Add script")));
    // Initialize adds the bottom links later than the constructor, so they may still be missing
    // here. The test of one pointer stands for all three.
    if (mActionOpenClient != nullptr) {
        SetLinkCaption(mActionOpenManual, Translate(QStringLiteral("Open manual")));
        SetLinkCaption(mActionVisitWebsite, BrandWebsiteCaption.isEmpty() ? Translate(QStringLiteral("Visit website"))
                                                                          : Translate(BrandWebsiteCaption));
        SetLinkCaption(mActionOpenClient, OpenClientCaption());
    }
    SetLinkCaptionRightAligned(mActionSignOut, Translate(QStringLiteral("Sign out")), cUserRight);
    RefreshTabHeader();

    SetTextAutoSize(mLabelGeneralInformationCompany,
                    Translate(QStringLiteral("Configure recognition and scripts for all users from")));
    {
        // Without the blocker, setting the index would signal a change as if the user had picked a
        // language. Signals are on again at the closing brace.
        const QSignalBlocker detached(mComboBoxGeneralInformationLanguage);
        const quint16 languageId = Ask(this, mGetCurrentLanguageIdEvent, cLanguageIdEnglish);
        // The list holds German at 0, English at 1 and Dutch at 2; any other language id shows
        // English.
        mComboBoxGeneralInformationLanguage->setCurrentIndex(
            languageId == cLanguageIdGerman ? 0 : (languageId == cLanguageIdDutch ? 2 : 1));
    }
    RefreshVersionInfo();

    const QString configure = Translate(QStringLiteral("Configure"));
    const QString remove = Translate(QStringLiteral("Delete"));
    SetTextAutoSize(mCallFieldScriptInfoSection.Header, Translate(QStringLiteral("Script settings")));
    SetLinkCaptionRightAligned(mActionCallFieldScriptInfo, configure, cConfigureRight);
    SetButtonText(mBitBtnCallFieldScriptDelete, remove, cDeleteWidth);
    // The pairs hold pointers to the sections, so the loop works on the members themselves and not
    // on copies.
    for (const auto& [section, header] :
         {std::pair{&mSourceInfoSection, QStringLiteral("Source info")},
          std::pair{&mLocationInfoSection, QStringLiteral("Location info")},
          std::pair{&mActionSection, QStringLiteral("Action")},
          std::pair{&mClientNotificationSection, QStringLiteral("Client call notification")},
          std::pair{&mSynchronizationInfoSection, QStringLiteral("Synchronization info")}}) {
        SetTextAutoSize(section->Header, Translate(header));
        SetLinkCaptionRightAligned(section->Configure, configure, cConfigureRight);
    }
    // The colon is added after translating, so the text to look up does not contain it.
    SetTextAutoSize(mLabelReplicatorAreaCode, Translate(QStringLiteral("Database area code")) + u':');
    SetTextAutoSize(mLabelReplicatorCountryCode, Translate(QStringLiteral("Database country code")) + u':');
    // The values stand after the longer caption.
    const int valuesLeft =
        std::max(cLocationValueLeft,
                 std::max(mLabelReplicatorAreaCode->width(), mLabelReplicatorCountryCode->width()) + cSectionLeft + 10);
    // The right edge stays at cSectionLeft + cSectionWidth, so a longer caption makes the values
    // narrower instead of pushing them out of the section. Captions 120 and 150 wide put the
    // values at 160 + cSectionLeft, unless cLocationValueLeft is larger.
    for (QLabel* value : {mLabelReplicatorAreaCodeValue, mLabelReplicatorCountryCodeValue})
        value->setGeometry(valuesLeft, value->y(), cSectionLeft + cSectionWidth - valuesLeft, value->height());
    SetButtonText(mButtonReplicatorSynchronizeNow, Translate(QStringLiteral("Synchronize now")), cSynchronizeWidth);
    // The details contain translated text and are therefore filled in again. The second branch is
    // also taken when general information is selected and the id is empty.
    if (mSelectedReplicatorId == cDefaultScripts)
        ShowScriptDetails();
    else
        ShowReplicatorDetails();
    SetButtonText(mButtonSelvorReset, Translate(QStringLiteral("Connect")), cStateButtonWidth);
    // Leaves one margin on either side of the label: with a margin of 10 and the button at x 400,
    // it is 380 wide and ends at 390.
    mLabelSelvorState->setGeometry(cStateLabelMargin, mLabelSelvorState->y(),
                                   mButtonSelvorReset->x() - 2 * cStateLabelMargin, mLabelSelvorState->height());
}

// Closing the window ends the whole program, not just the session; quit makes the event loop
// return.
void TQuorvaneConfiguration2014ConfigurationForm::closeEvent(QCloseEvent* aEvent) {
    QWidget::closeEvent(aEvent);
    QCoreApplication::quit();
}

// ---- Asking the owner --------------------------------------------------------------------------------------

QString TQuorvaneConfiguration2014ConfigurationForm::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

TQuorvane2014CommunicationEventReplicatorInfoRecord
TQuorvaneConfiguration2014ConfigurationForm::ReplicatorInfoRecord(const QString& aReplicatorId) {
    return Ask(this, mGetReplicatorInfoRecordEvent, TQuorvane2014CommunicationEventReplicatorInfoRecord(),
               aReplicatorId);
}

QString TQuorvaneConfiguration2014ConfigurationForm::ThisComputerName() const {
    return GetLocalComputerName(QString());
}

double TQuorvaneConfiguration2014ConfigurationForm::LocalNow() const {
    return DateTimeToDays(mSystem.Now());
}

// Uses the same clock as LocalNow, so a replaced mSystem.Now changes both. The zone offset in the
// QDateTime makes the difference: 14:00 at UTC+2 becomes 12:00 before it is converted to days.
double TQuorvaneConfiguration2014ConfigurationForm::UtcNow() const {
    return DateTimeToDays(mSystem.Now().toUTC());
}
