/*
 * Page on which one data-source kind is chosen, either by a button or from a list. Initialize asks
 * for all kinds through events and spreads those not hidden over the two controls, placing the
 * list below the buttons. Both ways of choosing end in mSelectedDatasourceType, which decides
 * whether the page is ready. A button or a double click also moves on at once, while a plain
 * selection in the list only reports the new state.
 */
#include "Unit_WizardStepDataSourceTypeFrame.h"

#include "Unit_CommandLinkPanel.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>

TWizardStepDataSourceTypeFrame::TWizardStepDataSourceTypeFrame(QWidget* aOwner)
    : TWizardStepFrame(aOwner),
      mPanelBaseMethods(new TCommandLinkPanel(this, QStringLiteral("Panel_BaseMethods"), 3, 39, 370)),
      mLabelApplicationSpecific(new QLabel(this)), mListBoxApplicationSpecific(new QListWidget(this)) {
    // The tag is the index of the kind among all kinds, as Initialize passed it to AddButton. The
    // choice is stored before the step moves on, so that it can be read during the move.
    mPanelBaseMethods->SetOnChoice([this](int aTag) {
        mSelectedDatasourceType = FireGetDatasourceTypeIdentifierEvent(aTag);
        FireCommandNextEvent(false);
    });

    mLabelApplicationSpecific->setObjectName(QStringLiteral("Label_ApplicationSpecific"));
    mLabelApplicationSpecific->setGeometry(12, 43, 201, 13);

    mListBoxApplicationSpecific->setObjectName(QStringLiteral("ListBox_ApplicationSpecific"));
    mListBoxApplicationSpecific->setGeometry(12, 59, 361, 177);
    mListBoxApplicationSpecific->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(mListBoxApplicationSpecific, &QListWidget::itemSelectionChanged, this, [this] { ListChoice(); });
    connect(mListBoxApplicationSpecific, &QListWidget::itemDoubleClicked, this, [this] {
        // Read again because a double click on a row that is already selected sends no selection
        // change, and a button may have set another kind since.
        ListChoice();
        if (!mSelectedDatasourceType.isEmpty())
            FireCommandNextEvent(false);
    });
}

void TWizardStepDataSourceTypeFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(
        FireTranslateEvent(QStringLiteral("Choose how you want to link to this application's recognition")));
    mLabelApplicationSpecific->setText(FireTranslateEvent(QStringLiteral("Choose an application-specific method")));
    // A longer translation widens the label.
    mLabelApplicationSpecific->resize(std::max(201, mLabelApplicationSpecific->sizeHint().width()),
                                      std::max(13, mLabelApplicationSpecific->sizeHint().height()));
}

void TWizardStepDataSourceTypeFrame::Initialize() {
    TWizardStepFrame::Initialize();
    const int count = FireGetDatasourceTypeCountEvent();
    QStringList identifiers;
    for (int index = 0; index < count; ++index)
        identifiers.append(FireGetDatasourceTypeIdentifierEvent(index));

    // Removes the buttons of an earlier run, so Initialize can be called repeatedly without
    // doubling them.
    mPanelBaseMethods->Clear();
    for (int index = 0; index < count; ++index) {
        const QString& identifier = identifiers.at(index);
        // The index counts all kinds, not just the buttons. With a base kind at 0, a hidden one at
        // 1 and a base kind at 2, the buttons carry the tags 0 and 2, which the choice handler can
        // look up directly.
        if (FireGetDatasourceTypeBaseMethodEvent(identifier) && !FireGetDatasourceTypeHiddenMethodEvent(identifier))
            mPanelBaseMethods->AddButton(index, FireGetDatasourceTypeHeaderEvent(identifier),
                                         FireGetDatasourceTypeSubheaderEvent(identifier));
    }
    // Placed only after the buttons have been added, because the position is taken from the
    // panel's height at this moment.
    mLabelApplicationSpecific->move(mLabelApplicationSpecific->x(),
                                    mPanelBaseMethods->y() + mPanelBaseMethods->height() + 4);
    mListBoxApplicationSpecific->move(mListBoxApplicationSpecific->x(), mLabelApplicationSpecific->y() + 16);

    // Without the blocker, clearing a list with a selected row could run ListChoice, which would
    // empty the stored choice and report a state change in the middle of the filling.
    const QSignalBlocker filling(mListBoxApplicationSpecific);
    mListBoxApplicationSpecific->clear();
    // The list stays hidden unless the loop adds at least one entry, so no empty box is shown.
    mListBoxApplicationSpecific->hide();
    for (const QString& identifier : identifiers) {
        if (FireGetDatasourceTypeBaseMethodEvent(identifier) || FireGetDatasourceTypeHiddenMethodEvent(identifier))
            continue;
        mListBoxApplicationSpecific->addItem(FireGetDatasourceTypeHeaderEvent(identifier));
        mListBoxApplicationSpecific->show();
    }
}

void TWizardStepDataSourceTypeFrame::ListChoice() {
    const QList<QListWidgetItem*> selected = mListBoxApplicationSpecific->selectedItems();
    // Emptied first, so a lost selection or a header that matches no kind leaves the page not
    // ready.
    mSelectedDatasourceType.clear();
    if (!selected.isEmpty()) {
        const QString header = selected.first()->text();
        const int count = FireGetDatasourceTypeCountEvent();
        // The rows hold only the header text, so the identifier is found by asking for the kinds
        // again. The loop ends as soon as an identifier has been taken.
        for (int index = 0; index < count && mSelectedDatasourceType.isEmpty(); ++index) {
            const QString identifier = FireGetDatasourceTypeIdentifierEvent(index);
            if (FireGetDatasourceTypeHeaderEvent(identifier) == header)
                mSelectedDatasourceType = identifier;
        }
    }
    FireStateChangedEvent();
}
