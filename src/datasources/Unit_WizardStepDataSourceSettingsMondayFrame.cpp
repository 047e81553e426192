/*
 * Collects an API token and a domain, fetches the boards they reach, and keeps the id of the one
 * picked. The button sends an info request named cBoards; DatasourceRequestInfoResponse reads the
 * answer through ReadBoards into mBoards and fills the combo box in the same order, so that a row
 * number indexes mBoards. mBoardId is the current selection, which readiness and the saved
 * settings use, while mChosenBoardId remembers which board to select again in a later list.
 */
#include "Unit_WizardStepDataSourceSettingsMondayFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Used three ways: as the request name, as the value expected in mWaitingForInfo, and as the key
// of the object ReadBoards looks for in the answer.
const QString cBoards = QStringLiteral("Boards");
constexpr int cInputLeft = 104;
constexpr int cButtonLeft = 423;
constexpr int cButtonWidth = 150;
constexpr int cStateTop = 150;

} // namespace

TWizardStepDataSourceSettingsMondayFrame::TWizardStepDataSourceSettingsMondayFrame(QWidget* aOwner,
                                                                                   const QString& aDatasourceIdentifier,
                                                                                   const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mLabelApiToken(MakeCaption(this, QStringLiteral("Label_ApiToken"), 12, 51)),
      mEditApiToken(MakeSettingEdit(this, QStringLiteral("Edit_ApiToken"), QRect(cInputLeft, 48, 313, 21), true)),
      mLabelDomain(MakeCaption(this, QStringLiteral("Label_Domain"), 12, 78)),
      mEditDomain(MakeSettingEdit(this, QStringLiteral("Edit_Domain"), QRect(cInputLeft, 75, 313, 21))),
      mLabelBoard(MakeCaption(this, QStringLiteral("Label_Board"), 12, 105)),
      mComboBoxBoards(MakeDropDownList(this, QStringLiteral("ComboBox_Boards"), QRect(cInputLeft, 102, 313, 21))),
      mButtonGetBoards(
          MakeButton(this, QStringLiteral("Button_GetBoards"), QRect(cButtonLeft, 100, cButtonWidth, 25))) {
    // Stays disabled until SettingEditChanged finds more than blanks in both edits.
    mButtonGetBoards->setEnabled(false);
    for (QLineEdit* edit : {mEditApiToken, mEditDomain})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Also fires when code changes the selection, so the refill in DatasourceRequestInfoResponse
    // blocks it and sets mBoardId itself.
    connect(mComboBoxBoards, &QComboBox::currentIndexChanged, this, [this] { ComboBox_BoardsChange(); });
    connect(mButtonGetBoards, &QPushButton::clicked, this, [this] { Button_GetBoardsClick(); });
}

void TWizardStepDataSourceSettingsMondayFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetCaption(mLabelApiToken, FireTranslateEvent(QStringLiteral("API token")));
    SetCaption(mLabelDomain, FireTranslateEvent(QStringLiteral("Domain")));
    SetCaption(mLabelBoard, FireTranslateEvent(QStringLiteral("Board")));
    // Done after the captions are set, as their widths depend on the language.
    FitInputColumn({mLabelApiToken, mLabelDomain, mLabelBoard},
                   {{mEditApiToken, cInputLeft},
                    {mEditDomain, cInputLeft},
                    {mComboBoxBoards, cInputLeft},
                    {mButtonGetBoards, cButtonLeft}},
                   cInputLeft);
    SetButtonTextAtLeft(mButtonGetBoards, FireTranslateEvent(QStringLiteral("Get available boards")), cButtonWidth);
}

// mBoardId is filled from a fetched list only, so restored settings need a board request before
// the page is ready.
bool TWizardStepDataSourceSettingsMondayFrame::ReadyToProceed() const {
    return !mEditApiToken->text().isEmpty() && !mEditDomain->text().isEmpty() && !mBoardId.isEmpty();
}

void TWizardStepDataSourceSettingsMondayFrame::SettingEditChanged() {
    // A message about the earlier token or domain no longer applies once either is edited.
    SetStateText(QString(), false);
    mButtonGetBoards->setEnabled(!mEditApiToken->text().trimmed().isEmpty() &&
                                 !mEditDomain->text().trimmed().isEmpty());
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsMondayFrame::ComboBox_BoardsChange() {
    SetStateText(QString(), false);
    const int index = mComboBoxBoards->currentIndex();
    // Index -1, as after clearing the box, gives an empty id; the bound keeps mBoards from being
    // read past its end.
    mBoardId = index >= 0 && index < static_cast<int>(mBoards.size()) ? mBoards[index].first : QString();
    // An empty selection does not erase the remembered board, which may still turn up in the next
    // list.
    if (!mBoardId.isEmpty())
        mChosenBoardId = mBoardId;
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsMondayFrame::Button_GetBoardsClick() {
    RequestDatasourceInfo(cBoards);
    ShowStateTextAt(FireTranslateEvent(QStringLiteral("Requesting boards")), true, 12, cStateTop);
}

void TWizardStepDataSourceSettingsMondayFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                             const TJsonValue* aInfoResult) {
    if (mWaitingForInfo == cBoards) {
        {
            SetStateText(QString(), false);
            // Adding the first item to an empty combo box makes it current; unblocked, that would
            // run ComboBox_BoardsChange and replace mChosenBoardId with the first board before the
            // search below.
            const QSignalBlocker blocker(mComboBoxBoards);
            // Emptied whatever the outcome, so a failed answer leaves no old boards to choose
            // from.
            mBoards.clear();
            mComboBoxBoards->clear();
            QString error;
            if (!aFailReason.isEmpty()) {
                ShowStateTextAt(aFailReason, false, 12, cStateTop);
            } else if (aInfoResult == nullptr) {
                ShowStateTextAt(FireTranslateEvent(QStringLiteral("An error occurred while executing this request")),
                                false, 12, cStateTop);
            } else if (!ReadBoards(*aInfoResult, error)) {
                ShowStateTextAt(QStringLiteral("Response error: ") + error, false, 12, cStateTop);
            } else {
                // The box is filled only after the whole reply was read, so an error halfway shows
                // no boards at all.
                for (const auto& board : mBoards)
                    mComboBoxBoards->addItem(board.second);
                // The stored or chosen board stays chosen when the new list has it.
                const auto chosen = std::find_if(mBoards.begin(), mBoards.end(), [this](const auto& aBoard) {
                    // The empty test keeps a board with an empty id from matching when nothing is
                    // remembered.
                    return !mChosenBoardId.isEmpty() && aBoard.first == mChosenBoardId;
                });
                // With ids 17, 23, 42 and 23 remembered, row 1 is selected; if 23 is gone, row 0
                // is, and mChosenBoardId still holds 23 for a later list.
                if (!mBoards.empty())
                    mComboBoxBoards->setCurrentIndex(
                        chosen != mBoards.end() ? static_cast<int>(chosen - mBoards.begin()) : 0);
            }
            // Does the blocked handler's work for mBoardId. Each row has its entry in mBoards, so
            // a non-negative index is within range; after an error the box is empty and the id
            // becomes empty.
            const int index = mComboBoxBoards->currentIndex();
            mBoardId = index >= 0 ? mBoards[index].first : QString();
        }
        // Fired once, after mBoardId is settled, so listeners do not see a half-filled list.
        FireStateChangedEvent();
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

bool TWizardStepDataSourceSettingsMondayFrame::ReadBoards(const TJsonValue& aInfoResult, QString& aError) {
    const TJsonValue* boards = ReadJsonObject(aInfoResult, cBoards);
    if (boards == nullptr) {
        aError = QStringLiteral("the reply has no \"Boards\" object");
        return false;
    }
    // Names and Items run in parallel: {"17": "Sales"} gives id 17 with the name Sales.
    for (int index = 0; index < boards->Count(); ++index) {
        const QString& id = boards->Names()[index];
        const TJsonValue& name = boards->Items()[index];
        // One name of another type rejects the reply, and the message carries that board's id.
        if (!name.IsString()) {
            aError = QStringLiteral("the name of board \"%1\" is not a text").arg(id);
            return false;
        }
        AssignNameValue(mBoards, id, name.Text());
    }
    return true;
}

void TWizardStepDataSourceSettingsMondayFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowCheckingTextAt(cStateTop);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsMondayFrame::DatasourceSettings() const {
    return {{QStringLiteral("ApiToken"), mEditApiToken->text()},
            {QStringLiteral("Domain"), mEditDomain->text()},
            {QStringLiteral("BoardId"), mBoardId}};
}

void TWizardStepDataSourceSettingsMondayFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // Leaves mBoardId and the combo box alone; the remembered id takes effect when the next list
    // is read.
    mChosenBoardId = GetIdentifierValue(aValue, QStringLiteral("BoardId"), QString()).toString();
    mEditApiToken->setText(GetIdentifierValue(aValue, QStringLiteral("ApiToken"), QString()).toString());
    mEditDomain->setText(GetIdentifierValue(aValue, QStringLiteral("Domain"), QString()).toString());
    FireStateChangedEvent();
}
