#pragma once

#include "Unit_SmallDialog.h"

#include <QIcon>

#include <memory>
#include <vector>

class QTreeWidget;

// A running application as the list shows it.
struct TApplicationRecord {
    QString Caption;
    QIcon Icon;
    QString ExePath;
};

// Lists the visible windows of the running applications, from which one is chosen.
class TRunningApplicationsForm : public TSmallDialog {
public:
    TRunningApplicationsForm();

    // Translates the texts and fills the list.
    void Initialize();

    // The chosen application's caption and program path; empty when none was chosen.
    QString SelectedApplicationCaption() const;
    QString SelectedApplicationExePath() const;

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void FillApplicationList();
    void ListViewApplicationsChange();
    const TApplicationRecord* SelectedApplication() const;

    std::vector<std::unique_ptr<TApplicationRecord>> mActiveApplications;
    int mSelectedActiveApplicationIndex = -1;
    QTreeWidget* mListViewApplications;
};
