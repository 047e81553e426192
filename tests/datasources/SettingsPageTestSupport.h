#pragma once

#include "../ScopedSettingsFile.h"
#include "../TestApplication.h"
#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One settings page of the program on a page area of the wizard's size, its events recorded: the requests it sends,
// its state changes and its calls to go on. Texts handed to the translator come back marked with "~".

using TSettings = TQuorvane2014CommunicationIdentifierValueRecordArray;

struct TPageRequest {
    QString Kind;
    QString Id;
    TSettings Settings;
    int Count = 0; // test reads
    QString Info;  // info requests
};

// The settings as "key=value" lines in order, so that a failing check shows them.
inline QStringList SettingsLines(const TSettings& aSettings) {
    QStringList lines;
    for (const auto& entry : aSettings)
        lines << entry.Identifier + u'=' + entry.Value.toString();
    return lines;
}

template <class TPage> class SettingsPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // A new page of the kind aIdentifier under aHeader, initialised as the wizard does; nothing recorded yet.
    void MakePage(const QString& aIdentifier, const QString& aHeader) {
        mRequests.clear();
        mStateChanges = 0;
        mNexts.clear();
        mArea = std::make_unique<QWidget>();
        mArea->resize(758, 498);
        mPage = new TPage(mArea.get(), aIdentifier, aHeader);
        mPage->resize(758, 498);
        mPage->SetRequestIdentifierSource(mSource);
        mPage->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aKind, const QString& aId, const TSettings& aSettings, int aCount) {
                mRequests.push_back({aKind, aId, aSettings, aCount, QString()});
            });
        mPage->SetOnDatasourceRequestInfo([this](QObject*, const QString& aKind, const QString& aId,
                                                 const TSettings& aSettings, const QString& aInfo) {
            mRequests.push_back({aKind, aId, aSettings, 0, aInfo});
        });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnCommandNext([this](QObject*, bool aForce) { mNexts.push_back(aForce); });
        mPage->SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("~") + aText; });
        mPage->Initialize();
        mArea->show();
    }

    template <class TWidget> TWidget* Control(const QString& aName) const {
        auto* control = mPage->template findChild<TWidget*>(aName);
        if (control == nullptr)
            ADD_FAILURE() << "no control " << aName.toStdString();
        return control;
    }

    QString StateText() const { return Control<QLabel>(QStringLiteral("Label_State"))->text(); }
    QPoint StatePlace() const { return Control<QLabel>(QStringLiteral("Label_State"))->pos(); }

    // Types aText into the edit aName as a user does, replacing what it held.
    void Type(const QString& aName, const QString& aText) {
        QLineEdit* edit = Control<QLineEdit>(aName);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // QTest types only ASCII; other letters go in as an input method would put them.
        for (const QChar letter : aText) {
            if (letter.unicode() < 0x80)
                QTest::keyClick(edit, letter.toLatin1());
            else
                edit->insert(letter);
        }
    }

    // The answer to the last request: aJson parsed (nullptr: no result object) with aFailReason.
    void AnswerInfo(const char* aJson, const QString& aFailReason = QString()) {
        ASSERT_FALSE(mRequests.empty());
        TJsonValue result;
        ASSERT_TRUE(aJson == nullptr || JsonParse(QByteArray(aJson), result)) << aJson;
        EXPECT_TRUE(mPage->DeliverDatasourceRequestInfoResponse(mRequests.back().Id, aFailReason,
                                                                aJson != nullptr ? &result : nullptr));
    }

    quint32 mTick = 5000;
    std::shared_ptr<TRequestIdentifierSource> mSource =
        std::make_shared<TRequestIdentifierSource>([this] { return mTick; });
    std::unique_ptr<QWidget> mArea;
    TPage* mPage = nullptr;
    std::vector<TPageRequest> mRequests;
    int mStateChanges = 0;
    std::vector<bool> mNexts;
};
