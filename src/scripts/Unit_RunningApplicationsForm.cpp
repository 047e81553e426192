/*
 * Builds a dialog that lists the captioned windows of running applications with their icons and
 * keeps the one the user picks. The constructor leaves the list empty, so Initialize has to run
 * before there is anything to choose. Each list row and its record in mActiveApplications are
 * added together and share one index. Accepting stores the current row's index, rejecting stores
 * -1, and the caption and path getters look the record up through that index.
 */
#include "Unit_RunningApplicationsForm.h"

#include "Unit_WindowSearch.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The caption of a system window that is never an application.
const QString cProgramManager = QStringLiteral("Program Manager");

int SmallIconSize() {
    return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
}

// The window's icon at the small-icon size; an empty icon when the window has none.
QIcon WindowIcon(TX11Window aWindow) {
    const int size = SmallIconSize();
    int width = 0;
    int height = 0;
    std::vector<quint32> pixels;
    // The pixel count is checked before the buffer is wrapped, since QImage would read past a
    // short one: a 48 by 48 icon needs 2304 values. The copy that follows is needed because the
    // image must outlive the local vector.
    if (!ReadWindowIcon(aWindow, size, width, height, pixels) || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return QIcon();
    // One ARGB value a pixel, row by row: the image's own layout.
    QImage image = QImage(reinterpret_cast<const uchar*>(pixels.data()), width, height, QImage::Format_ARGB32).copy();
    // Scaling blends neighbouring pixels; with premultiplied alpha the hidden colour of
    // transparent pixels does not bleed into the icon's edges.
    if (width != size || height != size)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TRunningApplicationsForm::TRunningApplicationsForm()
    : TSmallDialog(507, 366), mListViewApplications(new QTreeWidget(this)) {
    mListViewApplications->setObjectName(QStringLiteral("ListView_Applications"));
    mListViewApplications->setGeometry(8, 8, 489, 305);
    mListViewApplications->setColumnCount(1);
    mListViewApplications->setRootIsDecorated(false);
    mListViewApplications->setIconSize(QSize(SmallIconSize(), SmallIconSize()));
    mListViewApplications->header()->resizeSection(0, 629);
    mListViewApplications->viewport()->setCursor(Qt::PointingHandCursor);
    connect(mListViewApplications, &QTreeWidget::currentItemChanged, this, [this] { ListViewApplicationsChange(); });
    // A click on the row that is already current raises no currentItemChanged, so clicks are
    // handled too.
    connect(mListViewApplications, &QTreeWidget::itemClicked, this, [this] { ListViewApplicationsChange(); });
    // A double click on an entry chooses it, as OK does.
    mListViewApplications->viewport()->installEventFilter(this);
    ButtonOK()->setEnabled(false);
}

void TRunningApplicationsForm::Initialize() {
    TranslateCaptions(QStringLiteral("Choose an active application"));
    mListViewApplications->setHeaderLabels({Translate(QStringLiteral("Active applications"))});
    mListViewApplications->header()->resizeSection(0, 629);
    FillApplicationList();
}

void TRunningApplicationsForm::FillApplicationList() {
    mListViewApplications->clear();
    mActiveApplications.clear();
    for (const TApplicationWindowRecord& window : VisibleApplicationWindows()) {
        // A skipped window gets neither row nor record, which keeps the indexes equal: after "",
        // "Program Manager" and "Editor", the last is row 0 and record 0.
        if (window.Caption.isEmpty() || window.Caption == cProgramManager)
            continue;
        auto record = std::make_unique<TApplicationRecord>();
        record->Caption = window.Caption;
        record->Icon = WindowIcon(window.Window);
        record->ExePath = window.ExePath;
        auto* item = new QTreeWidgetItem(mListViewApplications, {record->Caption});
        item->setIcon(0, record->Icon);
        mActiveApplications.push_back(std::move(record));
    }
    // The user must pick a row deliberately. OK is disabled explicitly as well, because no change
    // is signalled when nothing was current.
    mListViewApplications->setCurrentItem(nullptr);
    ButtonOK()->setEnabled(false);
}

void TRunningApplicationsForm::ListViewApplicationsChange() {
    ButtonOK()->setEnabled(mListViewApplications->currentItem() != nullptr);
}

bool TRunningApplicationsForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == mListViewApplications->viewport() && aEvent->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(aEvent);
        QTreeWidgetItem* item = mListViewApplications->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && item != nullptr) {
            // Made current first, because accept() reads the current item. Other buttons and
            // clicks on empty space go to the base class.
            mListViewApplications->setCurrentItem(item);
            accept();
            return true;
        }
    }
    return TSmallDialog::eventFilter(aWatched, aEvent);
}

void TRunningApplicationsForm::accept() {
    QTreeWidgetItem* item = mListViewApplications->currentItem();
    // With no current row the dialog stays open and the stored index is unchanged.
    if (item == nullptr)
        return;
    mSelectedActiveApplicationIndex = mListViewApplications->indexOfTopLevelItem(item);
    TSmallDialog::accept();
}

void TRunningApplicationsForm::reject() {
    mSelectedActiveApplicationIndex = -1;
    TSmallDialog::reject();
}

// Returns null for -1 or an index past the end. The pointer is valid only until the list is filled
// again, which destroys the records.
const TApplicationRecord* TRunningApplicationsForm::SelectedApplication() const {
    if (mSelectedActiveApplicationIndex < 0 ||
        mSelectedActiveApplicationIndex >= static_cast<int>(mActiveApplications.size()))
        return nullptr;
    return mActiveApplications[mSelectedActiveApplicationIndex].get();
}

QString TRunningApplicationsForm::SelectedApplicationCaption() const {
    const TApplicationRecord* record = SelectedApplication();
    return record != nullptr ? record->Caption : QString();
}

QString TRunningApplicationsForm::SelectedApplicationExePath() const {
    const TApplicationRecord* record = SelectedApplication();
    return record != nullptr ? record->ExePath : QString();
}
