#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"

#include "Unit_BrandingConfig.h"
#include "Unit_FormSupport.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.Private.h"

#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

// The menu on the left and the selection it shows on the right.

using namespace ConfigurationFormPrivate;

namespace {

constexpr int cEntryHeight = 26;
constexpr int cMenuIconLeft = 16;
constexpr int cMenuLinkLeft = 38;
constexpr int cMenuBottomLinksTop = 543;
constexpr int cMenuLinkSpacing = 22;
// Between the tab header and its rename icon, and between them and what stands to their right.
constexpr int cRenameGap = 9;
constexpr int cHeaderGap = 12;
// Nine blanks leave room for the entry's icon.
const QString cEntryIndent = QStringLiteral("         ");

// Each byte of the colour at three quarters, truncated.
QColor DarkenColor(const QColor& aColor) {
    return QColor(aColor.red() * 3 / 4, aColor.green() * 3 / 4, aColor.blue() * 3 / 4);
}

// White text, the hand cursor and the plain font, for a menu entry or for a holder of entries to pass on.
void SetMenuEntryLook(QWidget* aWidget) {
    SetTextColor(aWidget, Qt::white);
    aWidget->setCursor(Qt::PointingHandCursor);
    aWidget->setFont(PixelFont(BrandFontRegular, 13));
}

// Qt compares each newly shown widget with every sibling stacked above it before painting it: the menu's entries
// sit in holders of at most this many, and holders in holders, so that a long list is not compared entry by entry.
constexpr int cMenuFanOut = 64;

// Makes the holders for aCount entries under aParent, the first entry at aTop, and appends each entry's parent and
// top to aPlaces.
void PlaceMenuEntries(QWidget* aParent, int aTop, int aCount, std::vector<std::pair<QWidget*, int>>& aPlaces) {
    if (aCount <= cMenuFanOut) {
        for (int i = 0; i < aCount; ++i)
            aPlaces.emplace_back(aParent, aTop + i * cEntryHeight);
        return;
    }
    // Entries per holder: the fewest that keeps the holders within the fan-out.
    int span = cMenuFanOut;
    while (span * cMenuFanOut < aCount)
        span *= cMenuFanOut;
    for (int first = 0; first < aCount; first += span) {
        const int count = std::min(span, aCount - first);
        auto* holder = new QWidget(aParent);
        holder->setGeometry(0, aTop + first * cEntryHeight, cMenuWidth, count * cEntryHeight);
        holder->show();
        PlaceMenuEntries(holder, 0, count, aPlaces);
    }
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014ConfigurationForm::CreateMenu() {
    mPanelMenu = new QWidget(this);
    mPanelMenu->setObjectName(QStringLiteral("Panel_Menu"));
    mPanelMenu->setGeometry(0, 0, cMenuWidth, cClientHeight - cStateBarHeight);
    SetBackgroundColor(mPanelMenu, WindowsColorToQColor(BrandColorMain));

    QLabel* product = MakeLabel(mPanelMenu, QStringLiteral("Label_Product"), QPoint(16, 22), 21);
    SetTextColor(product, Qt::white);
    product->setText(BrandProductHeader);
    product->adjustSize();

    mMenuGeneralInformation = CreateMenuEntry(mPanelMenu, QStringLiteral("MenuGeneralInformation"), cPanelTop);
    SetMenuEntryLook(mMenuGeneralInformation);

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

TKeyPressPanel* TQuorvaneConfiguration2014ConfigurationForm::CreateMenuLink(const QString& aName,
                                                                            const QPoint& aPosition,
                                                                            const std::function<void()>& aAction) {
    TKeyPressPanel* link = CreateLinkPanel(mPanelMenu, QString(), BrandColorMain, BrandColorMenuLink, aPosition, 0,
                                           [aAction](QObject*) { aAction(); });
    link->setObjectName(aName);
    return link;
}

TKeyPressPanel* TQuorvaneConfiguration2014ConfigurationForm::CreateMenuEntry(QWidget* aParent, const QString& aName,
                                                                             int aTop) {
    auto* entry = new TKeyPressPanel(aParent);
    entry->setObjectName(aName);
    entry->setGeometry(0, aTop, cMenuWidth, cEntryHeight);
    entry->SetColor(WindowsColorToQColor(BrandColorMain));
    entry->setFocusPolicy(Qt::StrongFocus);
    const auto withEntry = [this](void (TKeyPressPanel::*aSet)(bool), bool aValue) {
        return [this, aSet, aValue](QObject* aSender) {
            auto* entry = static_cast<TKeyPressPanel*>(aSender);
            (entry->*aSet)(aValue);
            RefreshMenuHighlight(entry);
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

void TQuorvaneConfiguration2014ConfigurationForm::RepaintReplicators() {
    // The entry that has the keyboard focus hands it on to the new entry of the same item.
    std::optional<std::pair<QString, int>> focused;
    for (const auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        for (const TKeyPressPanel* entry : *entries)
            if (entry->hasFocus())
                focused.emplace(entry->StringTag(), entry->ExtraTag());
    // The lists are emptied first: nothing reaches for the entries while they go.
    mMenuReplicatorPanels.clear();
    mMenuCallFieldScriptPanels.clear();
    // One holder carries all entries, so that they go at once, and gives them their look; it is built hidden:
    // nothing is laid out or queued for painting entry by entry while a long list is made.
    delete mMenuEntries;
    mMenuEntries = new QWidget(mPanelMenu);
    mMenuEntries->setObjectName(QStringLiteral("Panel_MenuEntries"));
    SetMenuEntryLook(mMenuEntries);

    // Recognitions (script index -1) in list order, then the unlinked scripts.
    struct TItem {
        QString Caption;
        QString Id;
        int ScriptIndex;
        QString Image;
    };
    std::vector<TItem> items;
    const int count = Ask(this, mGetReplicatorCountEvent, 0);
    for (int i = 0; i < count; ++i) {
        const QString id = Ask(this, mGetReplicatorIdEvent, QString(), i);
        if (id == cDefaultScripts)
            continue;
        const TQuorvane2014CommunicationEventReplicatorInfoRecord record = ReplicatorInfoRecord(id);
        items.push_back(
            {record.ApplicationName, id, -1,
             record.Enabled ? QStringLiteral("REPLICATOR_20X20") : QStringLiteral("REPLICATOR_DISABLED_20X20")});
    }
    const TQuorvane2014CommunicationReplicatorScriptRecordArray scripts = ReplicatorInfoRecord(cDefaultScripts).Scripts;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const TQuorvane2014CommunicationReplicatorScriptRecord& script = scripts[i];
        QString image;
        if (!script.XmlApplication.isEmpty())
            image = script.Enabled ? QStringLiteral("REPLICATOR_20X20") : QStringLiteral("REPLICATOR_DISABLED_20X20");
        else
            image = script.Enabled ? QStringLiteral("ACTION_15X16") : QStringLiteral("ACTION_DISABLED_15X16");
        items.push_back({script.XmlApplication.isEmpty() ? script.Name : script.XmlApplication, cDefaultScripts,
                         static_cast<int>(i), image});
    }

    std::vector<std::pair<QWidget*, int>> places;
    places.reserve(items.size());
    PlaceMenuEntries(mMenuEntries, 0, static_cast<int>(items.size()), places);
    // Each picture is drawn once and shared by its entries.
    QHash<QString, QPixmap> pictures;
    for (size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        const bool recognition = item.ScriptIndex < 0;
        TKeyPressPanel* entry = CreateMenuEntry(places[i].first,
                                                recognition ? QStringLiteral("MenuReplicatorPanel")
                                                            : QStringLiteral("MenuCallFieldScriptPanel"),
                                                places[i].second);
        entry->SetCaption(cEntryIndent + item.Caption);
        entry->SetStringTag(item.Id);
        entry->SetExtraTag(item.ScriptIndex);
        auto picture = pictures.find(item.Image);
        if (picture == pictures.end())
            picture = pictures.insert(item.Image, ResourceImage(item.Image));
        // The mouse and clicks go through the icon to its entry.
        QLabel* image = MakeImage(entry, item.Image, picture.value(), QRect(6, 3, 16, 16));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->show();
        (recognition ? mMenuReplicatorPanels : mMenuCallFieldScriptPanels).push_back(entry);
    }

    // The keyboard walks the menu top to bottom. Qt looks back from the control it moves to the nearest one that
    // takes the focus: going from the last entry up, each placed right after the general entry, that is the entry
    // before it, where top down it would be every icon and holder passed so far.
    for (const auto* entries : {&mMenuCallFieldScriptPanels, &mMenuReplicatorPanels})
        for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry)
            setTabOrder(mMenuGeneralInformation, *entry);
    QWidget* last = mMenuGeneralInformation;
    for (const auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        if (!entries->empty())
            last = entries->back();
    setTabOrder(last, mActionAddReplicator);
    setTabOrder(mActionAddReplicator, mActionAddCallFieldScript);

    // The entries take their look while hidden, then show together.
    RefreshMenuHighlight();
    mMenuEntries->setGeometry(0, mMenuGeneralInformation->geometry().bottom() + 1, cMenuWidth,
                              static_cast<int>(items.size()) * cEntryHeight);
    mMenuEntries->show();
    LayOutMenuLinks();
    if (focused)
        for (const auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
            for (TKeyPressPanel* entry : *entries)
                if (entry->StringTag() == focused->first && entry->ExtraTag() == focused->second)
                    entry->setFocus();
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

void TQuorvaneConfiguration2014ConfigurationForm::RepaintOpenClient() {
    if (mActionOpenClient != nullptr)
        SetLinkCaption(mActionOpenClient, OpenClientCaption());
}

// ---- Menu and selection ------------------------------------------------------------------------------------

bool TQuorvaneConfiguration2014ConfigurationForm::SetSelection(const QString& aReplicatorId, int aScriptIndex) {
    if (aReplicatorId == mSelectedReplicatorId && aScriptIndex == mSelectedScriptIndex)
        return false;
    mSelectedReplicatorId = aReplicatorId;
    mSelectedScriptIndex = aScriptIndex;
    // A synchronisation error belongs to the recognition it was shown for.
    mSynchronizationMessage.clear();
    return true;
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowGeneralInformation() {
    SetSelection(QString(), -1);
    ShowPanel(mPanelGeneralInformation, 0);
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowReplicator(const QString& aReplicatorId) {
    // Showing the same recognition again (every list poll does) leaves the keyboard focus where the user put it.
    const bool changed = SetSelection(aReplicatorId, -1);
    ShowPanel(mPanelReplicatorSettings, 2);
    if (!changed || !isVisible())
        return;
    const auto entry =
        std::find_if(mMenuReplicatorPanels.begin(), mMenuReplicatorPanels.end(),
                     [&aReplicatorId](const TKeyPressPanel* aEntry) { return aEntry->StringTag() == aReplicatorId; });
    if (entry != mMenuReplicatorPanels.end())
        (*entry)->setFocus();
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowUnlinkedScript(int aScriptIndex) {
    SetSelection(cDefaultScripts, aScriptIndex);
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
    // The header and the rename icon end short of the user's name, address and sign-out link, which would cover them.
    int right = mActionSignOut->x();
    for (const QLabel* user : {mLabelUserName, mLabelUserId})
        if (!user->text().isEmpty())
            right = std::min(right, user->x());
    const int renameSpace = tag == 2 ? cRenameGap + mActionReplicatorRename->width() : 0;
    SetTextAutoSize(mLabelTabHeader, caption, right - cHeaderGap - renameSpace - mLabelTabHeader->x());
    mActionReplicatorRename->move(mLabelTabHeader->geometry().right() + 1 + cRenameGap,
                                  mLabelTabHeader->y() + (mLabelTabHeader->height() - 16) / 2);
    mActionReplicatorRename->setVisible(tag == 2);
}

void TQuorvaneConfiguration2014ConfigurationForm::RefreshMenuHighlight(TKeyPressPanel* aEntry) {
    const QColor menu = WindowsColorToQColor(BrandColorMain);
    const QColor shade = DarkenColor(menu);
    // Made once for a whole long menu; an entry whose look stays is not touched.
    const QFont regular = PixelFont(BrandFontRegular, 13);
    const QFont selectedBold = PixelFont(BrandFontBold, 13, true);
    const QFont selectedRegular = PixelFont(BrandFontRegular, 13, true);
    const auto paint = [&](TKeyPressPanel* aPanel) {
        bool selected = false;
        const QFont* selectedFont = &selectedBold;
        if (aPanel == mMenuGeneralInformation) {
            selected = !mPanelGeneralInformation->isHidden();
        } else {
            selected = aPanel->ExtraTag() == mSelectedScriptIndex && aPanel->StringTag() == mSelectedReplicatorId;
            if (aPanel->StringTag() == cDefaultScripts)
                selectedFont = &selectedRegular;
        }
        aPanel->SetColor(selected || aPanel->Tag() > 0 ? shade : menu);
        // Setting a font costs even when it is the same: most entries keep the one their holder gives them.
        const QFont& font = selected ? *selectedFont : regular;
        if (!(aPanel->font() == font))
            aPanel->setFont(font);
    };
    if (aEntry != nullptr) {
        paint(aEntry);
        return;
    }
    paint(mMenuGeneralInformation);
    for (const auto* entries : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        for (TKeyPressPanel* entry : *entries)
            paint(entry);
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
    const auto entries = static_cast<int>(mMenuReplicatorPanels.size() + mMenuCallFieldScriptPanels.size());
    const int top = mMenuGeneralInformation->geometry().bottom() + 1 + entries * cEntryHeight + 4;
    mImageAddReplicator->setGeometry(cMenuIconLeft, top, 16, 16);
    mImageAddCallFieldScript->setGeometry(cMenuIconLeft, top + cMenuLinkSpacing, 16, 16);
    mActionAddReplicator->move(cMenuLinkLeft, top + 1);
    mActionAddCallFieldScript->move(cMenuLinkLeft, top + cMenuLinkSpacing + 1);
}

void TQuorvaneConfiguration2014ConfigurationForm::ShowManual() {
    const QString manual = mSystem.ProgramFolder + u'/' + BrandApplication + QStringLiteral(".pdf");
    if (!QFileInfo::exists(manual))
        return;
    OpenOrShowFailure(this, manual, Translate(QStringLiteral("Unable to open the file")));
}

void TQuorvaneConfiguration2014ConfigurationForm::VisitWebsite() {
    // Only a web address: the shell would start a program that the setting named.
    const QUrl address(BrandWebsiteAddress);
    if (address.scheme() != u"https" && address.scheme() != u"http")
        return;
    OpenOrShowFailure(this, BrandWebsiteAddress, Translate(QStringLiteral("Unable to open the url")));
}
