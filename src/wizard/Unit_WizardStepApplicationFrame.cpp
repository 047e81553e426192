/*
 * Shows the presets of a folder as a searchable icon list and keeps the name of the chosen one.
 * Initialize reads the names and icons into mPresets, and ApplyFilter rebuilds the list from there
 * when the search text changes, without reading the folder again. A click, the Enter key and the
 * custom button all end in Choose, which stores the name and then asks for the next page.
 * PlaceControls lays the page out from the header's width and the page's size.
 */
#include "Unit_WizardStepApplicationFrame.h"

#include "Unit_ApplicationPresets.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace {

constexpr int cIconSize = 64;

// Sorted by caption ignoring case, as the list of a file folder is.
class TApplicationItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;

    // sortItems orders the items through this operator. "beta" comes before "Gamma" here, which a
    // comparison by character code would turn round.
    bool operator<(const QListWidgetItem& aOther) const override {
        return text().compare(aOther.text(), Qt::CaseInsensitive) < 0;
    }
};

// The preset's icon, or a white square when it has none or it cannot be read.
QIcon PresetIcon(const QString& aFolder, const QString& aDisplayName) {
    const QString file = FindFileInFolder(aFolder, aDisplayName + QStringLiteral(".png"));
    QImage image;
    if (!file.isEmpty())
        image = QImageReader(QDir(aFolder).filePath(file)).read();
    // A missing file and a failed read both leave the image null, so this one test covers both.
    if (image.isNull()) {
        image = QImage(cIconSize, cIconSize, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // The proportions are kept: a picture of 128 x 64 becomes 64 x 32 and is not stretched to a
    // square.
    return QIcon(QPixmap::fromImage(image.scaled(cIconSize, cIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

TWizardStepApplicationFrame::TWizardStepApplicationFrame(QWidget* aOwner, const QString& aApplicationsFolder)
    : TWizardStepFrame(aOwner), mApplicationsFolder(aApplicationsFolder), mListViewApplications(new QListWidget(this)),
      mEditSearch(new QLineEdit(this)), mButtonCustomApplication(new QCommandLinkButton(this)) {
    mListViewApplications->setObjectName(QStringLiteral("ListView_Applications"));
    mListViewApplications->setGeometry(12, 52, 734, 337);
    mListViewApplications->setViewMode(QListView::IconMode);
    mListViewApplications->setIconSize(QSize(cIconSize, cIconSize));
    mListViewApplications->setGridSize(QSize(120, 104));
    mListViewApplications->setMovement(QListView::Static);
    mListViewApplications->setResizeMode(QListView::Adjust);
    mListViewApplications->setWordWrap(true);
    mListViewApplications->setSelectionMode(QAbstractItemView::SingleSelection);
    mListViewApplications->viewport()->setCursor(Qt::PointingHandCursor);
    QPalette white = mListViewApplications->palette();
    white.setColor(QPalette::Base, Qt::white);
    mListViewApplications->setPalette(white);
    // Key events go to the list and not to the page, so the page watches them in eventFilter.
    mListViewApplications->installEventFilter(this);
    connect(mListViewApplications, &QListWidget::itemClicked, this, [this] {
        QListWidgetItem* item = mListViewApplications->currentItem();
        if (item == nullptr)
            return;
        // Reading the preset and building the next page takes a moment.
        QPointer<QWidget> viewport = mListViewApplications->viewport();
        // Should the page be destroyed while Choose runs, the QPointer turns null and the cursor
        // is left alone; a plain pointer would dangle.
        viewport->setCursor(Qt::WaitCursor);
        Choose(item->text());
        if (viewport)
            viewport->setCursor(Qt::PointingHandCursor);
    });

    mEditSearch->setObjectName(QStringLiteral("Edit_Search"));
    mEditSearch->setGeometry(584, 25, 162, 21);
    mEditSearch->setPlaceholderText(QStringLiteral("Search"));
    connect(mEditSearch, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });

    mButtonCustomApplication->setObjectName(QStringLiteral("Button_CustomApplication"));
    mButtonCustomApplication->setGeometry(12, 395, 734, 58);
    connect(mButtonCustomApplication, &QCommandLinkButton::clicked, this, [this] { Choose(QString()); });
}

void TWizardStepApplicationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Choose an application preset or configure a custom set")));
    mButtonCustomApplication->setText(FireTranslateEvent(QStringLiteral("Custom configuration")));
    mButtonCustomApplication->setDescription(
        FireTranslateEvent(QStringLiteral("Configure recognition and scripts manually")));
    mEditSearch->setPlaceholderText(FireTranslateEvent(QStringLiteral("Search")));
    // A translated header can have another width, and that decides where the search box goes.
    PlaceControls();
}

void TWizardStepApplicationFrame::AdjustLayout() {
    TWizardStepFrame::AdjustLayout();
    PlaceControls();
    mListViewApplications->sortItems();
}

void TWizardStepApplicationFrame::PlaceControls() {
    // A header too long to leave the search box beside it puts the box below it, and the list below the box.
    constexpr int searchLeft = 584;
    // With the header at x 12, a width of 560 gives 580 and the box stays beside it; a width of
    // 570 gives 590, past 584, and the box moves below.
    const bool beside = mLabelHeader->x() + GetHeaderWidth() + 8 <= searchLeft;
    mEditSearch->move(searchLeft, beside ? 25 : mLabelHeader->geometry().bottom() + 5);
    // bottom() is top + height - 1, so a box at 25 with a height of 21 gives 45 + 7 = 52, the same
    // distance as in the fixed case.
    const int listTop = beside ? 52 : mEditSearch->geometry().bottom() + 7;
    // The list keeps its margins on every side, the button its margins left, right and below.
    mListViewApplications->setGeometry(12, listTop, width() - 24, height() - listTop - 109);
    // The button ends 45 above the lower edge. The 109 taken off the list's height is 45 + 58 plus
    // a gap of 6: on a page 498 high the list ends at 389 and the button starts at 395.
    mButtonCustomApplication->setGeometry(12, height() - 45 - 58, width() - 24, 58);
}

void TWizardStepApplicationFrame::Initialize() {
    TWizardStepFrame::Initialize();
    mPresets.clear();
    for (QString name : ListApplicationPresets(mApplicationsFolder)) {
        // The name must not be empty here. The changed spelling becomes the caption, and so also
        // the name that Choose stores.
        name[0] = name[0].toUpper();
        mPresets.emplace_back(name, PresetIcon(mApplicationsFolder, name));
    }
    // The search box is not cleared, so text left in it still filters the new list.
    ApplyFilter();
}

void TWizardStepApplicationFrame::ApplyFilter() {
    mListViewApplications->clear();
    // Blanks at the ends and case do not count: " Ab " finds each name with "ab" anywhere in it,
    // and blanks alone show the whole list.
    const QString search = mEditSearch->text().trimmed().toLower();
    QListWidgetItem* first = nullptr;
    for (const auto& [name, icon] : mPresets) {
        if (!search.isEmpty() && !name.toLower().contains(search))
            continue;
        // The list given as parent takes the item in and owns it. The next clear() deletes it, so
        // no item pointer may be kept beyond that.
        auto* item = new TApplicationItem(icon, name, mListViewApplications);
        if (first == nullptr)
            first = item;
    }
    mListViewApplications->sortItems();
    // Sorting moves the items without recreating them, so the pointer still holds. The current
    // item is what Enter chooses; without a match there is none, and eventFilter ignores the key.
    if (first != nullptr)
        mListViewApplications->setCurrentItem(first);
}

void TWizardStepApplicationFrame::Choose(const QString& aApplication) {
    mSelectedApplication = aApplication;
    FireCommandNextEvent(false);
}

bool TWizardStepApplicationFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == mListViewApplications && aEvent->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        QListWidgetItem* item = mListViewApplications->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item != nullptr)
            Choose(item->text());
    }
    return TWizardStepFrame::eventFilter(aWatched, aEvent);
}
