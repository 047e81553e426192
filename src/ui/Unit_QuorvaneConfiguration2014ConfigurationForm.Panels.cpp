/*
 * Builds the two detail panels, one for a recognition and one for a single script, and fills them
 * for the item held in mSelectedReplicatorId and mSelectedScriptIndex. The Create methods make the
 * widgets and must run before any Show method touches them. The Show methods read a record by
 * value, write its texts and, on the recognition panel, stack the sections by their computed
 * heights. Clicks leave through Fire as events that carry the selected id, while answers about
 * data sources, service state and progress come in through Ask. A synchronization error is kept in
 * mSynchronizationMessage, so that later repaints can put it back.
 */
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"

#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.Private.h"
#include "Unit_SystemHelpers.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

// The recognition panel and the unlinked-script panel on the right of the window.

using namespace ConfigurationFormPrivate;

namespace {

// Right edge, in panel pixels, against which the note about the creating computer is aligned.
constexpr int cCannotModifyRight = 633;
constexpr int cScriptEnableWidth = 100;
// Time stamps are doubles that count days, so a difference times 24 * 60 * 60 * 1000 gives
// milliseconds.
constexpr double cMSecsPerDay = 86400000.0;
constexpr qint64 cMSecsPerMinute = 60000;

// aLater - aEarlier (days) in whole milliseconds.
qint64 MSecsBetween(double aLater, double aEarlier) {
    // Rounding matters because most fractions of a day have no exact binary form: a minute is
    // 1/1440 day, and cutting off 59999.9999 would give 59999 and miss the minute limits tested by
    // the callers.
    return std::llround((aLater - aEarlier) * cMSecsPerDay);
}

// aCount before its translated unit, or where the translation puts "$Count" ("vor $Count Tagen").
QString WithCount(qint64 aCount, const QString& aWords) {
    // With 3, "vor $Count Tagen" becomes "vor 3 Tagen", while a plain "days" becomes "3 days".
    if (aWords.contains(u"$Count"))
        return QString(aWords).replace(QStringLiteral("$Count"), QString::number(aCount));
    return QString::number(aCount) + u' ' + aWords;
}

// aMinutes in the largest unit that suits it: minutes below two hours, hours below two days, days from there on;
// halves round to even.
QString Duration(qint64 aMinutes, const QString& aMinutesWord, const QString& aHoursWord, const QString& aDaysWord) {
    // The limits keep the number at 2 or more once hours or days are used, so the plural words
    // fit: 119 stays "119 minutes", and 120 becomes "2 hours".
    if (aMinutes < 120)
        return WithCount(aMinutes, aMinutesWord);
    // 150 minutes are 2.5 hours and give 2, 210 are 3.5 and give 4; 2879 minutes still count as 48
    // hours.
    if (aMinutes < 2880)
        return WithCount(static_cast<qint64>(std::nearbyint(aMinutes / 60.0)), aHoursWord);
    // 2880 minutes give 2 days, and 3600 are 2.5 days and also give 2.
    return WithCount(static_cast<qint64>(std::nearbyint(aMinutes / 1440.0)), aDaysWord);
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::TSection::MoveTo(int aTop) const {
    // The link keeps its own x and takes just the new height; the line lies 17 pixels below the
    // top of the header. Contents below the line are not part of the section and must be moved by
    // the caller.
    Header->move(cSectionLeft, aTop);
    Configure->move(Configure->x(), aTop);
    Bevel->move(cSectionLeft, aTop + 17);
}

// The labels and buttons that belong below the section are not touched here, so a caller that
// hides a section has to hide them as well.
void TQuorvaneConfiguration2014ConfigurationForm::TSection::SetVisible(bool aVisible) const {
    Header->setVisible(aVisible);
    Configure->setVisible(aVisible);
    Bevel->setVisible(aVisible);
}

// Gives final positions to the parts whose place never depends on the data. The notification,
// action and synchronization parts get theirs in ShowReplicatorDetails, because their tops follow
// from the heights above them. The widgets are children of the panel, which deletes them.
void TQuorvaneConfiguration2014ConfigurationForm::CreateReplicatorPanel() {
    mPanelReplicatorSettings = new QWidget(this);
    mPanelReplicatorSettings->setObjectName(QStringLiteral("Panel_ReplicatorSettings"));
    mPanelReplicatorSettings->setGeometry(cMenuWidth, cPanelTop, cPanelWidth, cPanelHeight);
    QWidget* panel = mPanelReplicatorSettings;
    // Returns a click handler that holds its own copy of the update type, since the parameter is
    // gone by the time of a click. The selected id is read at the click, so one handler serves
    // whichever recognition is shown then.
    const auto openWizard = [this](TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
        return [this, aUpdateType] { Fire(this, mOpenWizardFormRecognitionEvent, mSelectedReplicatorId, aUpdateType); };
    };
    const QPoint configure(cConfigureLeft, 0);

    // A link has to exist before its section, because CreateSection stores the pointer to it.
    mActionReplicatorSourceInfo = CreatePanelLink(panel, QStringLiteral("ActionReplicatorSourceInfo"), configure,
                                                  openWizard(eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll));
    mSourceInfoSection =
        CreateSection(panel, QStringLiteral("Label_ReplicatorSourceInfoHeader"), mActionReplicatorSourceInfo);
    // Top 3 puts the line at 20, just above the summary text at 25.
    mSourceInfoSection.MoveTo(3);
    mLabelReplicatorSourceInfo = MakeLabel(panel, QStringLiteral("Label_ReplicatorSourceInfo"), QPoint(), 12);
    mLabelReplicatorSourceInfo->setGeometry(cSectionLeft, 25, cSectionWidth, 18);
    mLabelReplicatorSourceInfoCannotModify =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorSourceInfoCannotModify"), QPoint(cCannotModifyRight, 3), 12);
    SetTextColor(mLabelReplicatorSourceInfoCannotModify, Grey());

    mActionReplicatorLocationInfo =
        CreatePanelLink(panel, QStringLiteral("ActionReplicatorLocationInfo"), configure,
                        [this] { Fire(this, mOpenLocationInfoFormEvent, mSelectedReplicatorId); });
    mLocationInfoSection =
        CreateSection(panel, QStringLiteral("Label_ReplicatorLocationInfoHeader"), mActionReplicatorLocationInfo);
    mLocationInfoSection.MoveTo(59);
    mLabelReplicatorAreaCode =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorAreaCode"), QPoint(cSectionLeft, 81), 12);
    mLabelReplicatorAreaCodeValue = MakeLabel(panel, QStringLiteral("Label_ReplicatorAreaCodeValue"), QPoint(), 12);
    mLabelReplicatorAreaCodeValue->setGeometry(cLocationValueLeft, 81, 300, 18);
    mLabelReplicatorCountryCode =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorCountryCode"), QPoint(cSectionLeft, 101), 12);
    mLabelReplicatorCountryCodeValue =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorCountryCodeValue"), QPoint(), 12);
    mLabelReplicatorCountryCodeValue->setGeometry(cLocationValueLeft, 101, 300, 18);

    mActionReplicatorClientNotification =
        CreatePanelLink(panel, QStringLiteral("ActionReplicatorClientNotification"), configure,
                        openWizard(eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification));
    mClientNotificationSection = CreateSection(panel, QStringLiteral("Label_ReplicatorClientNotificationHeader"),
                                               mActionReplicatorClientNotification);
    // Gets no geometry here: its height depends on the number of template lines.
    mRichEditReplicatorClientNotification = new QTextEdit(panel);
    mRichEditReplicatorClientNotification->setObjectName(QStringLiteral("RichEdit_ReplicatorClientNotification"));
    mRichEditReplicatorClientNotification->setReadOnly(true);
    mRichEditReplicatorClientNotification->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is permanently there keeps the text width the same for short and long
    // templates, so lines don't wrap differently.
    mRichEditReplicatorClientNotification->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mRichEditReplicatorClientNotification->setFocusPolicy(Qt::NoFocus);
    // Concerns what a user could paste or type; the colours and bold text that AddTemplateLine
    // inserts through a cursor are unaffected.
    mRichEditReplicatorClientNotification->setAcceptRichText(false);

    mActionReplicatorScriptsInfo =
        CreatePanelLink(panel, QStringLiteral("ActionReplicatorScriptsInfo"), configure,
                        openWizard(eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts));
    mActionSection = CreateSection(panel, QStringLiteral("Label_ReplicatorActionHeader"), mActionReplicatorScriptsInfo);
    // Holder for the script lines alone, so that FillActionLines can delete its children without
    // touching the rest of the panel.
    mPanelReplicatorActionLines = new QWidget(panel);
    mPanelReplicatorActionLines->setObjectName(QStringLiteral("Panel_ReplicatorActionLines"));

    mActionReplicatorSynchronizationInfo =
        CreatePanelLink(panel, QStringLiteral("ActionReplicatorSynchronizationInfo"), configure,
                        [this] { Fire(this, mOpenSynchronizationInfoFormEvent, mSelectedReplicatorId); });
    mSynchronizationInfoSection = CreateSection(panel, QStringLiteral("Label_ReplicatorSynchronizationInfoHeader"),
                                                mActionReplicatorSynchronizationInfo);
    mLabelReplicatorSynchronizationRecordsFound =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorSynchronizationRecordsFound"), QPoint(), 12);
    mLabelReplicatorNextSynchronization =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorNextSynchronization"), QPoint(), 12);
    mLabelReplicatorFailReason = MakeLabel(panel, QStringLiteral("Label_ReplicatorFailReason"), QPoint(), 12);
    // The label is later stretched down to the delete button, so a long reason needs wrapping, and
    // top alignment keeps a short one directly below the line before it.
    mLabelReplicatorFailReason->setWordWrap(true);
    mLabelReplicatorFailReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColor(mLabelReplicatorFailReason, Red());
    mLabelReplicatorFailReason->hide();
    // The x is final and is read back later, while the y of 0 is replaced in
    // ShowReplicatorDetails.
    mButtonReplicatorSynchronizeNow = MakeButton(panel, QStringLiteral("Button_ReplicatorSynchronizeNow"),
                                                 QRect(cConfigureRight - cSynchronizeWidth, 0, cSynchronizeWidth, 23));
    connect(mButtonReplicatorSynchronizeNow, &QPushButton::clicked, this, [this] {
        // A new attempt: its outcome replaces the last error.
        mSynchronizationMessage.clear();
        // Clearing and hiding come before the event, so a message that arrives while the event is
        // being handled is not wiped afterwards.
        mLabelReplicatorFailReason->hide();
        Fire(this, mReplicatorSynchronizeEvent, mSelectedReplicatorId);
    });

    mBitBtnReplicatorDelete = MakeButton(panel, QStringLiteral("BitBtn_ReplicatorDelete"),
                                         QRect(cConfigureRight - cDeleteWidth, cBottomRowTop, cDeleteWidth, 25));
    connect(mBitBtnReplicatorDelete, &QPushButton::clicked, this, [this] { DeleteReplicatorClick(); });
    mButtonReplicatorEnable = MakeButton(panel, QStringLiteral("Button_ReplicatorEnable"),
                                         QRect(cConfigureRight - cSynchronizeWidth, 0, cSynchronizeWidth, 23));
    // The button's tag holds the state now shown, 1 for enabled and 0 for disabled. The event asks
    // for the opposite: tag 0 sends true, tag 1 sends false.
    connect(mButtonReplicatorEnable, &QPushButton::clicked, this,
            [this] { Fire(this, mReplicatorEnableEvent, mSelectedReplicatorId, TagOf(mButtonReplicatorEnable) == 0); });
}

// Uses the same rectangle as the recognition panel, so the two lie on top of each other and one
// has to be hidden while the other is in use.
void TQuorvaneConfiguration2014ConfigurationForm::CreateUnlinkedScriptPanel() {
    mPanelUnlinkedScript = new QWidget(this);
    mPanelUnlinkedScript->setObjectName(QStringLiteral("Panel_UnlinkedScript"));
    mPanelUnlinkedScript->setGeometry(cMenuWidth, cPanelTop, cPanelWidth, cPanelHeight);
    QWidget* panel = mPanelUnlinkedScript;

    mActionCallFieldScriptInfo =
        CreatePanelLink(panel, QStringLiteral("ActionCallFieldScriptInfo"), QPoint(cConfigureLeft, 0), [this] {
            // A script is addressed by recognition id plus index, so without both there is nothing
            // to open.
            if (!mSelectedReplicatorId.isEmpty() && mSelectedScriptIndex >= 0)
                Fire(this, mOpenWizardFormScriptEvent, mSelectedReplicatorId, mSelectedScriptIndex);
        });
    mCallFieldScriptInfoSection =
        CreateSection(panel, QStringLiteral("Label_CallFieldScriptInfoHeader"), mActionCallFieldScriptInfo);
    mCallFieldScriptInfoSection.MoveTo(3);
    mMemoCallFieldScriptSettings = new QPlainTextEdit(panel);
    mMemoCallFieldScriptSettings->setObjectName(QStringLiteral("Memo_CallFieldScriptSettings"));
    mMemoCallFieldScriptSettings->setGeometry(cSectionLeft, 25, cSectionWidth, 430);
    mMemoCallFieldScriptSettings->setReadOnly(true);
    mMemoCallFieldScriptSettings->setFrameShape(QFrame::NoFrame);

    // Starting place to the left of the delete button with a gap of 10; ShowScriptDetails moves it
    // again once the button's text, and with it perhaps its width, has changed.
    mButtonScriptEnable = MakeButton(
        panel, QStringLiteral("Button_ScriptEnable"),
        QRect(cConfigureRight - cDeleteWidth - 10 - cScriptEnableWidth, cBottomRowTop, cScriptEnableWidth, 25));
    // Same tag rule as the recognition's button: the event carries the state wanted, not the one
    // shown.
    connect(mButtonScriptEnable, &QPushButton::clicked, this, [this] {
        Fire(this, mScriptEnableEvent, mSelectedReplicatorId, mSelectedScriptIndex, TagOf(mButtonScriptEnable) == 0);
    });
    mBitBtnCallFieldScriptDelete = MakeButton(panel, QStringLiteral("BitBtn_CallFieldScriptDelete"),
                                              QRect(cConfigureRight - cDeleteWidth, cBottomRowTop, cDeleteWidth, 25));
    connect(mBitBtnCallFieldScriptDelete, &QPushButton::clicked, this, [this] { DeleteScriptClick(); });
}

// The returned struct holds bare pointers and owns nothing: the header and the line are children
// of aPanel. Header and line have no useful position until MoveTo is called.
TQuorvaneConfiguration2014ConfigurationForm::TSection
TQuorvaneConfiguration2014ConfigurationForm::CreateSection(QWidget* aPanel, const QString& aHeaderName,
                                                           TKeyPressPanel* aConfigure) {
    TSection section;
    section.Header = MakeLabel(aPanel, aHeaderName, QPoint(), 13, true);
    section.Configure = aConfigure;
    section.Bevel = new QFrame(aPanel);
    section.Bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    section.Bevel->resize(cSectionWidth, 2);
    return section;
}

// ---- Public operations -------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::IntegrationStateChanged(const QString& aIntegrationGuid) {
    // A notice about a recognition that isn't on show needs no repaint, since its details are read
    // afresh when it is selected. isHidden looks at the panel's own flag, so the panel is also
    // refreshed while the window itself is not visible.
    if (!mPanelReplicatorSettings->isHidden() && aIntegrationGuid == mSelectedReplicatorId)
        ShowReplicatorDetails();
}

void TQuorvaneConfiguration2014ConfigurationForm::ReplicatorSynchronizationMessage(const QString& aReplicatorId,
                                                                                   const QString& aMessage) {
    // Messages for other recognitions are dropped, not stored, because the single message field
    // belongs to the selected one.
    if (mPanelReplicatorSettings->isHidden() || aReplicatorId != mSelectedReplicatorId)
        return;
    // Kept and shown until another item is selected: the repaints that follow a failed request would hide it.
    mSynchronizationMessage = aMessage;
    // Shown at once here, and again at the end of each repaint by ShowReplicatorDetails.
    ShowSynchronizationMessage();
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowSynchronizationMessage() {
    // The hidden button marks a live search source, which has no synchronization section and so no
    // place for the message.
    if (mSynchronizationMessage.isEmpty() || mButtonReplicatorSynchronizeNow->isHidden())
        return;
    mLabelReplicatorFailReason->setText(mSynchronizationMessage);
    mLabelReplicatorFailReason->show();
}

// ---- Recognition panel -------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::ShowReplicatorDetails() {
    // The default scripts entry is not a recognition and has no details to show. For the others
    // the panel is laid out from top to bottom, each top derived from the part above, so the order
    // of the steps below matters.
    if (mSelectedReplicatorId.isEmpty() || mSelectedReplicatorId == cDefaultScripts)
        return;
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(mSelectedReplicatorId);

    // A recognition that isn't synchronized through the cloud can be changed just on the computer
    // that created it; elsewhere a note takes the place of the link.
    const bool modifiable = record.CloudSync || record.CreatorComputerName == ThisComputerName();
    mActionReplicatorSourceInfo->setVisible(modifiable);
    mLabelReplicatorSourceInfoCannotModify->setVisible(!modifiable);
    if (!modifiable) {
        // Beside the section's header, never over it.
        const QLabel* header = mSourceInfoSection.Header;
        // The last argument is the room left of the right edge: with a header that ends at x 200
        // it is 633 - 210 = 423.
        SetTextRightAligned(mLabelReplicatorSourceInfoCannotModify,
                            Translate(QStringLiteral("Can only be modified from computer")) + u' ' +
                                record.CreatorComputerName,
                            cCannotModifyRight, cCannotModifyRight - (header->x() + header->width() + 10));
    }
    SetTextAutoSize(mLabelReplicatorSourceInfo,
                    Ask(this, mGetDatasourceSummaryEvent, QString(), record.DatasourceType, record.DatasourceSettings),
                    cSectionWidth);

    // A live search source has no location and no synchronization part. Both are hidden, and the
    // sections between them move up.
    const bool liveSearch = Ask(this, mGetDatasourceTypeLiveSearchMethodEvent, false, record.DatasourceType);
    mLocationInfoSection.SetVisible(!liveSearch);
    for (QLabel* label : {mLabelReplicatorAreaCode, mLabelReplicatorAreaCodeValue, mLabelReplicatorCountryCode,
                          mLabelReplicatorCountryCodeValue})
        label->setVisible(!liveSearch);
    mLabelReplicatorAreaCodeValue->setText(
        GetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QVariant()).toString());
    mLabelReplicatorCountryCodeValue->setText(
        GetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QVariant()).toString());

    // 59 is the top of the location section, taken over when that one is hidden; otherwise its
    // last line starts at 101 and the notification follows at 131.
    const int notificationTop = liveSearch ? 59 : 131;
    mClientNotificationSection.MoveTo(notificationTop);
    // Three body lines give 14 * 3 + 20 = 62 pixels; an empty body gives 20, which leaves room for
    // the header line.
    const int notificationHeight = 14 * static_cast<int>(record.NotificationTemplate.Body.size()) + 20;
    mRichEditReplicatorClientNotification->setGeometry(cSectionLeft, notificationTop + 22, cSectionWidth,
                                                       notificationHeight);
    // An emptied document still has one block. The header goes into it, and each body line opens a
    // new block first, so no blank line is left at the end.
    mRichEditReplicatorClientNotification->clear();
    AddTemplateLine(record.NotificationTemplate.Header, true);
    for (const QString& line : record.NotificationTemplate.Body) {
        QTextCursor end(mRichEditReplicatorClientNotification->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        AddTemplateLine(line, false);
    }

    // With the location shown and three body lines this is 131 + 62 + 35 = 228, and the script
    // lines start at 249.
    const int actionTop = notificationTop + notificationHeight + 35;
    mActionSection.MoveTo(actionTop);
    // The returned value is the first free y below the script lines; two scripts from 249 take 36
    // pixels and give 285.
    const int actionBottom = FillActionLines(record.Scripts, actionTop + 21);

    mSynchronizationInfoSection.SetVisible(!liveSearch);
    for (QWidget* control :
         std::initializer_list<QWidget*>{mLabelReplicatorSynchronizationRecordsFound,
                                         mLabelReplicatorNextSynchronization, mButtonReplicatorSynchronizeNow})
        control->setVisible(!liveSearch);
    // Hidden first, so that an old reason disappears unless the state or the kept message shows it
    // again below.
    mLabelReplicatorFailReason->hide();
    // The click handler reads this tag to decide between enabling and disabling, so it has to
    // change together with the text.
    SetTagOf(mButtonReplicatorEnable, record.Enabled ? 1 : 0);
    SetButtonText(mButtonReplicatorEnable,
                  Translate(record.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")), cSynchronizeWidth);
    // Both texts are set before the buttons are placed, because the positions below use the
    // buttons' x and width.
    SetButtonText(mBitBtnReplicatorDelete, Translate(QStringLiteral("Delete")), cDeleteWidth);
    if (liveSearch) {
        // Without a synchronization section the button stands in the bottom row, 10 pixels left of
        // the delete button.
        mButtonReplicatorEnable->move(mBitBtnReplicatorDelete->x() - 10 - mButtonReplicatorEnable->width(),
                                      cBottomRowTop);
    } else {
        QLabel* records = mLabelReplicatorSynchronizationRecordsFound;
        QLabel* next = mLabelReplicatorNextSynchronization;
        mSynchronizationInfoSection.MoveTo(actionBottom + 25);
        records->move(cSectionLeft, actionBottom + 47);
        mButtonReplicatorSynchronizeNow->move(mButtonReplicatorSynchronizeNow->x(), actionBottom + 51);
        // Otherwise it stands right-aligned below the synchronize button, whose new y must already
        // be set.
        mButtonReplicatorEnable->move(cConfigureRight - mButtonReplicatorEnable->width(),
                                      Bottom(mButtonReplicatorSynchronizeNow) + 4);
        // Has to come before the measuring below, since it sets the texts whose wrapped heights
        // decide where the next lines go.
        ShowSynchronizationState(record);
        // The lines wrap short of the buttons beside them, each below the one before.
        const int lineWidth =
            std::min(mButtonReplicatorSynchronizeNow->x(), mButtonReplicatorEnable->x()) - 10 - cSectionLeft;
        // The width stops 10 pixels short of whichever button reaches further left, so wrapped
        // text can't run under either.
        FitTextWidth(records, lineWidth);
        FitTextWidth(next, lineWidth);
        // The fixed offset applies while the text above fits on one line. With actionBottom at 285
        // that is 353; if the records text wraps and ends at 364, this line goes to 370.
        next->move(cSectionLeft, std::max(actionBottom + 68, Bottom(records) + 6));
        // The height is provisional and is replaced at the end of the method.
        mLabelReplicatorFailReason->setGeometry(cSectionLeft, std::max(actionBottom + 89, Bottom(next) + 6), lineWidth,
                                                mLabelReplicatorFailReason->height());
        // Comes after the state, so a kept message replaces the failure text that the state may
        // have put into the same label.
        ShowSynchronizationMessage();
    }

    // Fills the space down to 10 pixels above the delete button. When many script lines push the
    // label below that point the difference is negative, and the height becomes 0.
    mLabelReplicatorFailReason->resize(
        mLabelReplicatorFailReason->width(),
        std::max(0, mBitBtnReplicatorDelete->y() - mLabelReplicatorFailReason->y() - 10));
}

// Appends one template line at the end of the document by eating aText from the left. "Tel
// $(Phone)" puts "Tel " in black, one character at a time, and then "Phone" in blue without the
// sign and brackets.
void TQuorvaneConfiguration2014ConfigurationForm::AddTemplateLine(const QString& aText, bool aBold) {
    QTextCursor cursor(mRichEditReplicatorClientNotification->document());
    cursor.movePosition(QTextCursor::End);
    // Size and weight hold for the whole line; put changes just the colour between the pieces.
    QTextCharFormat format;
    format.setFontPointSize(8);
    format.setFontWeight(aBold ? QFont::Bold : QFont::Normal);
    const auto put = [&cursor, &format](const QString& aPart, const QColor& aColor) {
        format.setForeground(aColor);
        cursor.insertText(aPart, format);
    };
    // "$(name)" names a recognition field (blue, as it is); "#(name)" a call field (green, translated).
    QString text = aText;
    while (!text.isEmpty()) {
        const QChar first = text.front();
        const qsizetype close = text.indexOf(u')');
        // A field needs its sign, an opening bracket straight after it and a closing one later on.
        // Without a closing bracket close is -1, and the sign is written as ordinary text.
        if ((first == u'$' || first == u'#') && text.indexOf(u'(') == 1 && close > 1) {
            // Looks for a second field start with the same sign before the closing bracket. In
            // "$(a$(b)" there is one, so "$(a" is written in black and "b" becomes the blue field.
            const qsizetype nested = text.mid(1).indexOf(QString(first) + u'(');
            if (nested < 0 || nested >= close) {
                const QString name = text.mid(2, close - 2);
                if (first == u'$')
                    put(name, Qt::blue);
                else
                    put(Translate(name), QColor(0, 0x80, 0));
                // Both ways through the loop remove at least one character, which guarantees that
                // it ends. An empty "$()" disappears without output.
                text.remove(0, close + 1);
                continue;
            }
        }
        // Characters outside the basic plane, such as emoji, take two code units; inserting the
        // halves separately would split the character.
        const qsizetype width = text.size() > 1 && first.isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
        put(text.left(width), Qt::black);
        text.remove(0, width);
    }
}

int TQuorvaneConfiguration2014ConfigurationForm::FillActionLines(
    const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts, int aTop) {
    // Direct children only: deleting one also deletes its own children, which would be freed twice
    // if the list held them too.
    qDeleteAll(mPanelReplicatorActionLines->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // No scripts give a height of 0, and the method then returns aTop itself.
    mPanelReplicatorActionLines->setGeometry(cSectionLeft, aTop, cSectionWidth, 18 * static_cast<int>(aScripts.size()));
    for (size_t i = 0; i < aScripts.size(); ++i) {
        const int top = 18 * static_cast<int>(i) + 1;
        // Qt leaves a child that is added to an already visible parent hidden, hence the explicit
        // show for the picture and the name.
        MakeImage(mPanelReplicatorActionLines, QStringLiteral("ACTION_15X16"),
                  ResourceImage(QStringLiteral("ACTION_15X16")), QRect(0, top, 16, 15))
            ->show();
        QLabel* name =
            MakeLabel(mPanelReplicatorActionLines, QStringLiteral("Label_ReplicatorActionLine"), QPoint(), 12);
        name->setGeometry(20, top, cSectionWidth - 20, 16);
        name->setText(aScripts[i].Name);
        // A disabled script is told apart by the greyed look of a disabled label.
        name->setEnabled(aScripts[i].Enabled);
        name->show();
    }
    // QRect::bottom is top + height - 1, so one is added to get the first row below the holder.
    return mPanelReplicatorActionLines->geometry().bottom() + 1;
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowSynchronizationState(
    const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    QLabel* records = mLabelReplicatorSynchronizationRecordsFound;
    // The checks run from the strongest reason to the weakest: a disabled recognition, then a
    // service that isn't running, then the current task, then the schedule. The first two return
    // early and leave the synchronize button off.
    if (!aRecord.Enabled) {
        SetTextColor(records, Red());
        SetTextAutoSize(records, Translate(QStringLiteral("This recognition is disabled")));
        SetTextAutoSize(mLabelReplicatorNextSynchronization, QString());
        mButtonReplicatorSynchronizeNow->setEnabled(false);
        return;
    }
    // Undoes the red of a disabled recognition that was shown before in the same label.
    SetTextColor(records, Qt::black);
    // A count of 0 with a valid time stamp is a real result and reads "Current set: 0 phone number
    // records (just now)"; a negative count or a missing stamp means that there is none yet.
    if (aRecord.RecordCount < 0 || aRecord.SynchronizedTimeStamp <= 0)
        SetTextAutoSize(records, Translate(QStringLiteral("Not synchronized yet")));
    else
        SetTextAutoSize(records, Translate(QStringLiteral("Current set")) + QStringLiteral(": ") +
                                     QString::number(aRecord.RecordCount) + u' ' +
                                     Translate(QStringLiteral("phone number records")) + QStringLiteral(" (") +
                                     FormatSynchronizedAge(aRecord.SynchronizedTimeStamp) + u')');

    const auto showNext = [this](const QString& aText, bool aSynchronizeEnabled) {
        SetTextAutoSize(mLabelReplicatorNextSynchronization, aText);
        mButtonReplicatorSynchronizeNow->setEnabled(aSynchronizeEnabled);
    };
    // The service is asked about just where it does the work: on the creating computer, for a
    // recognition not synchronized through the cloud.
    if (!aRecord.CloudSync && aRecord.CreatorComputerName == ThisComputerName() &&
        Ask(this, mGetZARNStateEvent, quint32(0)) != cServiceRunning) {
        showNext(Translate(QStringLiteral("Synchronization service is not active")), false);
        return;
    }

    TZARNIntegrationProgressInfoRecord progress;
    // The record is passed into the call that follows, so it needs defined values beforehand.
    InitIntegrationProgressInfoRecord(progress);
    progress = Ask(this, mGetIntegrationStateEvent, progress, mSelectedReplicatorId);
    // Pairs the step name found in the progress record with the text that FormatProgress
    // translates. The views point at string literals, so they stay valid in a static table.
    static const std::array<std::pair<QStringView, QStringView>, 7> cActiveSteps = {{
        {u"RetrievingData", u"Retrieving data"},
        {u"DetermineChanges", u"Determining changes"},
        {u"UploadingData", u"Uploading data"},
        {u"DeletingOldRecords", u"Deleting old records"},
        {u"AddingNewRecords", u"Adding new records"},
        {u"Cancelling", u"Cancelling"},
        {u"UpdatingDatabase", u"Updating database"},
    }};
    // Task states that show a fixed text: the text and whether "Synchronize now" may run.
    static const std::array<std::tuple<QStringView, QStringView, bool>, 4> cFixedStates = {{
        {u"Pending", u"Pending", false},
        {u"Cancelled", u"Cancelled", true},
        {u"Initializing", u"Initializing", false},
        {u"Completed", u"Updating status", true},
    }};
    const QString& task = progress.TaskStatus;
    // No task is under way, so the schedule is shown instead.
    if (task.isEmpty()) {
        ShowNextSynchronization(aRecord);
    } else if (task == u"Active") {
        const auto step = std::find_if(cActiveSteps.begin(), cActiveSteps.end(), [&progress](const auto& aStep) {
            return aStep.first == progress.ProgressInfoStatus;
        });
        // A step that isn't in the table falls back to the schedule; a known one shows its
        // progress and keeps the button off.
        if (step != cActiveSteps.end())
            showNext(FormatProgress(step->second.toString(), progress), false);
        else
            ShowNextSynchronization(aRecord);
    } else if (task == u"Failed") {
        // Called first because it sets the button from the schedule; after a failure the button is
        // switched on below regardless, so that the user can try again.
        ShowNextSynchronization(aRecord);
        mLabelReplicatorFailReason->setText(progress.FailReason.isEmpty() ? Translate(QStringLiteral("Failed"))
                                                                          : Translate(progress.FailReason));
        mLabelReplicatorFailReason->show();
        mButtonReplicatorSynchronizeNow->setEnabled(true);
    } else {
        // The states in the table differ, so at most one entry applies.
        for (const auto& [state, text, synchronizeEnabled] : cFixedStates)
            if (task == state)
                showNext(Translate(text.toString()), synchronizeEnabled);
    }
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowNextSynchronization(
    const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    const double nextUpdate = aRecord.NextUpdate;
    // Positive when the planned time has passed. With a time difference of 0 and a plan for
    // 10:00:00, 10:02:00 gives 120000, 10:00:30 gives 30000 and 9:50:00 gives -600000. The value
    // means nothing when nextUpdate is 0, so the branches test that first.
    const qint64 late = MSecsBetween(LocalNow(), Ask(this, mGetSelvorTimeDifferenceEvent, 0.0) + nextUpdate);
    QString text;
    bool synchronizeEnabled = false;
    if (nextUpdate != 0 && late > cMSecsPerMinute) {
        // More than a minute late: the run is waiting for its turn, and the computer is named when
        // it is another one.
        text = aRecord.CreatorComputerName != ThisComputerName()
                   ? Translate(QStringLiteral("Next synchronization is queued on")) + u' ' + aRecord.CreatorComputerName
                   : Translate(QStringLiteral("Next synchronization is queued"));
    } else if (nextUpdate != 0 && late >= 0) {
        // Up to and including one minute late, the run counts as just about to start.
        text = Translate(QStringLiteral("Scheduling next synchronization"));
    } else if (nextUpdate != 0) {
        // Still ahead: the remaining time is shown, and the user may start a run early.
        text = Translate(QStringLiteral("Automatic synchronization in")) + u' ' + FormatTimeUntil(nextUpdate);
        synchronizeEnabled = true;
    } else if (!aRecord.AutoUpdateFlags.isEmpty()) {
        // Automatic updates are set but no time is known yet, so the button stays off until there
        // is one.
        text = Translate(QStringLiteral("Scheduling next synchronization"));
    } else {
        text = Translate(QStringLiteral("Automatic synchronization disabled"));
        synchronizeEnabled = true;
    }
    SetTextAutoSize(mLabelReplicatorNextSynchronization, text);
    mButtonReplicatorSynchronizeNow->setEnabled(synchronizeEnabled);
}

// Leaves out whichever value is negative and so not known: 45.5 and 1200 give "Uploading data:
// 45.5% (1200)", 1200 alone gives "Uploading data: 1200", and with neither just the text remains.
QString
TQuorvaneConfiguration2014ConfigurationForm::FormatProgress(const QString& aText,
                                                            const TZARNIntegrationProgressInfoRecord& aProgress) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Format 'g' drops trailing zeros, so 50 is shown as "50"; the decimal sign follows the user's
    // locale.
    const QString percentage = locale.toString(aProgress.ProgressInfoPercentage, 'g', 15);
    const QString progress = QString::number(aProgress.ProgressInfoProgress);
    const bool hasPercentage = aProgress.ProgressInfoPercentage > -1;
    const bool hasProgress = aProgress.ProgressInfoProgress >= 0;
    QString text = Translate(aText);
    if (hasPercentage && hasProgress)
        text += QStringLiteral(": ") + percentage + QStringLiteral("% (") + progress + u')';
    else if (hasPercentage)
        text += QStringLiteral(": ") + percentage + u'%';
    else if (hasProgress)
        text += QStringLiteral(": ") + progress;
    return text;
}

QString TQuorvaneConfiguration2014ConfigurationForm::FormatTimeUntil(double aNextUpdate) {
    // The mirror image of the lateness in ShowNextSynchronization, with the same time difference
    // added to the planned time.
    const qint64 ahead = MSecsBetween(Ask(this, mGetSelvorTimeDifferenceEvent, 0.0) + aNextUpdate, LocalNow());
    // The clock is read again after the caller's check, so the rest may just have gone below zero;
    // it is then taken as 0. Seconds are cut off: 150 seconds give 2 minutes.
    const qint64 minutes = std::max<qint64>(ahead, 0) / cMSecsPerMinute;
    // 0 and 1 both read "1 minute", so the text never promises 0 minutes; this also keeps the
    // singular out of Duration.
    if (minutes < 2)
        return WithCount(1, Translate(QStringLiteral("minute")));
    return Duration(minutes, Translate(QStringLiteral("minutes")), Translate(QStringLiteral("hours")),
                    Translate(QStringLiteral("days")));
}

QString TQuorvaneConfiguration2014ConfigurationForm::FormatSynchronizedAge(double aSynchronizedTimeStamp) {
    // This stamp is compared with UTC, unlike the next update, which is compared with local time;
    // mixing the two would shift the age by the time zone.
    const qint64 age = MSecsBetween(UtcNow(), aSynchronizedTimeStamp);
    // A stamp slightly in the future, from a clock that runs ahead, counts as age 0 and reads
    // "just now". 90 seconds give 1 and read "1 minute ago".
    const qint64 minutes = std::max<qint64>(age, 0) / cMSecsPerMinute;
    if (minutes == 0)
        return Translate(QStringLiteral("just now"));
    if (minutes == 1)
        return WithCount(1, Translate(QStringLiteral("minute ago")));
    return Duration(minutes, Translate(QStringLiteral("minutes ago")), Translate(QStringLiteral("hours ago")),
                    Translate(QStringLiteral("days ago")));
}

void TQuorvaneConfiguration2014ConfigurationForm::DeleteReplicatorClick() {
    // The question is about the recognition shown now, whatever the list does meanwhile.
    const QString replicatorId = mSelectedReplicatorId;
    if (replicatorId.isEmpty() || replicatorId == cDefaultScripts)
        return;
    const TDialogMessage question{
        eDialogWarning, windowTitle(),
        Translate(QStringLiteral("Are you sure you want to delete this recognition? This action cannot be reversed.")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (TDialogService::ShowMessage(this, question) == QMessageBox::Yes)
        Fire(this, mReplicatorDeleteEvent, replicatorId);
}

// ---- Script panel ------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::ShowScriptDetails() {
    // Emptied before the index check, so a script that no longer exists leaves an empty memo and
    // not the text of the previous one.
    mMemoCallFieldScriptSettings->clear();
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(mSelectedReplicatorId);
    if (mSelectedScriptIndex < 0 || static_cast<size_t>(mSelectedScriptIndex) >= record.Scripts.size())
        return;
    // Refers into the local record, which therefore has to live until the end of the method.
    const TQuorvane2014CommunicationReplicatorScriptRecord& script = record.Scripts[mSelectedScriptIndex];
    // The lines are name, sub-header if there is one, blank, action, blank, keystroke count with a
    // blank after it, and the note for a disabled script. The optional ones are left out
    // altogether.
    QStringList lines{script.Name};
    if (!script.SubHeader.trimmed().isEmpty())
        lines << script.SubHeader;
    lines << QString();

    const QString perform = Translate(QStringLiteral("Perform an action in application"));
    const QString withCaption = Translate(QStringLiteral("with caption"));
    switch (script.ScriptType) {
    case eQuorvane2014CommunicationReplicatorScriptTypeFindApplication:
        // Path and caption are each optional here; with neither, no action line is added.
        if (!script.ApplicationExePath.isEmpty() && !script.ApplicationCaption.isEmpty())
            lines << perform + u' ' + script.ApplicationExePath + u' ' + withCaption + u' ' + script.ApplicationCaption;
        else if (!script.ApplicationExePath.isEmpty())
            lines << perform + u' ' + script.ApplicationExePath;
        else if (!script.ApplicationCaption.isEmpty())
            lines << perform + u' ' + withCaption + u' ' + script.ApplicationCaption;
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication:
        lines << Translate(QStringLiteral("Open application")) + u' ' + script.ApplicationExePath;
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage:
        lines << Translate(QStringLiteral("Open webpage")) + u' ' + script.WebPage;
        break;
    // These types have no action to describe; the blank lines around the action are still added.
    case eQuorvane2014CommunicationReplicatorScriptTypeServerCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeNone:
        break;
    }
    lines << QString();
    // Shows how many keystrokes there are, not which: three give "[+ 3 keystrokes]".
    if (!script.KeyStrokes.empty())
        lines << QStringLiteral("[+ ") + QString::number(script.KeyStrokes.size()) + u' ' +
                     Translate(QStringLiteral("keystrokes")) + u']'
              << QString();
    SetTextColor(mMemoCallFieldScriptSettings, script.Enabled ? QColor(Qt::black) : Grey());
    SetTagOf(mButtonScriptEnable, script.Enabled ? 1 : 0);
    SetButtonText(mButtonScriptEnable, Translate(script.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")),
                  cScriptEnableWidth);
    // Placed again after the text is set, because "Enable" and "Disable" and their translations
    // may need different widths.
    mButtonScriptEnable->move(mBitBtnCallFieldScriptDelete->x() - 10 - mButtonScriptEnable->width(), cBottomRowTop);
    if (!script.Enabled)
        lines << Translate(QStringLiteral("This script is currently disabled"));
    mMemoCallFieldScriptSettings->setPlainText(lines.join(u'\n'));
}

void TQuorvaneConfiguration2014ConfigurationForm::DeleteScriptClick() {
    // Id and index are copied because the selection can change while the question below is open.
    const QString replicatorId = mSelectedReplicatorId;
    const int scriptIndex = mSelectedScriptIndex;
    if (replicatorId.isEmpty() || scriptIndex < 0)
        return;
    const TQuorvane2014CommunicationEventReplicatorInfoRecord asked = ReplicatorInfoRecord(replicatorId);
    if (static_cast<size_t>(scriptIndex) >= asked.Scripts.size())
        return;
    // A copy of the script as the user sees it, used after the question to recognise it again by
    // its contents.
    const TQuorvane2014CommunicationReplicatorScriptRecord script = asked.Scripts[scriptIndex];
    const TDialogMessage question{
        eDialogWarning, windowTitle(),
        Translate(QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed.")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (TDialogService::ShowMessage(this, question) != QMessageBox::Yes)
        return;

    // The list may have been polled while the question was open: the script the user saw goes, wherever it
    // moved to, and nothing goes when it is no longer there.
    TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(replicatorId);
    // A record with another id means that the recognition can't be found any more, so nothing is
    // written back.
    if (record.ReplicatorId != replicatorId)
        return;
    auto& scripts = record.Scripts;
    auto found = scripts.end();
    // The old position is tried first because equal scripts can occur twice: with A, B, A and
    // index 2 the last A goes, where a plain search would take the first. If a script before it
    // was removed meanwhile, the search finds it at its new place.
    if (static_cast<size_t>(scriptIndex) < scripts.size() && SameScriptRecord(scripts[scriptIndex], script))
        found = scripts.begin() + scriptIndex;
    else
        found = std::find_if(scripts.begin(), scripts.end(),
                             [&script](const auto& aScript) { return SameScriptRecord(aScript, script); });
    if (found == scripts.end())
        return;
    // Changes the local copy; the list itself changes through the event, which carries the whole
    // record without this script.
    scripts.erase(found);
    Fire(this, mSetReplicatorInfoRecordEvent, record);
}
