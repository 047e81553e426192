#pragma once

#include "Unit_DialogService.h"

#include <QStringList>

#include <gtest/gtest.h>

// While it lives, every message box is answered Ok in place of the user, and the texts of the error boxes are kept;
// any other box fails the test.
class TScopedErrorBoxRecorder {
public:
    TScopedErrorBoxRecorder() {
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            EXPECT_EQ(aMessage.Kind, eDialogError) << aMessage.Text.toStdString();
            mShown << aMessage.Text;
            return QMessageBox::Ok;
        });
    }
    ~TScopedErrorBoxRecorder() { TDialogService::SetOnMessage({}); }
    TScopedErrorBoxRecorder(const TScopedErrorBoxRecorder&) = delete;
    TScopedErrorBoxRecorder& operator=(const TScopedErrorBoxRecorder&) = delete;

    QStringList& Shown() { return mShown; }

private:
    QStringList mShown;
};
