#pragma once

#include <QWidget>

class QLabel;

// The borderless window that tells what signing in is doing; it stays above other windows without taking the focus.
class TQuorvaneConfiguration2014SplashForm : public QWidget {
public:
    explicit TQuorvaneConfiguration2014SplashForm(QWidget* aOwner = nullptr);

    // Puts both texts up and repaints at once, as the caller is busy until the next step.
    void ShowState(const QString& aHeader, const QString& aSubheader);

protected:
    void showEvent(QShowEvent* aEvent) override;
    void moveEvent(QMoveEvent* aEvent) override;

private:
    QWidget* mPanelBack;
    QLabel* mLabelHeader;
    QLabel* mLabelSubHeader;
};
