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
    // The log keeps this many of the newest lines, in the window and while it waits for it, so that a long run
    // does not make it grow without end.
    static constexpr int cMaxLines = 10000;

    explicit TQuorvane2014LogForm(QWidget* aParent = nullptr);

    // Appends aMessage as the last line, unless keep-alive messages are being ignored and it is one; the oldest
    // line goes beyond cMaxLines.
    void AddLog(const QString& aMessage);

private:
    QCheckBox* mCheckBoxIgnoreKeepAlive;
    QPlainTextEdit* mMemoLogs;
};

// The controller's end of the log window: lines written before the window first opens wait, in order (the newest
// cMaxLines of them), and go into it when it is created.
class TQuorvane2014LogFormOwner {
public:
    // The single entry for local log lines.
    void AddLogLine(const QString& aText);
    // Creates the window on first use and brings it up; closing it only hides it.
    void ShowLogForm();

    TQuorvane2014LogForm* LogForm() const { return mLogForm.get(); }
    // The lines that wait for the window.
    const QStringList& LogQueue() const { return mLogQueue; }

private:
    std::unique_ptr<TQuorvane2014LogForm> mLogForm;
    QStringList mLogQueue;
};
