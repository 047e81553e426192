#pragma once

#include "../wizard/WizardDriver.h"
#include "LocalServiceLinkFixture.h"
#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <string>
#include <utility>

// The program's own recognition wizard and pool, opened from the configuration window and driven where the user
// would be: inside the wizard's modal run. A dialog that the run opens in turn is answered by the next answer the
// test gave (none left: cancelled); a question is answered Yes.

namespace {

class WizardRunTest : public LocalServiceLinkTest, protected TWizardDriver {
protected:
    void SetUp() override {
        LocalServiceLinkTest::SetUp();
        TDialogService::SetOnModal([this](QDialog& aDialog) {
            if (mDialog != nullptr) {
                if (mAnswers.empty())
                    return static_cast<int>(QDialog::Rejected);
                const std::function<int(QDialog&)> answer = std::move(mAnswers.front());
                mAnswers.pop_front();
                return answer(aDialog);
            }
            mDialog = &aDialog;
            aDialog.show();
            if (mDrive)
                std::exchange(mDrive, nullptr)();
            if (aDialog.isVisible())
                aDialog.reject();
            mDialog = nullptr;
            return aDialog.result();
        });
        // A run left unfinished is left for good.
        TDialogService::SetOnMessage([](QWidget*, const TDialogMessage&) { return QMessageBox::Yes; });
    }
    void TearDown() override {
        TDialogService::SetOnModal({});
        TDialogService::SetOnMessage({});
        LocalServiceLinkTest::TearDown();
    }

    QWidget* DrivenWizard() const override { return mDialog; }

    // The window's entry, menu link or panel link named aName, as the keyboard triggers it.
    static void Trigger(const QString& aName) {
        auto* link = Window()->findChild<TKeyPressPanel*>(aName);
        ASSERT_NE(link, nullptr) << aName.toStdString();
        QTest::keyClick(link, Qt::Key_Return);
    }

    // Opens the wizard through aLink and runs aDrive inside its modal run.
    void RunWizard(const QString& aLink, std::function<void()> aDrive) {
        mDrive = std::move(aDrive);
        Trigger(aLink);
        EXPECT_FALSE(mDrive) << "the wizard did not open";
    }

    // What a page needs before Next may be pressed; the test fills it in here.
    virtual void FillPage() {}
    // The page shown, for a run that stopped on it.
    virtual std::string PageDescription() { return "step " + std::to_string(Step()); }

    // Next until aStep is shown, each page filled in as it needs; a scripts page without script is skipped.
    void NextUntil(TQuorvane2014ConfigurationStepEnum aStep) {
        for (int page = 0; page < 10 && Step() != aStep; ++page) {
            mScriptsPassed = mScriptsPassed || Step() == eQuorvane2014ConfigurationStepScripts;
            if (SkipEmptyScriptsPage())
                continue;
            ASSERT_TRUE(Until([this] {
                FillPage();
                return Button("Button_Next")->isEnabled();
            })) << PageDescription();
            Next();
        }
        ASSERT_EQ(Step(), aStep);
    }

    // The next dialog of the run: aAnswer fills it in and gives its result.
    void AnswerDialog(std::function<int(QDialog&)> aAnswer) { mAnswers.push_back(std::move(aAnswer)); }

    QDialog* mDialog = nullptr;
    std::function<void()> mDrive;
    std::deque<std::function<int(QDialog&)>> mAnswers;
    // Whether a scripts page was shown on the way.
    bool mScriptsPassed = false;
};

} // namespace
