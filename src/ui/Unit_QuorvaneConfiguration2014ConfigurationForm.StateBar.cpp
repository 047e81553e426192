/*
 * Fills the general information panel and the state bar with facts it asks of the owner through
 * event callbacks, so little is stored here beyond the widgets and two tick readings. The Create
 * methods must run before the others, which use the controls without checking them.
 * RefreshVersionInfo picks the version texts and then has LayOutGeneralInformation place
 * everything by the sizes those texts took. In the state bar, the service events and SecondTick
 * lead to RefreshZARNState, which picks a state and passes it to ShowZARNState. The tag set there
 * on the button later tells ZARNStartClick which command to run. A lost server connection takes
 * over the same bar until SelvorStateChanged hears that it is back.
 */
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"

#include "Unit_BrandingConfig.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.Private.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemHelpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

// The general information panel and the state bar along the bottom of the window.

using namespace ConfigurationFormPrivate;

namespace {

// The local service counts as silent after this long without a message; a new sign-in is given this long.
constexpr quint32 cNoMessageLimit = 45000;
constexpr quint32 cGracePeriod = 5000;

// Whether aVersion is a pre-release of aCurrent: both have three whole-number parts, the same second part, and
// aVersion is ahead in the first part, or level there and ahead in the third.
bool IsNewerVersion(const QString& aVersion, const QString& aCurrent) {
    // Dots and commas both separate, so "3.4.10" and "3,4,10" read alike. An empty text yields one
    // part and a doubled separator an empty one; both make the parse fail, and with it the whole
    // comparison.
    const auto parts = [](const QString& aText, std::array<int, 3>& aParts) {
        const QStringList texts = QString(aText).replace(u'.', u',').split(u',');
        if (texts.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            aParts[i] = texts[i].toInt(&ok);
            if (!ok)
                return false;
        }
        return true;
    };
    std::array<int, 3> version{};
    std::array<int, 3> current{};
    // A differing second part ends the comparison whatever the others say: 3.5.0 against 3.4.9
    // gives false, while 3.4.10 against 3.4.9 passes and is decided by 10 > 9 below.
    if (!parts(aVersion, version) || !parts(aCurrent, current) || version[1] != current[1])
        return false;
    if (version[0] != current[0])
        return version[0] > current[0];
    return version[2] > current[2];
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::CreateGeneralInformationPanel() {
    // Positions given here are the starting layout for short texts; LayOutGeneralInformation moves
    // the controls once the texts are known. The lambdas read the event members when they run, so
    // the owner may assign those after this call.
    mPanelGeneralInformation = new QWidget(this);
    mPanelGeneralInformation->setObjectName(QStringLiteral("Panel_GeneralInformation"));
    mPanelGeneralInformation->setGeometry(cMenuWidth, cPanelTop, cPanelWidth, cPanelHeight);
    QWidget* panel = mPanelGeneralInformation;

    MakeBrandImages(panel, QStringLiteral("Image_Application"), BrandMarkIndexes(BrandProduct).second,
                    QRect(cSectionLeft, 12, 32, 32));
    mLabelGeneralInformationApplication =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationApplication"), QPoint(cInfoLeft, 10), 13);
    mLabelGeneralInformationApplicationUpToDate =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationApplicationUpToDate"), QPoint(cInfoLeft, 30), 12);
    // Starts on the same spot as the up-to-date text and stays hidden until RefreshVersionInfo
    // finds an update that can be installed.
    mActionUpdate = CreatePanelLink(panel, QStringLiteral("ActionUpdate"), QPoint(cInfoLeft, 30),
                                    [this] { Fire(this, mUpdateApplicationEvent); });
    mActionUpdate->hide();

    mImageGeneralInformationCompany = MakeImage(panel, QStringLiteral("Image_GeneralInformationCompany"),
                                                DrawIcon(eIconCompany), QRect(cSectionLeft + 8, 74, 16, 16));
    mLabelGeneralInformationCompany =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationCompany"), QPoint(cInfoLeft, 66), 12);
    mLabelGeneralInformationCompanyName =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationCompanyName"), QPoint(cInfoLeft, 84), 15);

    mImageGeneralInformationLanguage = MakeImage(panel, QStringLiteral("Image_GeneralInformationLanguage"),
                                                 DrawIcon(eIconLanguage), QRect(cSectionLeft + 8, 128, 16, 16));
    mComboBoxGeneralInformationLanguage = new QComboBox(panel);
    mComboBoxGeneralInformationLanguage->setObjectName(QStringLiteral("ComboBox_GeneralInformationLanguage"));
    mComboBoxGeneralInformationLanguage->setGeometry(cInfoLeft, 124, 160, 24);
    // The order of these entries is tied to the index mapping in the handler below: 0 is German, 2
    // is Dutch, and anything else falls to English. Filling the empty box selects entry 0 and
    // emits currentIndexChanged, so the handler is connected afterwards; otherwise merely building
    // the panel would report German to the owner.
    mComboBoxGeneralInformationLanguage->addItems(
        {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Nederlands")});
    // The signal also comes when code changes the index, not just when the user does.
    connect(mComboBoxGeneralInformationLanguage, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
        const quint16 languageId =
            aIndex == 0 ? cLanguageIdGerman : (aIndex == 2 ? cLanguageIdDutch : cLanguageIdEnglish);
        Fire(this, mSetCurrentLanguageIdEvent, languageId);
    });
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateStateBar() {
    mPanelZARNState = new QFrame(this);
    mPanelZARNState->setObjectName(QStringLiteral("Panel_ZARNState"));
    mPanelZARNState->setGeometry(0, cClientHeight - cStateBarHeight, cClientWidth, cStateBarHeight);
    mPanelZARNState->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Both buttons get this one rectangle, with its left edge at 894 - 70 - 4 = 820, so they must
    // not be visible together. SelvorStateChanged and ShowZARNState keep to that.
    const QRect button(cClientWidth - cStateButtonWidth - 4, 2, cStateButtonWidth, 23);

    mLabelSelvorState = MakeLabel(mPanelZARNState, QStringLiteral("Label_SelvorState"), QPoint(), 12);
    // Runs from 10 to 810, which leaves a 10 px gap before the button.
    mLabelSelvorState->setGeometry(cStateLabelMargin, 2, button.left() - 2 * cStateLabelMargin, 23);
    mLabelSelvorState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetTextColor(mLabelSelvorState, Red());
    mLabelSelvorState->hide();
    mButtonSelvorReset = MakeButton(mPanelZARNState, QStringLiteral("Button_SelvorReset"), button);
    connect(mButtonSelvorReset, &QPushButton::clicked, this, [this] { Fire(this, mSelvorResetEvent); });
    mButtonSelvorReset->hide();

    mLabelZARNState = MakeLabel(mPanelZARNState, QStringLiteral("Label_ZARNState"), QPoint(), 12);
    mLabelZARNState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mButtonZARNStart = MakeButton(mPanelZARNState, QStringLiteral("Button_ZARNStart"), button);
    mButtonZARNStart->setIcon(QIcon(DrawIcon(eIconShield)));
    SetTagOf(mButtonZARNStart, 0);
    connect(mButtonZARNStart, &QPushButton::clicked, this, [this] { ZARNStartClick(); });
    // Gives the label its geometry and leaves the bar blank until the first refresh. It has to
    // come last because it touches both buttons and the label.
    ShowZARNState(QString(), false, true, QString(), 0);
}

// ---- General information -----------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::RefreshVersionInfo() {
    QLabel* upToDate = mLabelGeneralInformationApplicationUpToDate;
    // Hidden up front so that the one branch offering an update is the one that shows it; a link
    // left over from an earlier call would otherwise remain.
    mActionUpdate->hide();
    const QString installed = Ask(this, mGetInstalledProgramVersionEvent, QString());
    // Also the outcome when the owner has set no handler, since Ask then returns the empty
    // default.
    if (installed.isEmpty()) {
        SetTextAutoSize(mLabelGeneralInformationApplication,
                        Translate(QStringLiteral("$BrandApplication is not installed on this computer")));
        SetTextAutoSize(upToDate, Translate(QStringLiteral("You cannot update when running from a shared location")));
        LayOutGeneralInformation();
        return;
    }
    SetTextAutoSize(mLabelGeneralInformationApplication,
                    Translate(QStringLiteral("$BrandApplication version")) + u' ' + installed);
    const QString current = Ask(this, mGetSigninResultCurrentVersionEvent, QString());
    const QStringList betaVersions = CommaTextToStrings(Ask(this, mGetSigninResultBetaVersionsEvent, QString()));
    // The order of the tests matters: an installed version equal to the current one counts as
    // up-to-date even if it is listed as beta too. With no current version known, this test and
    // IsNewerVersion both fail, leaving the beta list and the update link to decide.
    if (installed == current) {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("This application is up-to-date")));
    } else if (betaVersions.contains(installed, Qt::CaseInsensitive) || IsNewerVersion(installed, current)) {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("This is a beta version")));
    } else if (!Ask(this, mGetSigninResultCurrentVersionUpdateLinkEvent, QString()).isEmpty() &&
               QFileInfo::exists(mSystem.ProgramFolder + QStringLiteral("/Updater.exe"))) {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("A newer version is available")));
        // The caption is set before the layout below, which needs the link's width to place it.
        SetLinkCaption(mActionUpdate, Translate(QStringLiteral("Update now")));
        mActionUpdate->show();
    } else {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("Unable to update this application")));
    }
    LayOutGeneralInformation();
}

// Works from top to bottom, each position derived from the bottom of what stands above, with the
// designed position as the minimum. It must run after the texts are set and the link is shown or
// hidden.
void TQuorvaneConfiguration2014ConfigurationForm::LayOutGeneralInformation() {
    // Texts too long for the panel wrap, and what follows moves down by as much.
    const int room = cPanelWidth - cSectionLeft - cInfoLeft;
    QLabel* version = mLabelGeneralInformationApplication;
    QLabel* upToDate = mLabelGeneralInformationApplicationUpToDate;
    FitTextWidth(version, room);
    FitTextWidth(upToDate, room);
    version->move(cInfoLeft, 10);
    upToDate->move(cInfoLeft, std::max(30, Bottom(version) + 4));
    int bottom = Bottom(upToDate);
    // isHidden tells whether the link itself was hidden, so the test also holds while the window
    // is not yet on screen, when isVisible would be false.
    if (!mActionUpdate->isHidden()) {
        // "Update now" stands 6 px right of the update line, or under it when the line leaves no room.
        const int right = upToDate->x() + upToDate->width() + 6;
        // The right limit is 62 + 578 = 640. A text 180 wide puts the link at 62 + 180 + 6 = 248,
        // and a link 70 wide ends at 318 and stays on the line.
        if (right + mActionUpdate->width() <= cInfoLeft + room) {
            mActionUpdate->move(right, upToDate->y());
        } else {
            mActionUpdate->move(cInfoLeft, bottom + 2);
            bottom = Bottom(mActionUpdate);
        }
    }
    // A line at 30 that is 15 high ends at 45, and 45 + 21 gives the designed 66. Wrapped to a
    // height of 30 it ends at 60, and the company block starts at 81.
    const int companyTop = std::max(66, bottom + 21);
    mImageGeneralInformationCompany->move(cSectionLeft + 8, companyTop + 8);
    FitTextWidth(mLabelGeneralInformationCompany, room);
    mLabelGeneralInformationCompany->move(cInfoLeft, companyTop);
    mLabelGeneralInformationCompanyName->move(cInfoLeft, Bottom(mLabelGeneralInformationCompany) + 3);
    const int languageTop = std::max(124, Bottom(mLabelGeneralInformationCompanyName) + 22);
    mImageGeneralInformationLanguage->move(cSectionLeft + 8, languageTop + 4);
    mComboBoxGeneralInformationLanguage->move(cInfoLeft, languageTop);
}

// ---- State bar ---------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::SelvorStateChanged() {
    QString text;
    switch (Ask(this, mGetSelvorStateEvent, eSelvorStateOK)) {
    case eSelvorStateOK:
        // The reset button must be hidden before RefreshZARNState runs, because ShowZARNState
        // shows its own button only while this one is hidden. The refresh then corrects the button
        // shown here if the state needs none.
        mLabelSelvorState->hide();
        mButtonSelvorReset->hide();
        mLabelZARNState->show();
        mButtonZARNStart->show();
        RefreshZARNState();
        return;
    case eSelvorStateNotOk:
        text = QStringLiteral("Configuration Tool lost connection to the server");
        break;
    case eSelvorStateNeverOk:
        text = QStringLiteral("Configuration Tool could not connect to the server");
        break;
    }
    // On a connection fault the service's label and button give way. Refreshes go on meanwhile and
    // keep the hidden label up to date.
    mLabelSelvorState->setText(Translate(text));
    mLabelSelvorState->show();
    mButtonSelvorReset->show();
    mLabelZARNState->hide();
    mButtonZARNStart->hide();
}

void TQuorvaneConfiguration2014ConfigurationForm::ZARNStateChanged() {
    RefreshZARNState();
}

// Only notes the time; the bar follows at the next refresh.
void TQuorvaneConfiguration2014ConfigurationForm::ZARNMessageReceived() {
    mZARNLastMessageTick = mSystem.TickCount();
}

// Matters while the service runs without a signed-in user: until the period is over,
// RefreshZARNState reports a check instead of a missing sign-in.
void TQuorvaneConfiguration2014ConfigurationForm::ZARNStartGracePeriod() {
    mZARNGraceTick = mSystem.TickCount();
}

// Silence raises no event of its own, so running out of either time limit is noticed by asking
// again here.
void TQuorvaneConfiguration2014ConfigurationForm::SecondTick() {
    RefreshZARNState();
}

void TQuorvaneConfiguration2014ConfigurationForm::RefreshZARNState() {
    const quint32 now = mSystem.TickCount();
    // Elapsed time as an unsigned difference stays right when the tick count wraps between the two readings.
    const auto within = [now](const std::optional<quint32>& aTick, quint32 aLimit) {
        // A tick never recorded counts as outside the limit, and so does exactly the limit. Across
        // a wrap, a reading of 4294967000 and a present count of 704 give 1000, which is within
        // both limits.
        return aTick.has_value() && static_cast<quint32>(now - *aTick) < aLimit;
    };
    // Without a handler the default 0 is taken, which reads as not installed.
    switch (Ask(this, mGetZARNStateEvent, quint32(0))) {
    case 0:
        ShowZARNState(QStringLiteral("The Zarn Synchronization Service is not installed"), true, true, QString(), 0);
        break;
    case 2:
    case 5:
        ShowZARNState(QStringLiteral("The Zarn Synchronization Service is starting"), false, true, QString(), 0);
        break;
    case cServiceRunning:
        // Being signed in is tested first, so the grace period has no say once a user is known. A
        // signed-in service that has not yet sent a message shows as not responding.
        if (!Ask(this, mGetZARNSignedInAsEvent, QString()).isEmpty()) {
            if (within(mZARNLastMessageTick, cNoMessageLimit))
                ShowZARNState(QStringLiteral("The Zarn Synchronization Service is running ok"), false, false, QString(),
                              0);
            else
                ShowZARNState(QStringLiteral("The Zarn Synchronization Service is not responding"), true, true,
                              QStringLiteral("Restart"), 1);
        } else if (within(mZARNGraceTick, cGracePeriod)) {
            ShowZARNState(QStringLiteral("The Zarn Synchronization Service is being checked"), false, false, QString(),
                          0);
        } else {
            ShowZARNState(QStringLiteral("The Zarn Synchronization Service is not signed in"), true, true, QString(),
                          0);
        }
        break;
    default:
        // Any other state offers a start; tag 0 makes the click send "start", where the silent
        // service above uses 1 for "restart".
        ShowZARNState(QStringLiteral("The Zarn Synchronization Service is not running"), true, true,
                      QStringLiteral("Start"), 0);
        break;
    }
}

// Sets text, colour and button together, so nothing of the previous state lingers. It leaves the
// label's visibility alone, which belongs to SelvorStateChanged.
void TQuorvaneConfiguration2014ConfigurationForm::ShowZARNState(const QString& aText, bool aRed, bool aEnabled,
                                                                const QString& aButtonCaption, int aButtonTag) {
    mLabelZARNState->setText(aText.isEmpty() ? QString() : Translate(aText));
    SetTextColor(mLabelZARNState, aRed ? Red() : QColor(Qt::black));
    mLabelZARNState->setEnabled(aEnabled);
    int right = mPanelZARNState->width() - cStateLabelMargin;
    if (aButtonCaption.isEmpty()) {
        mButtonZARNStart->hide();
    } else {
        SetButtonText(mButtonZARNStart, Translate(aButtonCaption), cStateButtonWidth);
        SetTagOf(mButtonZARNStart, aButtonTag);
        // During a connection fault the reset button occupies this place, and a refresh must not
        // put the start button over it.
        mButtonZARNStart->setVisible(mButtonSelvorReset->isHidden());
        // Read after the caption is set, since a long caption widens the button. With the button
        // at 820 the label ends at 810; without a button it ends at 894 - 10 = 884.
        right = mButtonZARNStart->x() - cStateLabelMargin;
    }
    mLabelZARNState->setGeometry(cStateLabelMargin, 2, right - cStateLabelMargin, 23);
}

// The tag decides, not the caption, which is translated. The bar is not touched here; a later
// refresh shows what became of the command.
void TQuorvaneConfiguration2014ConfigurationForm::ZARNStartClick() {
    const QString action = TagOf(mButtonZARNStart) == 1 ? QStringLiteral("restart") : QStringLiteral("start");
    mSystem.RunElevated(StandInSettings().Systemctl, {action, QStringLiteral("ZarnService")});
}
