#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"

#include "Unit_BrandingConfig.h"
#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_ProgramFolder.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_Shell.h"
#include "Unit_SystemHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace {

constexpr int cClientWidth = 894;
constexpr int cClientHeight = 600;
constexpr int cMenuWidth = 235;
constexpr int cStateBarHeight = 27;
constexpr int cPanelTop = 70;
constexpr int cPanelWidth = 660;
constexpr int cPanelHeight = 504;
constexpr int cEntryHeight = 26;
constexpr int cMenuIconLeft = 16;
constexpr int cMenuLinkLeft = 38;
constexpr int cMenuBottomLinksTop = 543;
constexpr int cMenuLinkSpacing = 22;
constexpr int cUserRight = 829;
constexpr int cConfigureLeft = 600;
constexpr int cConfigureRight = 653;
constexpr int cSectionLeft = 20;
constexpr int cSectionWidth = 633;
constexpr int cCannotModifyRight = 633;
constexpr int cBottomRowTop = 469;
constexpr int cStateButtonWidth = 70;
constexpr int cStateLabelMargin = 10;
// The local service counts as silent after this long without a message; a new sign-in is given this long.
constexpr quint32 cNoMessageLimit = 45000;
constexpr quint32 cGracePeriod = 5000;
constexpr double cMSecsPerDay = 86400000.0;
constexpr qint64 cMSecsPerMinute = 60000;
// Nine blanks leave room for the entry's icon.
const QString cEntryIndent = QStringLiteral("         ");

const QString cDefaultScripts = QStringLiteral("DefaultScripts");

template <class TEvent, class TResult, class... TArguments>
TResult Ask(QObject* aSender, const TEvent& aEvent, TResult aDefault, const TArguments&... aArguments) {
    return aEvent ? aEvent(aSender, aArguments...) : aDefault;
}

template <class TEvent, class... TArguments>
void Fire(QObject* aSender, const TEvent& aEvent, const TArguments&... aArguments) {
    if (aEvent)
        aEvent(aSender, aArguments...);
}

// The look a control keeps in its tag.
int TagOf(const QObject* aControl) {
    return aControl->property("Tag").toInt();
}

void SetTagOf(QObject* aControl, int aTag) {
    aControl->setProperty("Tag", aTag);
}

// Only the normal states: a disabled control keeps the toolkit's grey.
void SetTextColor(QWidget* aWidget, const QColor& aColor) {
    QPalette colours = aWidget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::WindowText, aColor);
        colours.setColor(group, QPalette::Text, aColor);
    }
    aWidget->setPalette(colours);
}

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

// Each byte of the colour at three quarters, truncated.
QColor DarkenColor(const QColor& aColor) {
    return QColor(aColor.red() * 3 / 4, aColor.green() * 3 / 4, aColor.blue() * 3 / 4);
}

QLabel* MakeLabel(QWidget* aParent, const QString& aName, const QPoint& aPosition, int aPixelSize, bool aBold = false) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PixelFont(aBold ? BrandFontBold : BrandFontRegular, aPixelSize, aBold));
    label->move(aPosition);
    return label;
}

// A label that shows its whole text and keeps its right edge at aRight.
void SetTextRightAligned(QLabel* aLabel, const QString& aText, int aRight) {
    aLabel->setText(aText);
    aLabel->adjustSize();
    aLabel->move(aRight - aLabel->width(), aLabel->y());
}

void SetTextAutoSize(QLabel* aLabel, const QString& aText) {
    aLabel->setText(aText);
    aLabel->adjustSize();
}

QPushButton* MakeButton(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aBounds);
    return button;
}

// ---- Images ------------------------------------------------------------------------------------------------

enum TIcon {
    eIconAdd,
    eIconScript,
    eIconManual,
    eIconWebsite,
    eIconClient,
    eIconReplicator,
    eIconReplicatorDisabled,
    eIconAction,
    eIconActionDisabled,
    eIconModify,
    eIconCompany,
    eIconLanguage,
    eIconShield
};

QPainterPath Bolt() {
    QPainterPath bolt;
    bolt.moveTo(9.5, 1);
    bolt.lineTo(3, 9);
    bolt.lineTo(7.5, 9);
    bolt.lineTo(6, 15);
    bolt.lineTo(13, 6.5);
    bolt.lineTo(8.5, 6.5);
    bolt.closeSubpath();
    return bolt;
}

// The small pictures of the window, drawn at 16 x 16.
QPixmap DrawIcon(TIcon aIcon) {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor light = Qt::white;
    const QColor dark(0x50, 0x50, 0x50);
    const QColor disabled(0xA0, 0xA0, 0xA0);
    switch (aIcon) {
    case eIconAdd:
        painter.setPen(QPen(light, 1.5));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
        painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        break;
    case eIconScript:
    case eIconAction:
    case eIconActionDisabled:
        painter.setPen(Qt::NoPen);
        painter.setBrush(aIcon == eIconActionDisabled ? disabled
                                                      : (aIcon == eIconAction ? QColor(0xF0, 0xA0, 0x20) : light));
        painter.drawPath(Bolt());
        break;
    case eIconManual:
        painter.setPen(QPen(light, 1.2));
        painter.drawRect(QRectF(3, 1.5, 10, 13));
        painter.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
        painter.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        break;
    case eIconWebsite:
    case eIconLanguage: {
        const QColor pen = aIcon == eIconWebsite ? light : dark;
        painter.setPen(QPen(pen, 1.2));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.drawEllipse(QRectF(5, 1.5, 6, 13));
        painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    }
    case eIconClient: {
        painter.setPen(QPen(light, 2.5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath handset;
        handset.moveTo(4, 2.5);
        handset.cubicTo(1, 6, 8, 14, 13.5, 12);
        painter.drawPath(handset);
        break;
    }
    case eIconReplicator:
    case eIconReplicatorDisabled:
        painter.setPen(QPen(aIcon == eIconReplicator ? light : disabled, 1.2));
        painter.drawEllipse(QRectF(2.5, 1.5, 11, 4));
        painter.drawLine(QPointF(2.5, 3.5), QPointF(2.5, 12.5));
        painter.drawLine(QPointF(13.5, 3.5), QPointF(13.5, 12.5));
        painter.drawArc(QRectF(2.5, 10.5, 11, 4), 180 * 16, 180 * 16);
        painter.drawArc(QRectF(2.5, 6, 11, 4), 180 * 16, 180 * 16);
        break;
    case eIconModify:
        painter.setPen(QPen(dark, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, 13), QPointF(12.5, 3.5));
        painter.setPen(QPen(dark, 1));
        painter.drawLine(QPointF(2, 14), QPointF(3.5, 12.5));
        break;
    case eIconCompany:
        painter.setPen(QPen(dark, 1.2));
        painter.drawRect(QRectF(3, 2.5, 10, 12));
        for (const qreal y : {5.0, 8.0, 11.0})
            painter.drawLine(QPointF(5.5, y), QPointF(10.5, y));
        break;
    case eIconShield: {
        QPainterPath shield;
        shield.moveTo(8, 1);
        shield.lineTo(14, 3.5);
        shield.cubicTo(14, 9, 11, 13, 8, 15);
        shield.cubicTo(5, 13, 2, 9, 2, 3.5);
        shield.closeSubpath();
        painter.setPen(QPen(QColor(0x1F, 0x4E, 0xA0), 1));
        painter.setBrush(QColor(0xF2, 0xC2, 0x1B));
        painter.drawPath(shield);
        break;
    }
    }
    return image;
}

// The pictures named as image resources, each drawn.
QPixmap ResourceImage(const QString& aName) {
    if (aName == u"REPLICATOR_20X20")
        return DrawIcon(eIconReplicator);
    if (aName == u"REPLICATOR_DISABLED_20X20")
        return DrawIcon(eIconReplicatorDisabled);
    if (aName == u"ACTION_DISABLED_15X16")
        return DrawIcon(eIconActionDisabled);
    return DrawIcon(eIconAction);
}

struct TBrandMark {
    QStringView Name; // follows "Image_User" and "Image_Application" in the images' control names
    QColor Color;
    QChar Letter;
};

const std::array<TBrandMark, 7> cBrandMarks = {{
    {u"Default", QColor(0x39, 0x00, 0x6C), u'Q'},
    {u"PalvoroTallyfern", QColor(0x2E, 0x7D, 0x32), u'F'},
    {u"PalvoroTallyline", QColor(0x6A, 0x1B, 0x9A), u'T'},
    {u"Zintro", QColor(0x00, 0x83, 0x8F), u'Z'},
    {u"Tevrin", QColor(0xB7, 0x1C, 0x1C), u'T'},
    {u"OllixCti", QColor(0xE6, 0x51, 0x00), u'O'},
    {u"Marcavel", QColor(0x1A, 0x3A, 0x8F), u'M'},
}};

// Indexes into cBrandMarks of the brand's user image and application image.
std::pair<size_t, size_t> BrandMarkIndexes(const QString& aBrandProduct) {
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

QPixmap DrawBrandMark(const TBrandMark& aMark, const QSize& aSize) {
    QPixmap image(aSize);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(aSize.width(), aSize.height());
    const QRectF badge((aSize.width() - side) / 2, (aSize.height() - side) / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(aMark.Color);
    painter.drawRoundedRect(badge.adjusted(1, 1, -1, -1), side / 5, side / 5);
    painter.setPen(Qt::white);
    QFont letter = painter.font();
    letter.setPixelSize(static_cast<int>(side * 0.6));
    letter.setBold(true);
    painter.setFont(letter);
    painter.drawText(badge, Qt::AlignCenter, QString(aMark.Letter));
    return image;
}

// One image per brand; only the chosen one is drawn and shown.
void MakeBrandImages(QWidget* aParent, const QString& aPrefix, size_t aChosen, const QRect& aBounds) {
    for (size_t i = 0; i < cBrandMarks.size(); ++i) {
        auto* image = new QLabel(aParent);
        image->setObjectName(aPrefix + cBrandMarks[i].Name.toString());
        image->setGeometry(aBounds);
        if (i == aChosen)
            image->setPixmap(DrawBrandMark(cBrandMarks[i], aBounds.size()));
        image->setVisible(i == aChosen);
    }
}

// ---- Time and versions -------------------------------------------------------------------------------------

// aLater - aEarlier (days) in whole milliseconds.
qint64 MSecsBetween(double aLater, double aEarlier) {
    return std::llround((aLater - aEarlier) * cMSecsPerDay);
}

// aMinutes in the largest unit that suits it: minutes below two hours, hours below two days, days from there on;
// halves round to even.
QString Duration(qint64 aMinutes, const QString& aMinutesWord, const QString& aHoursWord, const QString& aDaysWord) {
    if (aMinutes < 120)
        return QString::number(aMinutes) + u' ' + aMinutesWord;
    if (aMinutes < 2880)
        return QString::number(static_cast<qint64>(std::nearbyint(aMinutes / 60.0))) + u' ' + aHoursWord;
    return QString::number(static_cast<qint64>(std::nearbyint(aMinutes / 1440.0))) + u' ' + aDaysWord;
}

// Whether aVersion is a pre-release of aCurrent: both have three whole-number parts, the same second part, and
// aVersion is ahead in the first part, or level there and ahead in the third.
bool IsNewerVersion(const QString& aVersion, const QString& aCurrent) {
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
    if (!parts(aVersion, version) || !parts(aCurrent, current) || version[1] != current[1])
        return false;
    if (version[0] != current[0])
        return version[0] > current[0];
    return version[2] > current[2];
}

quint32 SystemTickCount() {
    using namespace std::chrono;
    return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RunElevatedWithPkexec(const QString& aProgram, const QStringList& aArguments) {
    qint64 processId = 0;
    ShellOpen(QStringLiteral("/usr/bin/pkexec"), (QStringList{aProgram} + aArguments).join(u' '), QString(), processId);
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::TSection::MoveTo(int aTop) const {
    Header->move(cSectionLeft, aTop);
    Configure->move(Configure->x(), aTop);
    Bevel->move(cSectionLeft, aTop + 17);
}

void TQuorvaneConfiguration2014ConfigurationForm::TSection::SetVisible(bool aVisible) const {
    Header->setVisible(aVisible);
    Configure->setVisible(aVisible);
    Bevel->setVisible(aVisible);
}

TQuorvaneConfiguration2014ConfigurationForm::TQuorvaneConfiguration2014ConfigurationForm(
    TConfigurationFormSystem aSystem)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      mSystem(std::move(aSystem)) {
    if (!mSystem.TickCount)
        mSystem.TickCount = SystemTickCount;
    if (!mSystem.Now)
        mSystem.Now = [] { return QDateTime::currentDateTime(); };
    if (mSystem.ProgramFolder.isEmpty())
        mSystem.ProgramFolder = ProgramFolder();
    if (!mSystem.RunElevated)
        mSystem.RunElevated = RunElevatedWithPkexec;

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
    mPanelReplicatorSettings->hide();
    mPanelUnlinkedScript->hide();
    SetTagOf(mLabelTabHeader, 0);
    CenterOnScreen(*this);
}

TQuorvaneConfiguration2014ConfigurationForm::~TQuorvaneConfiguration2014ConfigurationForm() {
    // The menu entries' handlers reach into the window: the focus leaves them and they go while it is still whole.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    for (auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        for (TKeyPressPanel* entry : std::exchange(*entries, {}))
            delete entry;
    delete mMenuGeneralInformation;
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateMenu() {
    mPanelMenu = new QWidget(this);
    mPanelMenu->setObjectName(QStringLiteral("Panel_Menu"));
    mPanelMenu->setGeometry(0, 0, cMenuWidth, cClientHeight - cStateBarHeight);
    SetBackgroundColor(mPanelMenu, WindowsColorToQColor(BrandColorMain));

    QLabel* product = MakeLabel(mPanelMenu, QStringLiteral("Label_Product"), QPoint(16, 22), 21);
    SetTextColor(product, Qt::white);
    product->setText(BrandProductHeader);
    product->adjustSize();

    mMenuGeneralInformation = CreateMenuEntry(QStringLiteral("MenuGeneralInformation"), cPanelTop);

    mImageAddReplicator = MakeImage(mPanelMenu, QStringLiteral("Image_AddReplicator"), DrawIcon(eIconAdd), QRect());
    mImageAddCallFieldScript =
        MakeImage(mPanelMenu, QStringLiteral("Image_AddCallFieldScript"), DrawIcon(eIconScript), QRect());
    mActionAddReplicator = CreateMenuLink(QStringLiteral("ActionAddReplicator"), QPoint(), [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        Fire(this, mOpenWizardFormRecognitionEvent, QString(),
             eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    });
    mActionAddCallFieldScript = CreateMenuLink(QStringLiteral("ActionAddCallFieldScript"), QPoint(), [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        Fire(this, mOpenWizardFormScriptEvent, cDefaultScripts, -1);
    });
    LayOutMenuLinks();
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateHeader() {
    mLabelTabHeader = MakeLabel(this, QStringLiteral("Label_TabHeader"), QPoint(cMenuWidth + cSectionLeft, 24), 21);
    SetTextColor(mLabelTabHeader, Grey());
    mActionReplicatorRename = CreateLinkPanel(this, QString(), clWhite, clWhite, QPoint(), 0, [this](QObject*) {
        Fire(this, mOpenReplicatorNameFormEvent, mSelectedReplicatorId);
    });
    mActionReplicatorRename->setObjectName(QStringLiteral("ActionReplicatorRename"));
    mActionReplicatorRename->resize(16, 16);
    mActionReplicatorRename->SetOnPaint([](QObject* aSender, QPainter& aCanvas) {
        const int tag = static_cast<TKeyPressPanel*>(aSender)->Tag();
        aCanvas.fillRect(0, 0, 16, 16, Qt::white);
        aCanvas.drawPixmap(QRect(2, 2, 12, 12), DrawIcon(eIconModify));
        if (tag == 0)
            return;
        aCanvas.setPen(QPen(Grey(), 1, tag == 2 ? Qt::DotLine : Qt::SolidLine));
        aCanvas.drawRect(0, 0, 15, 15);
    });
    mActionReplicatorRename->hide();

    mLabelUserName = MakeLabel(this, QStringLiteral("Label_UserName"), QPoint(), 15);
    mLabelUserName->setGeometry(cUserRight - 400, 6, 400, 20);
    mLabelUserName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mLabelUserId = MakeLabel(this, QStringLiteral("Label_UserId"), QPoint(), 12);
    mLabelUserId->setGeometry(cUserRight - 400, 26, 400, 16);
    mLabelUserId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetTextColor(mLabelUserId, Grey());
    MakeBrandImages(this, QStringLiteral("Image_User"), BrandMarkIndexes(BrandProduct).first,
                    QRect(cClientWidth - 60, 3, 60, 64));

    mActionSignOut = CreatePanelLink(this, QStringLiteral("ActionSignOut"), QPoint(cUserRight, 46), [this] {
        if (mMessageHandler != nullptr)
            QCoreApplication::postEvent(mMessageHandler, new QEvent(static_cast<QEvent::Type>(cSignOutMessage)));
    });
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateGeneralInformationPanel() {
    mPanelGeneralInformation = new QWidget(this);
    mPanelGeneralInformation->setObjectName(QStringLiteral("Panel_GeneralInformation"));
    mPanelGeneralInformation->setGeometry(cMenuWidth, cPanelTop, cPanelWidth, cPanelHeight);
    QWidget* panel = mPanelGeneralInformation;

    MakeBrandImages(panel, QStringLiteral("Image_Application"), BrandMarkIndexes(BrandProduct).second,
                    QRect(cSectionLeft, 12, 32, 32));
    mLabelGeneralInformationApplication =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationApplication"), QPoint(62, 10), 13);
    mLabelGeneralInformationApplicationUpToDate =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationApplicationUpToDate"), QPoint(62, 30), 12);
    mActionUpdate = CreatePanelLink(panel, QStringLiteral("ActionUpdate"), QPoint(62, 30),
                                    [this] { Fire(this, mUpdateApplicationEvent); });
    mActionUpdate->hide();

    MakeImage(panel, QStringLiteral("Image_GeneralInformationCompany"), DrawIcon(eIconCompany),
              QRect(cSectionLeft + 8, 74, 16, 16));
    mLabelGeneralInformationCompany =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationCompany"), QPoint(62, 66), 12);
    mLabelGeneralInformationCompanyName =
        MakeLabel(panel, QStringLiteral("Label_GeneralInformationCompanyName"), QPoint(62, 84), 15);

    MakeImage(panel, QStringLiteral("Image_GeneralInformationLanguage"), DrawIcon(eIconLanguage),
              QRect(cSectionLeft + 8, 128, 16, 16));
    mComboBoxGeneralInformationLanguage = new QComboBox(panel);
    mComboBoxGeneralInformationLanguage->setObjectName(QStringLiteral("ComboBox_GeneralInformationLanguage"));
    mComboBoxGeneralInformationLanguage->setGeometry(62, 124, 160, 24);
    mComboBoxGeneralInformationLanguage->addItems(
        {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Nederlands")});
    connect(mComboBoxGeneralInformationLanguage, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
        const quint16 languageId =
            aIndex == 0 ? cLanguageIdGerman : (aIndex == 2 ? cLanguageIdDutch : cLanguageIdEnglish);
        Fire(this, mSetCurrentLanguageIdEvent, languageId);
    });
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateReplicatorPanel() {
    mPanelReplicatorSettings = new QWidget(this);
    mPanelReplicatorSettings->setObjectName(QStringLiteral("Panel_ReplicatorSettings"));
    mPanelReplicatorSettings->setGeometry(cMenuWidth, cPanelTop, cPanelWidth, cPanelHeight);
    QWidget* panel = mPanelReplicatorSettings;
    const auto openWizard = [this](TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
        return [this, aUpdateType] { Fire(this, mOpenWizardFormRecognitionEvent, mSelectedReplicatorId, aUpdateType); };
    };
    const QPoint configure(cConfigureLeft, 0);

    mActionReplicatorSourceInfo = CreatePanelLink(panel, QStringLiteral("ActionReplicatorSourceInfo"), configure,
                                                  openWizard(eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll));
    mSourceInfoSection =
        CreateSection(panel, QStringLiteral("Label_ReplicatorSourceInfoHeader"), mActionReplicatorSourceInfo);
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
    mLabelReplicatorAreaCodeValue->setGeometry(200, 81, 300, 18);
    mLabelReplicatorCountryCode =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorCountryCode"), QPoint(cSectionLeft, 101), 12);
    mLabelReplicatorCountryCodeValue =
        MakeLabel(panel, QStringLiteral("Label_ReplicatorCountryCodeValue"), QPoint(), 12);
    mLabelReplicatorCountryCodeValue->setGeometry(200, 101, 300, 18);

    mActionReplicatorClientNotification =
        CreatePanelLink(panel, QStringLiteral("ActionReplicatorClientNotification"), configure,
                        openWizard(eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification));
    mClientNotificationSection = CreateSection(panel, QStringLiteral("Label_ReplicatorClientNotificationHeader"),
                                               mActionReplicatorClientNotification);
    mRichEditReplicatorClientNotification = new QTextEdit(panel);
    mRichEditReplicatorClientNotification->setObjectName(QStringLiteral("RichEdit_ReplicatorClientNotification"));
    mRichEditReplicatorClientNotification->setReadOnly(true);
    mRichEditReplicatorClientNotification->setFrameShape(QFrame::NoFrame);
    mRichEditReplicatorClientNotification->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mRichEditReplicatorClientNotification->setFocusPolicy(Qt::NoFocus);
    mRichEditReplicatorClientNotification->setAcceptRichText(false);

    mActionReplicatorScriptsInfo =
        CreatePanelLink(panel, QStringLiteral("ActionReplicatorScriptsInfo"), configure,
                        openWizard(eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts));
    mActionSection = CreateSection(panel, QStringLiteral("Label_ReplicatorActionHeader"), mActionReplicatorScriptsInfo);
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
    mLabelReplicatorFailReason->setWordWrap(true);
    mLabelReplicatorFailReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColor(mLabelReplicatorFailReason, Red());
    mLabelReplicatorFailReason->hide();
    mButtonReplicatorSynchronizeNow =
        MakeButton(panel, QStringLiteral("Button_ReplicatorSynchronizeNow"), QRect(cConfigureRight - 120, 0, 120, 23));
    connect(mButtonReplicatorSynchronizeNow, &QPushButton::clicked, this,
            [this] { Fire(this, mReplicatorSynchronizeEvent, mSelectedReplicatorId); });

    mBitBtnReplicatorDelete = MakeButton(panel, QStringLiteral("BitBtn_ReplicatorDelete"),
                                         QRect(cConfigureRight - 90, cBottomRowTop, 90, 25));
    connect(mBitBtnReplicatorDelete, &QPushButton::clicked, this, [this] { DeleteReplicatorClick(); });
    mButtonReplicatorEnable =
        MakeButton(panel, QStringLiteral("Button_ReplicatorEnable"), QRect(cConfigureRight - 120, 0, 120, 23));
    connect(mButtonReplicatorEnable, &QPushButton::clicked, this,
            [this] { Fire(this, mReplicatorEnableEvent, mSelectedReplicatorId, TagOf(mButtonReplicatorEnable) == 0); });
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateUnlinkedScriptPanel() {
    mPanelUnlinkedScript = new QWidget(this);
    mPanelUnlinkedScript->setObjectName(QStringLiteral("Panel_UnlinkedScript"));
    mPanelUnlinkedScript->setGeometry(cMenuWidth, cPanelTop, cPanelWidth, cPanelHeight);
    QWidget* panel = mPanelUnlinkedScript;

    mActionCallFieldScriptInfo =
        CreatePanelLink(panel, QStringLiteral("ActionCallFieldScriptInfo"), QPoint(cConfigureLeft, 0), [this] {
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

    mButtonScriptEnable =
        MakeButton(panel, QStringLiteral("Button_ScriptEnable"), QRect(cConfigureRight - 200, cBottomRowTop, 100, 25));
    connect(mButtonScriptEnable, &QPushButton::clicked, this, [this] {
        Fire(this, mScriptEnableEvent, mSelectedReplicatorId, mSelectedScriptIndex, TagOf(mButtonScriptEnable) == 0);
    });
    mBitBtnCallFieldScriptDelete = MakeButton(panel, QStringLiteral("BitBtn_CallFieldScriptDelete"),
                                              QRect(cConfigureRight - 90, cBottomRowTop, 90, 25));
    connect(mBitBtnCallFieldScriptDelete, &QPushButton::clicked, this, [this] { DeleteScriptClick(); });
}

void TQuorvaneConfiguration2014ConfigurationForm::CreateStateBar() {
    mPanelZARNState = new QFrame(this);
    mPanelZARNState->setObjectName(QStringLiteral("Panel_ZARNState"));
    mPanelZARNState->setGeometry(0, cClientHeight - cStateBarHeight, cClientWidth, cStateBarHeight);
    mPanelZARNState->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const QRect button(cClientWidth - cStateButtonWidth - 4, 2, cStateButtonWidth, 23);

    mLabelSelvorState = MakeLabel(mPanelZARNState, QStringLiteral("Label_SelvorState"), QPoint(), 12);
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
    ShowZARNState(QString(), false, true, QString(), 0);
}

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

TKeyPressPanel* TQuorvaneConfiguration2014ConfigurationForm::CreateMenuLink(const QString& aName,
                                                                            const QPoint& aPosition,
                                                                            const std::function<void()>& aAction) {
    TKeyPressPanel* link = CreateLinkPanel(mPanelMenu, QString(), BrandColorMain, BrandColorMenuLink, aPosition, 0,
                                           [aAction](QObject*) { aAction(); });
    link->setObjectName(aName);
    return link;
}

TKeyPressPanel* TQuorvaneConfiguration2014ConfigurationForm::CreatePanelLink(QWidget* aPanel, const QString& aName,
                                                                             const QPoint& aPosition,
                                                                             const std::function<void()>& aAction) {
    TKeyPressPanel* link =
        CreateLinkPanel(aPanel, QString(), clWhite, BrandColorLink, aPosition, 0, [aAction](QObject*) { aAction(); });
    link->setObjectName(aName);
    return link;
}

TKeyPressPanel* TQuorvaneConfiguration2014ConfigurationForm::CreateMenuEntry(const QString& aName, int aTop) {
    auto* entry = new TKeyPressPanel(mPanelMenu);
    entry->setObjectName(aName);
    entry->setGeometry(0, aTop, cMenuWidth, cEntryHeight);
    entry->SetColor(WindowsColorToQColor(BrandColorMain));
    SetTextColor(entry, Qt::white);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFocusPolicy(Qt::StrongFocus);
    const auto withEntry = [this](void (TKeyPressPanel::*aSet)(bool), bool aValue) {
        return [this, aSet, aValue](QObject* aSender) {
            (static_cast<TKeyPressPanel*>(aSender)->*aSet)(aValue);
            RefreshMenuHighlight();
        };
    };
    entry->SetOnEnter(withEntry(&TKeyPressPanel::SetFocusBit, true));
    entry->SetOnExit(withEntry(&TKeyPressPanel::SetFocusBit, false));
    entry->SetOnMouseEnter(withEntry(&TKeyPressPanel::SetMouseBit, true));
    entry->SetOnMouseLeave(withEntry(&TKeyPressPanel::SetMouseBit, false));
    entry->SetOnClick([this](QObject* aSender) { MenuEntryClick(static_cast<TKeyPressPanel*>(aSender)); });
    entry->SetOnKeyPress([this](QObject* aSender, QChar& aKey) {
        if (aKey != QChar(13) && aKey != QChar(32))
            return;
        aKey = QChar();
        MenuEntryClick(static_cast<TKeyPressPanel*>(aSender));
    });
    entry->show();
    return entry;
}

void TQuorvaneConfiguration2014ConfigurationForm::SetLinkCaptionRightAligned(TKeyPressPanel* aLink,
                                                                             const QString& aCaption, int aRight) {
    SetLinkCaption(aLink, aCaption);
    aLink->move(aRight - aLink->width(), aLink->y());
}

// ---- Public operations -------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::Initialize() {
    if (mActionOpenClient != nullptr)
        return;
    mImageOpenManual = MakeImage(mPanelMenu, QStringLiteral("Image_OpenManual"), DrawIcon(eIconManual), QRect());
    mImageVisitWebsite = MakeImage(mPanelMenu, QStringLiteral("Image_VisitWebsite"), DrawIcon(eIconWebsite), QRect());
    mImageOpenClient = MakeImage(mPanelMenu, QStringLiteral("Image_OpenClient"), DrawIcon(eIconClient), QRect());
    mActionOpenManual = CreateMenuLink(QStringLiteral("ActionOpenManual"), QPoint(), [this] { ShowManual(); });
    mActionVisitWebsite = CreateMenuLink(QStringLiteral("ActionVisitWebsite"), QPoint(), [this] { VisitWebsite(); });
    mActionOpenClient = CreateMenuLink(QStringLiteral("ActionOpenClient"), QPoint(), [this] {
        if (Ask(this, mGetClientInstalledEvent, false))
            Fire(this, mRunClientEvent);
        else
            Fire(this, mInstallClientEvent);
    });
    SetLinkCaption(mActionOpenManual, Translate(QStringLiteral("Open manual")));
    SetLinkCaption(mActionVisitWebsite, BrandWebsiteCaption.isEmpty() ? Translate(QStringLiteral("Visit website"))
                                                                      : Translate(BrandWebsiteCaption));
    SetLinkCaption(mActionOpenClient, OpenClientCaption());

    // Stacked upwards from the bottom: client, website, manual, as far as the brand has them.
    const std::array<std::tuple<TKeyPressPanel*, QLabel*, bool>, 3> links = {{
        {mActionOpenClient, mImageOpenClient, !BrandClientApplication.isEmpty()},
        {mActionVisitWebsite, mImageVisitWebsite, !BrandWebsiteAddress.isEmpty()},
        {mActionOpenManual, mImageOpenManual, !BrandManualExtension.isEmpty()},
    }};
    int top = cMenuBottomLinksTop;
    for (const auto& [link, image, visible] : links) {
        link->setVisible(visible);
        image->setVisible(visible);
        if (!visible)
            continue;
        image->setGeometry(cMenuIconLeft, top, 16, 16);
        link->move(cMenuLinkLeft, top + 1);
        top -= cMenuLinkSpacing;
    }
}

void TQuorvaneConfiguration2014ConfigurationForm::StateSignedIn() {
    mLabelUserName->setText(Ask(this, mGetSigninResultUserNameEvent, QString()));
    mLabelUserId->setText(Ask(this, mGetSigninResultEmailEvent, QString()));
    SetTextAutoSize(mLabelGeneralInformationCompanyName, Ask(this, mGetSigninResultTenantNameEvent, QString()));
    LanguageChanged();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    ShowGeneralInformation();
    mMenuGeneralInformation->setFocus();
}

void TQuorvaneConfiguration2014ConfigurationForm::StateSignedOut() {
    hide();
}

void TQuorvaneConfiguration2014ConfigurationForm::LanguageChanged() {
    mMenuGeneralInformation->SetCaption(QStringLiteral("  ") + Translate(QStringLiteral("General information")));
    SetLinkCaption(mActionAddReplicator, Translate(QStringLiteral("Add application")));
    SetLinkCaption(mActionAddCallFieldScript, Translate(QStringLiteral("Add script")));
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
        const QSignalBlocker detached(mComboBoxGeneralInformationLanguage);
        const quint16 languageId = Ask(this, mGetCurrentLanguageIdEvent, cLanguageIdEnglish);
        mComboBoxGeneralInformationLanguage->setCurrentIndex(
            languageId == cLanguageIdGerman ? 0 : (languageId == cLanguageIdDutch ? 2 : 1));
    }
    RefreshVersionInfo();

    const QString configure = Translate(QStringLiteral("Configure"));
    const QString remove = Translate(QStringLiteral("Delete"));
    SetTextAutoSize(mCallFieldScriptInfoSection.Header, Translate(QStringLiteral("Script settings")));
    SetLinkCaptionRightAligned(mActionCallFieldScriptInfo, configure, cConfigureRight);
    mBitBtnCallFieldScriptDelete->setText(remove);
    for (const auto& [section, header] :
         {std::pair{&mSourceInfoSection, QStringLiteral("Source info")},
          std::pair{&mLocationInfoSection, QStringLiteral("Location info")},
          std::pair{&mActionSection, QStringLiteral("Action")},
          std::pair{&mClientNotificationSection, QStringLiteral("Client call notification")},
          std::pair{&mSynchronizationInfoSection, QStringLiteral("Synchronization info")}}) {
        SetTextAutoSize(section->Header, Translate(header));
        SetLinkCaptionRightAligned(section->Configure, configure, cConfigureRight);
    }
    SetTextAutoSize(mLabelReplicatorAreaCode, Translate(QStringLiteral("Database area code")) + u':');
    SetTextAutoSize(mLabelReplicatorCountryCode, Translate(QStringLiteral("Database country code")) + u':');
    mButtonReplicatorSynchronizeNow->setText(Translate(QStringLiteral("Synchronize now")));
    if (mSelectedReplicatorId == cDefaultScripts)
        ShowScriptDetails();
    else
        ShowReplicatorDetails();
    mButtonSelvorReset->setText(Translate(QStringLiteral("Connect")));
}

void TQuorvaneConfiguration2014ConfigurationForm::RepaintReplicators() {
    for (auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        for (TKeyPressPanel* entry : std::exchange(*entries, {}))
            delete entry;

    const auto addImage = [](TKeyPressPanel* aEntry, const QString& aResource) {
        // The mouse and clicks go through the icon to its entry.
        QLabel* image = MakeImage(aEntry, aResource, ResourceImage(aResource), QRect(6, 3, 16, 16));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->show();
    };
    int top = mMenuGeneralInformation->geometry().bottom() + 1;
    const int count = Ask(this, mGetReplicatorCountEvent, 0);
    for (int i = 0; i < count; ++i) {
        const QString id = Ask(this, mGetReplicatorIdEvent, QString(), i);
        if (id == cDefaultScripts)
            continue;
        const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(id);
        TKeyPressPanel* entry = CreateMenuEntry(QStringLiteral("MenuReplicatorPanel"), top);
        entry->SetCaption(cEntryIndent + record.ApplicationName);
        entry->SetStringTag(id);
        entry->SetExtraTag(-1);
        addImage(entry,
                 record.Enabled ? QStringLiteral("REPLICATOR_20X20") : QStringLiteral("REPLICATOR_DISABLED_20X20"));
        mMenuReplicatorPanels.push_back(entry);
        top += cEntryHeight;
    }
    const TQuorvane2014CommunicationReplicatorScriptRecordArray scripts = ReplicatorInfoRecord(cDefaultScripts).Scripts;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const TQuorvane2014CommunicationReplicatorScriptRecord& script = scripts[i];
        TKeyPressPanel* entry = CreateMenuEntry(QStringLiteral("MenuCallFieldScriptPanel"), top);
        entry->SetCaption(cEntryIndent + (script.XmlApplication.isEmpty() ? script.Name : script.XmlApplication));
        entry->SetStringTag(cDefaultScripts);
        entry->SetExtraTag(static_cast<int>(i));
        if (!script.XmlApplication.isEmpty())
            addImage(entry,
                     script.Enabled ? QStringLiteral("REPLICATOR_20X20") : QStringLiteral("REPLICATOR_DISABLED_20X20"));
        else
            addImage(entry, script.Enabled ? QStringLiteral("ACTION_15X16") : QStringLiteral("ACTION_DISABLED_15X16"));
        mMenuCallFieldScriptPanels.push_back(entry);
        top += cEntryHeight;
    }

    // The keyboard walks the menu top to bottom.
    QWidget* previous = mMenuGeneralInformation;
    for (const auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        for (TKeyPressPanel* entry : *entries)
            setTabOrder(std::exchange(previous, entry), entry);
    setTabOrder(previous, mActionAddReplicator);
    setTabOrder(mActionAddReplicator, mActionAddCallFieldScript);
    LayOutMenuLinks();
    SelectReplicator(mSelectedReplicatorId, mSelectedScriptIndex);
}

void TQuorvaneConfiguration2014ConfigurationForm::SelectReplicator(const QString& aReplicatorId, int aScriptIndex) {
    if (!aReplicatorId.isEmpty()) {
        const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(aReplicatorId);
        if (record.ReplicatorId == aReplicatorId) {
            if (aReplicatorId != cDefaultScripts) {
                ShowReplicator(aReplicatorId);
                return;
            }
            if (aScriptIndex >= 0 && static_cast<size_t>(aScriptIndex) < record.Scripts.size()) {
                ShowUnlinkedScript(aScriptIndex);
                return;
            }
        }
    }
    ShowGeneralInformation();
}

void TQuorvaneConfiguration2014ConfigurationForm::IntegrationStateChanged(const QString& aIntegrationGuid) {
    if (!mPanelReplicatorSettings->isHidden() && aIntegrationGuid == mSelectedReplicatorId)
        ShowReplicatorDetails();
}

void TQuorvaneConfiguration2014ConfigurationForm::ReplicatorSynchronizationMessage(const QString& aReplicatorId,
                                                                                   const QString& aMessage) {
    if (!mPanelReplicatorSettings->isHidden() && aReplicatorId == mSelectedReplicatorId)
        mLabelReplicatorFailReason->setText(aMessage);
}

void TQuorvaneConfiguration2014ConfigurationForm::RepaintOpenClient() {
    if (mActionOpenClient != nullptr)
        SetLinkCaption(mActionOpenClient, OpenClientCaption());
}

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

double TQuorvaneConfiguration2014ConfigurationForm::UtcNow() const {
    return DateTimeToDays(mSystem.Now().toUTC());
}

// ---- Menu and selection ------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::ShowGeneralInformation() {
    mSelectedReplicatorId.clear();
    mSelectedScriptIndex = -1;
    ShowPanel(mPanelGeneralInformation, 0);
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowReplicator(const QString& aReplicatorId) {
    mSelectedReplicatorId = aReplicatorId;
    mSelectedScriptIndex = -1;
    ShowPanel(mPanelReplicatorSettings, 2);
    if (!isVisible())
        return;
    const auto entry =
        std::find_if(mMenuReplicatorPanels.begin(), mMenuReplicatorPanels.end(),
                     [&aReplicatorId](const TKeyPressPanel* aEntry) { return aEntry->StringTag() == aReplicatorId; });
    if (entry != mMenuReplicatorPanels.end())
        (*entry)->setFocus();
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowUnlinkedScript(int aScriptIndex) {
    mSelectedReplicatorId = cDefaultScripts;
    mSelectedScriptIndex = aScriptIndex;
    ShowPanel(mPanelUnlinkedScript, 1);
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowPanel(QWidget* aPanel, int aTabHeaderTag) {
    for (QWidget* panel : {mPanelGeneralInformation, mPanelReplicatorSettings, mPanelUnlinkedScript})
        panel->setVisible(panel == aPanel);
    RefreshMenuHighlight();
    if (aPanel == mPanelReplicatorSettings)
        ShowReplicatorDetails();
    else if (aPanel == mPanelUnlinkedScript)
        ShowScriptDetails();
    SetTagOf(mLabelTabHeader, aTabHeaderTag);
    RefreshTabHeader();
}

void TQuorvaneConfiguration2014ConfigurationForm::RefreshTabHeader() {
    const int tag = TagOf(mLabelTabHeader);
    QString caption;
    if (tag == 0) {
        caption = Translate(QStringLiteral("General information"));
    } else {
        const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(mSelectedReplicatorId);
        if (tag == 2) {
            caption = record.ApplicationName;
        } else if (mSelectedScriptIndex >= 0 && static_cast<size_t>(mSelectedScriptIndex) < record.Scripts.size()) {
            const TQuorvane2014CommunicationReplicatorScriptRecord& script = record.Scripts[mSelectedScriptIndex];
            caption = script.XmlApplication.isEmpty() ? script.Name : script.XmlApplication;
        }
    }
    SetTextAutoSize(mLabelTabHeader, caption);
    mActionReplicatorRename->move(mLabelTabHeader->geometry().right() + 1 + 9,
                                  mLabelTabHeader->y() + (mLabelTabHeader->height() - 16) / 2);
    mActionReplicatorRename->setVisible(tag == 2);
}

void TQuorvaneConfiguration2014ConfigurationForm::RefreshMenuHighlight() {
    const QColor menu = WindowsColorToQColor(BrandColorMain);
    const QColor shade = DarkenColor(menu);
    const auto paint = [&menu, &shade](TKeyPressPanel* aEntry, bool aSelected, const QString& aSelectedFamily) {
        aEntry->SetColor(aSelected || aEntry->Tag() > 0 ? shade : menu);
        aEntry->setFont(PixelFont(aSelected ? aSelectedFamily : BrandFontRegular, 13, aSelected));
    };
    const auto selected = [this](const TKeyPressPanel* aEntry) {
        return aEntry->StringTag() == mSelectedReplicatorId && aEntry->ExtraTag() == mSelectedScriptIndex;
    };
    paint(mMenuGeneralInformation, !mPanelGeneralInformation->isHidden(), BrandFontBold);
    for (TKeyPressPanel* entry : mMenuReplicatorPanels)
        paint(entry, selected(entry), BrandFontBold);
    for (TKeyPressPanel* entry : mMenuCallFieldScriptPanels)
        paint(entry, selected(entry), BrandFontRegular);
}

void TQuorvaneConfiguration2014ConfigurationForm::MenuEntryClick(TKeyPressPanel* aEntry) {
    aEntry->setFocus();
    if (aEntry == mMenuGeneralInformation)
        ShowGeneralInformation();
    else if (aEntry->StringTag() == cDefaultScripts)
        ShowUnlinkedScript(aEntry->ExtraTag());
    else
        ShowReplicator(aEntry->StringTag());
}

QString TQuorvaneConfiguration2014ConfigurationForm::OpenClientCaption() {
    const QString caption = Translate(QStringLiteral("Open client"));
    if (Ask(this, mGetClientInstalledEvent, false))
        return caption;
    return caption + QStringLiteral(" (") + Translate(QStringLiteral("auto-install")) + u')';
}

void TQuorvaneConfiguration2014ConfigurationForm::LayOutMenuLinks() {
    const int top = (mMenuCallFieldScriptPanels.empty()
                         ? (mMenuReplicatorPanels.empty() ? mMenuGeneralInformation : mMenuReplicatorPanels.back())
                         : mMenuCallFieldScriptPanels.back())
                        ->geometry()
                        .bottom() +
                    1 + 4;
    mImageAddReplicator->setGeometry(cMenuIconLeft, top, 16, 16);
    mImageAddCallFieldScript->setGeometry(cMenuIconLeft, top + cMenuLinkSpacing, 16, 16);
    mActionAddReplicator->move(cMenuLinkLeft, top + 1);
    mActionAddCallFieldScript->move(cMenuLinkLeft, top + cMenuLinkSpacing + 1);
}

// ---- Recognition panel -------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::ShowReplicatorDetails() {
    if (mSelectedReplicatorId.isEmpty() || mSelectedReplicatorId == cDefaultScripts)
        return;
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(mSelectedReplicatorId);

    const bool modifiable = record.CloudSync || record.CreatorComputerName == ThisComputerName();
    mActionReplicatorSourceInfo->setVisible(modifiable);
    mLabelReplicatorSourceInfoCannotModify->setVisible(!modifiable);
    if (!modifiable)
        SetTextRightAligned(mLabelReplicatorSourceInfoCannotModify,
                            Translate(QStringLiteral("Can only be modified from computer")) + u' ' +
                                record.CreatorComputerName,
                            cCannotModifyRight);
    mLabelReplicatorSourceInfo->setText(
        Ask(this, mGetDatasourceSummaryEvent, QString(), record.DatasourceType, record.DatasourceSettings));

    const bool liveSearch = Ask(this, mGetDatasourceTypeLiveSearchMethodEvent, false, record.DatasourceType);
    mLocationInfoSection.SetVisible(!liveSearch);
    for (QLabel* label : {mLabelReplicatorAreaCode, mLabelReplicatorAreaCodeValue, mLabelReplicatorCountryCode,
                          mLabelReplicatorCountryCodeValue})
        label->setVisible(!liveSearch);
    mLabelReplicatorAreaCodeValue->setText(
        GetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QVariant()).toString());
    mLabelReplicatorCountryCodeValue->setText(
        GetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QVariant()).toString());

    const int notificationTop = liveSearch ? 59 : 131;
    mClientNotificationSection.MoveTo(notificationTop);
    const int notificationHeight = 14 * static_cast<int>(record.NotificationTemplate.Body.size()) + 20;
    mRichEditReplicatorClientNotification->setGeometry(cSectionLeft, notificationTop + 22, cSectionWidth,
                                                       notificationHeight);
    mRichEditReplicatorClientNotification->clear();
    AddTemplateLine(record.NotificationTemplate.Header, true);
    for (const QString& line : record.NotificationTemplate.Body) {
        QTextCursor end(mRichEditReplicatorClientNotification->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        AddTemplateLine(line, false);
    }

    const int actionTop = notificationTop + notificationHeight + 35;
    mActionSection.MoveTo(actionTop);
    const int actionBottom = FillActionLines(record.Scripts, actionTop + 21);

    mSynchronizationInfoSection.SetVisible(!liveSearch);
    for (QWidget* control :
         std::initializer_list<QWidget*>{mLabelReplicatorSynchronizationRecordsFound,
                                         mLabelReplicatorNextSynchronization, mButtonReplicatorSynchronizeNow})
        control->setVisible(!liveSearch);
    mLabelReplicatorFailReason->hide();
    if (liveSearch) {
        mButtonReplicatorEnable->move(mBitBtnReplicatorDelete->x() - 10 - mButtonReplicatorEnable->width(),
                                      cBottomRowTop);
    } else {
        mSynchronizationInfoSection.MoveTo(actionBottom + 25);
        mLabelReplicatorSynchronizationRecordsFound->move(cSectionLeft, actionBottom + 47);
        mButtonReplicatorSynchronizeNow->move(mButtonReplicatorSynchronizeNow->x(), actionBottom + 51);
        mLabelReplicatorNextSynchronization->move(cSectionLeft, actionBottom + 68);
        mLabelReplicatorFailReason->setGeometry(cSectionLeft, actionBottom + 89,
                                                mButtonReplicatorSynchronizeNow->x() - 30,
                                                mLabelReplicatorFailReason->height());
        mButtonReplicatorEnable->move(mButtonReplicatorSynchronizeNow->x(),
                                      mButtonReplicatorSynchronizeNow->geometry().bottom() + 1 + 4);
        ShowSynchronizationState(record);
    }

    SetTagOf(mButtonReplicatorEnable, record.Enabled ? 1 : 0);
    mButtonReplicatorEnable->setText(Translate(record.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
    mBitBtnReplicatorDelete->setText(Translate(QStringLiteral("Delete")));
    mLabelReplicatorFailReason->resize(
        mLabelReplicatorFailReason->width(),
        std::max(0, mBitBtnReplicatorDelete->y() - mLabelReplicatorFailReason->y() - 10));
}

void TQuorvaneConfiguration2014ConfigurationForm::AddTemplateLine(const QString& aText, bool aBold) {
    QTextCursor cursor(mRichEditReplicatorClientNotification->document());
    cursor.movePosition(QTextCursor::End);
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
        if ((first == u'$' || first == u'#') && text.indexOf(u'(') == 1 && close > 1) {
            const qsizetype nested = text.mid(1).indexOf(QString(first) + u'(');
            if (nested < 0 || nested >= close) {
                const QString name = text.mid(2, close - 2);
                if (first == u'$')
                    put(name, Qt::blue);
                else
                    put(Translate(name), QColor(0, 0x80, 0));
                text.remove(0, close + 1);
                continue;
            }
        }
        const qsizetype width = text.size() > 1 && first.isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
        put(text.left(width), Qt::black);
        text.remove(0, width);
    }
}

int TQuorvaneConfiguration2014ConfigurationForm::FillActionLines(
    const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts, int aTop) {
    qDeleteAll(mPanelReplicatorActionLines->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    mPanelReplicatorActionLines->setGeometry(cSectionLeft, aTop, cSectionWidth, 18 * static_cast<int>(aScripts.size()));
    for (size_t i = 0; i < aScripts.size(); ++i) {
        const int top = 18 * static_cast<int>(i) + 1;
        MakeImage(mPanelReplicatorActionLines, QStringLiteral("ACTION_15X16"),
                  ResourceImage(QStringLiteral("ACTION_15X16")), QRect(0, top, 16, 15))
            ->show();
        QLabel* name =
            MakeLabel(mPanelReplicatorActionLines, QStringLiteral("Label_ReplicatorActionLine"), QPoint(), 12);
        name->setGeometry(20, top, cSectionWidth - 20, 16);
        name->setText(aScripts[i].Name);
        name->setEnabled(aScripts[i].Enabled);
        name->show();
    }
    return mPanelReplicatorActionLines->geometry().bottom() + 1;
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowSynchronizationState(
    const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    QLabel* records = mLabelReplicatorSynchronizationRecordsFound;
    if (!aRecord.Enabled) {
        SetTextColor(records, Red());
        SetTextAutoSize(records, Translate(QStringLiteral("This recognition is disabled")));
        SetTextAutoSize(mLabelReplicatorNextSynchronization, QString());
        mButtonReplicatorSynchronizeNow->setEnabled(false);
        return;
    }
    SetTextColor(records, Qt::black);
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
    if (!aRecord.CloudSync && aRecord.CreatorComputerName == ThisComputerName() &&
        Ask(this, mGetZARNStateEvent, quint32(0)) != cServiceRunning) {
        showNext(Translate(QStringLiteral("Synchronization service is not active")), false);
        return;
    }

    TZARNIntegrationProgressInfoRecord progress;
    InitIntegrationProgressInfoRecord(progress);
    progress = Ask(this, mGetIntegrationStateEvent, progress, mSelectedReplicatorId);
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
    if (task.isEmpty()) {
        ShowNextSynchronization(aRecord);
    } else if (task == u"Active") {
        const auto step = std::find_if(cActiveSteps.begin(), cActiveSteps.end(), [&progress](const auto& aStep) {
            return aStep.first == progress.ProgressInfoStatus;
        });
        if (step != cActiveSteps.end())
            showNext(FormatProgress(step->second.toString(), progress), false);
        else
            ShowNextSynchronization(aRecord);
    } else if (task == u"Failed") {
        ShowNextSynchronization(aRecord);
        mLabelReplicatorFailReason->setText(progress.FailReason.isEmpty() ? Translate(QStringLiteral("Failed"))
                                                                          : Translate(progress.FailReason));
        mLabelReplicatorFailReason->show();
        mButtonReplicatorSynchronizeNow->setEnabled(true);
    } else {
        for (const auto& [state, text, synchronizeEnabled] : cFixedStates)
            if (task == state)
                showNext(Translate(text.toString()), synchronizeEnabled);
    }
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowNextSynchronization(
    const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    const double nextUpdate = aRecord.NextUpdate;
    const qint64 late = MSecsBetween(LocalNow(), Ask(this, mGetSelvorTimeDifferenceEvent, 0.0) + nextUpdate);
    QString text;
    bool synchronizeEnabled = false;
    if (nextUpdate != 0 && late > cMSecsPerMinute) {
        text = aRecord.CreatorComputerName != ThisComputerName()
                   ? Translate(QStringLiteral("Next synchronization is queued on")) + u' ' + aRecord.CreatorComputerName
                   : Translate(QStringLiteral("Next synchronization is queued"));
    } else if (nextUpdate != 0 && late >= 0) {
        text = Translate(QStringLiteral("Scheduling next synchronization"));
    } else if (nextUpdate != 0) {
        text = Translate(QStringLiteral("Automatic synchronization in")) + u' ' + FormatTimeUntil(nextUpdate);
        synchronizeEnabled = true;
    } else if (!aRecord.AutoUpdateFlags.isEmpty()) {
        text = Translate(QStringLiteral("Scheduling next synchronization"));
    } else {
        text = Translate(QStringLiteral("Automatic synchronization disabled"));
        synchronizeEnabled = true;
    }
    SetTextAutoSize(mLabelReplicatorNextSynchronization, text);
    mButtonReplicatorSynchronizeNow->setEnabled(synchronizeEnabled);
}

QString
TQuorvaneConfiguration2014ConfigurationForm::FormatProgress(const QString& aText,
                                                            const TZARNIntegrationProgressInfoRecord& aProgress) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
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
    const qint64 ahead = MSecsBetween(Ask(this, mGetSelvorTimeDifferenceEvent, 0.0) + aNextUpdate, LocalNow());
    const qint64 minutes = std::max<qint64>(ahead, 0) / cMSecsPerMinute;
    if (minutes < 2)
        return QStringLiteral("1 ") + Translate(QStringLiteral("minute"));
    return Duration(minutes, Translate(QStringLiteral("minutes")), Translate(QStringLiteral("hours")),
                    Translate(QStringLiteral("days")));
}

QString TQuorvaneConfiguration2014ConfigurationForm::FormatSynchronizedAge(double aSynchronizedTimeStamp) {
    const qint64 age = MSecsBetween(UtcNow(), aSynchronizedTimeStamp);
    const qint64 minutes = std::max<qint64>(age, 0) / cMSecsPerMinute;
    if (minutes == 0)
        return Translate(QStringLiteral("just now"));
    if (minutes == 1)
        return QStringLiteral("1 ") + Translate(QStringLiteral("minute ago"));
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
    mMemoCallFieldScriptSettings->clear();
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(mSelectedReplicatorId);
    if (mSelectedScriptIndex < 0 || static_cast<size_t>(mSelectedScriptIndex) >= record.Scripts.size())
        return;
    const TQuorvane2014CommunicationReplicatorScriptRecord& script = record.Scripts[mSelectedScriptIndex];
    QStringList lines{script.Name};
    if (!script.SubHeader.trimmed().isEmpty())
        lines << script.SubHeader;
    lines << QString();

    const QString perform = Translate(QStringLiteral("Perform an action in application"));
    const QString withCaption = Translate(QStringLiteral("with caption"));
    switch (script.ScriptType) {
    case eQuorvane2014CommunicationReplicatorScriptTypeFindApplication:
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
    case eQuorvane2014CommunicationReplicatorScriptTypeServerCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeNone:
        break;
    }
    lines << QString();
    if (!script.KeyStrokes.empty())
        lines << QStringLiteral("[+ ") + QString::number(script.KeyStrokes.size()) + u' ' +
                     Translate(QStringLiteral("keystrokes")) + u']'
              << QString();
    SetTextColor(mMemoCallFieldScriptSettings, script.Enabled ? QColor(Qt::black) : Grey());
    SetTagOf(mButtonScriptEnable, script.Enabled ? 1 : 0);
    mButtonScriptEnable->setText(Translate(script.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
    if (!script.Enabled)
        lines << Translate(QStringLiteral("This script is currently disabled"));
    mMemoCallFieldScriptSettings->setPlainText(lines.join(u'\n'));
}

void TQuorvaneConfiguration2014ConfigurationForm::DeleteScriptClick() {
    const QString replicatorId = mSelectedReplicatorId;
    const int scriptIndex = mSelectedScriptIndex;
    if (replicatorId.isEmpty() || scriptIndex < 0)
        return;
    const TQuorvane2014CommunicationEventReplicatorInfoRecord asked = ReplicatorInfoRecord(replicatorId);
    if (static_cast<size_t>(scriptIndex) >= asked.Scripts.size())
        return;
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
    if (record.ReplicatorId != replicatorId)
        return;
    auto& scripts = record.Scripts;
    auto found = scripts.end();
    if (static_cast<size_t>(scriptIndex) < scripts.size() && SameScriptRecord(scripts[scriptIndex], script))
        found = scripts.begin() + scriptIndex;
    else
        found = std::find_if(scripts.begin(), scripts.end(),
                             [&script](const auto& aScript) { return SameScriptRecord(aScript, script); });
    if (found == scripts.end())
        return;
    scripts.erase(found);
    Fire(this, mSetReplicatorInfoRecordEvent, record);
}

// ---- General information -----------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::RefreshVersionInfo() {
    QLabel* upToDate = mLabelGeneralInformationApplicationUpToDate;
    mActionUpdate->hide();
    const QString installed = Ask(this, mGetInstalledProgramVersionEvent, QString());
    if (installed.isEmpty()) {
        SetTextAutoSize(mLabelGeneralInformationApplication,
                        Translate(QStringLiteral("$BrandApplication is not installed on this computer")));
        SetTextAutoSize(upToDate, Translate(QStringLiteral("You cannot update when running from a shared location")));
        return;
    }
    SetTextAutoSize(mLabelGeneralInformationApplication,
                    Translate(QStringLiteral("$BrandApplication version")) + u' ' + installed);
    const QString current = Ask(this, mGetSigninResultCurrentVersionEvent, QString());
    const QStringList betaVersions = CommaTextToStrings(Ask(this, mGetSigninResultBetaVersionsEvent, QString()));
    if (installed == current) {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("This application is up-to-date")));
    } else if (betaVersions.contains(installed, Qt::CaseInsensitive) || IsNewerVersion(installed, current)) {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("This is a beta version")));
    } else if (!Ask(this, mGetSigninResultCurrentVersionUpdateLinkEvent, QString()).isEmpty() &&
               QFileInfo::exists(mSystem.ProgramFolder + QStringLiteral("/Updater.exe"))) {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("A newer version is available")));
        SetLinkCaption(mActionUpdate, Translate(QStringLiteral("Update now")));
        mActionUpdate->move(upToDate->geometry().right() + 1 + 6, upToDate->y());
        mActionUpdate->show();
    } else {
        SetTextAutoSize(upToDate, Translate(QStringLiteral("Unable to update this application")));
    }
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowManual() {
    const QString manual = mSystem.ProgramFolder + u'/' + BrandApplication + QStringLiteral(".pdf");
    if (!QFileInfo::exists(manual))
        return;
    qint64 processId = 0;
    ShellOpen(manual, QString(), mSystem.ProgramFolder, processId);
}

void TQuorvaneConfiguration2014ConfigurationForm::VisitWebsite() {
    // Only a web address: the shell would start a program that the setting named.
    const QUrl address(BrandWebsiteAddress);
    if (address.scheme() != u"https" && address.scheme() != u"http")
        return;
    qint64 processId = 0;
    ShellOpen(BrandWebsiteAddress, QString(), QString(), processId);
}

// ---- State bar ---------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::SelvorStateChanged() {
    QString text;
    switch (Ask(this, mGetSelvorStateEvent, eSelvorStateOK)) {
    case eSelvorStateOK:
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
    mLabelSelvorState->setText(Translate(text));
    mLabelSelvorState->show();
    mButtonSelvorReset->show();
    mLabelZARNState->hide();
    mButtonZARNStart->hide();
}

void TQuorvaneConfiguration2014ConfigurationForm::ZARNStateChanged() {
    RefreshZARNState();
}

void TQuorvaneConfiguration2014ConfigurationForm::ZARNMessageReceived() {
    mZARNLastMessageTick = mSystem.TickCount();
}

void TQuorvaneConfiguration2014ConfigurationForm::ZARNStartGracePeriod() {
    mZARNGraceTick = mSystem.TickCount();
}

void TQuorvaneConfiguration2014ConfigurationForm::SecondTick() {
    RefreshZARNState();
}

void TQuorvaneConfiguration2014ConfigurationForm::RefreshZARNState() {
    const quint32 now = mSystem.TickCount();
    // Elapsed time as an unsigned difference stays right when the tick count wraps between the two readings.
    const auto within = [now](const std::optional<quint32>& aTick, quint32 aLimit) {
        return aTick.has_value() && static_cast<quint32>(now - *aTick) < aLimit;
    };
    switch (Ask(this, mGetZARNStateEvent, quint32(0))) {
    case 0:
        ShowZARNState(QStringLiteral("The Zarn Synchronization Service is not installed"), true, true, QString(), 0);
        break;
    case 2:
    case 5:
        ShowZARNState(QStringLiteral("The Zarn Synchronization Service is starting"), false, true, QString(), 0);
        break;
    case cServiceRunning:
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
        ShowZARNState(QStringLiteral("The Zarn Synchronization Service is not running"), true, true,
                      QStringLiteral("Start"), 0);
        break;
    }
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowZARNState(const QString& aText, bool aRed, bool aEnabled,
                                                                const QString& aButtonCaption, int aButtonTag) {
    mLabelZARNState->setText(aText.isEmpty() ? QString() : Translate(aText));
    SetTextColor(mLabelZARNState, aRed ? Red() : QColor(Qt::black));
    mLabelZARNState->setEnabled(aEnabled);
    int right = mPanelZARNState->width() - cStateLabelMargin;
    if (aButtonCaption.isEmpty()) {
        mButtonZARNStart->hide();
    } else {
        mButtonZARNStart->setText(Translate(aButtonCaption));
        SetTagOf(mButtonZARNStart, aButtonTag);
        mButtonZARNStart->setVisible(mButtonSelvorReset->isHidden());
        right = mButtonZARNStart->x() - cStateLabelMargin;
    }
    mLabelZARNState->setGeometry(cStateLabelMargin, 2, right - cStateLabelMargin, 23);
}

void TQuorvaneConfiguration2014ConfigurationForm::ZARNStartClick() {
    const QString action = TagOf(mButtonZARNStart) == 1 ? QStringLiteral("restart") : QStringLiteral("start");
    mSystem.RunElevated(QStringLiteral("/usr/bin/systemctl"), {action, QStringLiteral("ZarnService")});
}
