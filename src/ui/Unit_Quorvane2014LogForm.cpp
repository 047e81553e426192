/*
 * Shows log lines in a read-only window and holds them back until that window exists. AddLogLine
 * writes to the form once there is one and to a queue before that; ShowLogForm creates the form,
 * replays the queue and empties it.
 */
#include "Unit_Quorvane2014LogForm.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TQuorvane2014LogForm::TQuorvane2014LogForm(QWidget* aParent)
    : QWidget(aParent, Qt::Window),
      mCheckBoxIgnoreKeepAlive(new QCheckBox(QStringLiteral("Ignore KeepAlive messages"))),
      mMemoLogs(new QPlainTextEdit) {
    setWindowTitle(QStringLiteral("Logs"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(779, 518);

    mCheckBoxIgnoreKeepAlive->setObjectName(QStringLiteral("CheckBox_IgnoreKeepAlive"));
    mMemoLogs->setObjectName(QStringLiteral("Memo_Logs"));
    mMemoLogs->setReadOnly(true);
    mMemoLogs->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMemoLogs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mMemoLogs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The limit counts text blocks, so a message with line breaks uses up several.
    mMemoLogs->setMaximumBlockCount(cMaxLines);

    // The two controls were created without a parent; adding them to this layout makes the form
    // their owner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(mCheckBoxIgnoreKeepAlive, 0, Qt::AlignRight);
    layout->addWidget(mMemoLogs, 1);
}

// The filter applies as a message arrives: ticking the box later leaves older lines in place, and
// skipped ones do not come back.
void TQuorvane2014LogForm::AddLog(const QString& aMessage) {
    // The service names its keep-alive as an event or as a response; both are filtered.
    if (mCheckBoxIgnoreKeepAlive->isChecked() && (aMessage.contains(QStringLiteral(R"("Response":"KeepAliveEvent")")) ||
                                                  aMessage.contains(QStringLiteral(R"("Event":"KeepAliveEvent")"))))
        return;
    mMemoLogs->appendPlainText(aMessage);
}

void TQuorvane2014LogFormOwner::AddLogLine(const QString& aText) {
    if (mLogForm) {
        mLogForm->AddLog(aText);
        return;
    }
    mLogQueue.append(aText);
    // Each call adds one entry, so dropping one is enough: 10001 goes back to 10000.
    if (mLogQueue.size() > TQuorvane2014LogForm::cMaxLines)
        mLogQueue.removeFirst();
}

void TQuorvane2014LogFormOwner::ShowLogForm() {
    if (!mLogForm) {
        mLogForm = std::make_unique<TQuorvane2014LogForm>();
        // Replayed before the window shows, while the new check box is still unticked, so no
        // waiting line is filtered out.
        for (const QString& line : std::as_const(mLogQueue))
            mLogForm->AddLog(line);
        mLogQueue.clear();
    }
    mLogForm->show();
    mLogForm->raise();
    mLogForm->activateWindow();
}
