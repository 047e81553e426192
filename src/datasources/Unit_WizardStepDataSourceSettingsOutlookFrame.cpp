/*
 * Lets the user tick Outlook address books and turns the ticks into one tab-separated setting of
 * entry ids. Initialize asks for the address books, and DatasourceRequestInfoResponse fills the
 * list from the reply. The visible rows and mListViewEntryIds run in parallel: row i belongs to id
 * i, and DatasourceSettings relies on that pairing. Written settings may arrive before or after
 * the reply, so their ids are kept for the filling and also applied at once to rows that already
 * exist.
 */
#include "Unit_WizardStepDataSourceSettingsOutlookFrame.h"

#include "Unit_Quorvane2014CommunicationJson.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

const QString cAddressBooksInfo = QStringLiteral("AddressBooks");
const QString cEntryIdsKey = QStringLiteral("AddressBookEntryIdsDelimited");
// Shared by the list and the state text, so progress and errors appear where the list will be.
constexpr int cListTop = 55;

} // namespace

TWizardStepDataSourceSettingsOutlookFrame::TWizardStepDataSourceSettingsOutlookFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mListViewAddressBooksSettings(new QTreeWidget(this)) {
    QTreeWidget* list = mListViewAddressBooksSettings;
    list->setObjectName(QStringLiteral("ListView_AddressBooksSettings"));
    list->setGeometry(12, cListTop, 725, 130);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("# Contacts")});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting would move the rows but not mListViewEntryIds, and ticks would then be saved under
    // the ids of other books.
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    list->setColumnWidth(0, 356);
    list->setColumnWidth(1, 81);
    // Stays hidden until a reply was read to its end; DatasourceSettings takes a hidden list to
    // mean that there is nothing to report.
    list->hide();
    // itemChanged also comes from ticks set in code, which is why AddAddressBooks blocks the
    // list's signals while it fills.
    QObject::connect(list, &QTreeWidget::itemChanged, this, [this] { FireStateChangedEvent(); });
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsOutlookFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetHeaderCaption(
        FireTranslateEvent(QStringLiteral("Choose the Outlook address books containing the contact information")));
    mListViewAddressBooksSettings->setHeaderLabels(
        {FireTranslateEvent(QStringLiteral("Name")),
         QStringLiteral("# ") + FireTranslateEvent(QStringLiteral("Contacts"))});
}

void TWizardStepDataSourceSettingsOutlookFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                              const TJsonValue* aInfoResult) {
    if (mWaitingForInfo == cAddressBooksInfo) {
        {
            const QSignalBlocker clearing(mListViewAddressBooksSettings);
            mListViewAddressBooksSettings->clear();
        }
        // Emptied together with the rows, so that a repeated reply starts again with matching
        // indexes.
        mListViewEntryIds.clear();
        if (!aFailReason.isEmpty()) {
            // The reason is shown as received, whereas the fixed texts below go through ShowError
            // and are translated.
            ShowStateTextAt(aFailReason, false, 12, cListTop);
            FireStateChangedEvent();
        } else if (aInfoResult == nullptr) {
            ShowError(QStringLiteral("An error occurred while executing this request"));
        } else if (!AddAddressBooks(*aInfoResult)) {
            // What was read stays, but nothing is pending any more.
            ShowError(QStringLiteral("An error occurred while executing this request"));
        } else {
            ShowStateTextAt(QString(), false, 12, cListTop);
            mListViewAddressBooksSettings->show();
            mListViewAddressBooksSettings->setColumnWidth(0, 400);
            mListViewAddressBooksSettings->setColumnWidth(1, 100);
        }
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

void TWizardStepDataSourceSettingsOutlookFrame::Initialize() {
    TWizardStepDataSourceSettingsFrame::Initialize();
    RequestDatasourceInfo(cAddressBooksInfo);
    ShowStateTextAt(QStringLiteral("Retrieving address book information"), true, 12, cListTop);
}

void TWizardStepDataSourceSettingsOutlookFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    // The name is filled in after translation, so a translated sentence can place $Application
    // where its grammar wants it. The list ends at 55 + 130 = 185, so 190 puts the text just below
    // it.
    ShowStateTextAt(
        ReplaceFirstApplication(FireTranslateEvent(QStringLiteral("Checking $Application")), mDatasourceHeader), true,
        12, 190);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOutlookFrame::DatasourceSettings() const {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    // isHidden reports an explicit hide() and not whether the page is on screen, so the settings
    // can also be read while another wizard page is showing.
    if (mListViewAddressBooksSettings->isHidden())
        return settings;
    QStringList checked;
    // The second bound keeps the index inside mListViewEntryIds should a row have no id yet.
    for (int i = 0; i < mListViewAddressBooksSettings->topLevelItemCount() && i < mListViewEntryIds.size(); ++i)
        if (mListViewAddressBooksSettings->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.append(mListViewEntryIds[i]);
    // Ticked ids "A1" and "B2" are stored as "A1", a tab and "B2"; SetDatasourceSettings splits at
    // the same character, so both must change together.
    SetIdentifierValue(settings, cEntryIdsKey, checked.join(u'\t'));
    return settings;
}

void TWizardStepDataSourceSettingsOutlookFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // The invalid default tells a missing key from an empty value. Without the key
    // mWrittenEntryIds is left as it is, and if it was never set the counts decide the ticks; an
    // empty value gives an empty list, and a later reply ticks nothing.
    const QVariant value = GetIdentifierValue(aValue, cEntryIdsKey, QVariant());
    if (value.isValid()) {
        const QString text = value.toString();
        // Splitting an empty text would otherwise give one empty id, which would match a book that
        // came without an EntryId.
        mWrittenEntryIds = text.split(u'\t', Qt::SkipEmptyParts);
        // Has an effect when the reply came first; before that there are no ids to find, and
        // AddAddressBooks uses mWrittenEntryIds later.
        CheckEntryIds(*mWrittenEntryIds);
    }
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsOutlookFrame::resizeEvent(QResizeEvent* aEvent) {
    // At a page width of 758 the list gets 758 - 12 - 21 = 725, the width from the constructor.
    TWizardStepDataSourceSettingsFrame::resizeEvent(aEvent);
    // Anchored left, top and right.
    mListViewAddressBooksSettings->resize(width() - mListViewAddressBooksSettings->x() - 21,
                                          mListViewAddressBooksSettings->height());
}

// ---- The address books -------------------------------------------------------------------------------------

bool TWizardStepDataSourceSettingsOutlookFrame::AddAddressBooks(const TJsonValue& aResult) {
    const TJsonValue* books = aResult.Find(QStringLiteral("Result"));
    if (books == nullptr || !books->IsArray())
        return false;
    // Without the blocker setCheckState would fire a state change for a row whose id is not yet
    // appended.
    const QSignalBlocker filling(mListViewAddressBooksSettings);
    for (const TJsonValue& book : books->Items()) {
        // Rows added so far keep their ids, so the two lists still match after an early return.
        if (!book.IsObject())
            return false;
        const QString entryId = ReadJsonString(book, QStringLiteral("EntryId"), QString());
        const qint64 count = ReadJsonInteger(book, QStringLiteral("Count"), 0);
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto* item =
            new QTreeWidgetItem(mListViewAddressBooksSettings,
                                {ReadJsonString(book, QStringLiteral("Name"), QString()), QString::number(count)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Without written settings a book with 12 contacts starts ticked and one with 0 does not;
        // with them the count plays no part.
        const bool ticked = mWrittenEntryIds ? mWrittenEntryIds->contains(entryId) : count > 0;
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        mListViewEntryIds.append(entryId);
    }
    return true;
}

void TWizardStepDataSourceSettingsOutlookFrame::CheckEntryIds(const QStringList& aEntryIds) {
    for (const QString& entryId : aEntryIds) {
        // An empty id matches nothing, and of duplicate ids the first row is ticked. Other rows
        // keep their state.
        const qsizetype index = entryId.isEmpty() ? -1 : mListViewEntryIds.indexOf(entryId);
        if (index >= 0 && index < mListViewAddressBooksSettings->topLevelItemCount())
            mListViewAddressBooksSettings->topLevelItem(static_cast<int>(index))->setCheckState(0, Qt::Checked);
    }
}

void TWizardStepDataSourceSettingsOutlookFrame::ShowError(const QString& aText) {
    ShowStateTextAt(FireTranslateEvent(aText), false, 12, cListTop);
    FireStateChangedEvent();
}
