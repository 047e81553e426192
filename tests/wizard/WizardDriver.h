#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepFrame.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// Drives a recognition wizard through its window as a user does: its pages, its buttons and the choices on them.
class TWizardDriver {
protected:
    virtual ~TWizardDriver() = default;
    virtual QWidget* DrivenWizard() const = 0;

    // The pages of the run of the kind TPage, shown or not. (The pages have no meta-object of their own.)
    template <class TPage> std::vector<TPage*> Pages() {
        std::vector<TPage*> pages;
        for (QWidget* child :
             DrivenWizard()->findChild<QWidget*>("Panel_Main")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* page = dynamic_cast<TPage*>(child))
                pages.push_back(page);
        return pages;
    }

    // The one page shown.
    TWizardStepFrame* Visible() {
        TWizardStepFrame* visible = nullptr;
        for (TWizardStepFrame* page : Pages<TWizardStepFrame>()) {
            if (!page->isVisible())
                continue;
            EXPECT_EQ(visible, nullptr) << "two pages shown";
            visible = page;
        }
        EXPECT_NE(visible, nullptr) << "no page shown";
        return visible;
    }

    TQuorvane2014ConfigurationStepEnum Step() {
        TWizardStepFrame* page = Visible();
        return page != nullptr ? page->StepType() : eQuorvane2014ConfigurationStepUndefined;
    }

    // The page shown, which must be a TPage; the test ends when it is not.
    template <class TPage> TPage* VisibleAs() {
        auto* page = dynamic_cast<TPage*>(Visible());
        if (page == nullptr)
            throw std::runtime_error("the page shown is not the one expected");
        return page;
    }

    QPushButton* Button(const char* aName) { return DrivenWizard()->findChild<QPushButton*>(QString::fromLatin1(aName)); }

    void Click(QWidget* aWidget) {
        ASSERT_NE(aWidget, nullptr);
        ASSERT_TRUE(aWidget->isVisible() && aWidget->isEnabled()) << aWidget->objectName().toStdString();
        QTest::mouseClick(aWidget, Qt::LeftButton, {}, aWidget->rect().center());
    }

    void Next() { Click(Button("Button_Next")); }
    // On a scripts page that lists no script: "Do not configure an action right now". True when it was clicked.
    bool SkipEmptyScriptsPage() {
        if (Step() != eQuorvane2014ConfigurationStepScripts)
            return false;
        auto* skip = Visible()->findChild<QCommandLinkButton*>("Button_Skip");
        if (skip == nullptr || !skip->isVisible())
            return false;
        Click(skip);
        return true;
    }
    void Back() { Click(Button("Button_Back")); }

    // A command-link button of the visible page by its caption: custom configuration, a base method, a preset
    // data source.
    void CommandLink(const QString& aCaption) {
        for (auto* button : Visible()->findChildren<QCommandLinkButton*>())
            if (button->text() == aCaption)
                return Click(button);
        ADD_FAILURE() << "no button " << aCaption.toStdString();
    }

    void Custom() { Click(Visible()->findChild<QCommandLinkButton*>("Button_CustomApplication")); }

    void Preset(const QString& aName) {
        auto* list = Visible()->findChild<QListWidget*>("ListView_Applications");
        const QList<QListWidgetItem*> items = list->findItems(aName, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << aName.toStdString();
        list->scrollToItem(items.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
    }

    // An application-specific kind chosen in the type page's list, then Next.
    void ListKind(const QString& aHeader) {
        auto* list = Visible()->findChild<QListWidget*>("ListBox_ApplicationSpecific");
        const QList<QListWidgetItem*> items = list->findItems(aHeader, Qt::MatchExactly);
        ASSERT_FALSE(items.empty()) << aHeader.toStdString();
        list->setCurrentItem(items.front());
        Next();
    }

    TWizardStepDataSourceSettingsFrame* SettingsPage() { return VisibleAs<TWizardStepDataSourceSettingsFrame>(); }
    QString Header() { return Visible()->findChild<QLabel*>("Label_Header")->text(); }
};
