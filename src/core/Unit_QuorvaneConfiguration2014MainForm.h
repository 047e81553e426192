#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QCloseEvent;
class TQuorvaneConfiguration2014;

// The name by which a second start finds the first, and which the updater is told to close.
inline const QString SINGLE_INSTANCE_CLASS_NAME = QStringLiteral("Configuration2014_$$#QRV#$$");
// Posted by a second start to the first instance's hidden main window.
constexpr int WM_ACTIVATE_APPLICATION = 4025;

// The hidden main window: never shown, it owns the controller for the life of the application.
class TQuorvaneConfiguration2014MainForm : public QWidget {
public:
    TQuorvaneConfiguration2014MainForm();
    ~TQuorvaneConfiguration2014MainForm() override;

    void FormCreate(QObject* aSender);
    void FormDestroy(QObject* aSender);
    void FormCloseQuery(QObject* aSender, bool& aCanClose);
    void FormClose(QObject* aSender, QCloseEvent* aEvent);

protected:
    bool event(QEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    void WMActivateApplication();

    std::unique_ptr<TQuorvaneConfiguration2014> mQuorvaneConfiguration2014;
};
