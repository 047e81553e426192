#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QPlainTextEdit;

// The support window with the tool's local traffic log, one line per logged message. The local service opens it;
// the tool offers it nowhere itself.
class TQuorvane2014LogForm : public QWidget {
public:
    explicit TQuorvane2014LogForm(QWidget* aParent = nullptr);

    // Appends aMessage as the last line, unless keep-alive messages are being ignored and it is one.
    void AddLog(const QString& aMessage);

private:
    QCheckBox* mCheckBoxIgnoreKeepAlive;
    QPlainTextEdit* mMemoLogs;
};

// The controller's end of the log window: lines written before the window first opens wait, in order, and go
// into it when it is created.
class TQuorvane2014LogFormOwner {
public:
    // The single entry for local log lines.
    void AddLogLine(const QString& aText);
    // Creates the window on first use and brings it up; closing it only hides it.
    void ShowLogForm();

    TQuorvane2014LogForm* LogForm() const { return mLogForm.get(); }

private:
    std::unique_ptr<TQuorvane2014LogForm> mLogForm;
    QStringList mLogQueue;
};
