#pragma once

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Opens the notification page's field menu through its button and chooses the entry shown as aShown.
inline void ChooseFromFieldMenu(QWidget* aPage, const QString& aShown) {
    auto* button = aPage->findChild<QPushButton*>("Button_AddField");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    auto* menu = aPage->findChild<QMenu*>("PopupMenu_Field");
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->iconText() == aShown) {
            action->trigger();
            menu->close();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << aShown.toStdString();
}
