#pragma once

#include "SettingsPageTestSupport.h"
#include "Unit_DialogService.h"
#include "Unit_NetworkPath.h"

#include <QDir>
#include <QFileDialog>

#include <optional>

// Settings as "key=value" texts joined by "|", to compare them whole, order and all.
inline std::string SettingsText(const TSettings& aSettings) {
    return SettingsLines(aSettings).join(u'|').toStdString();
}

inline std::string Settings(const QString& aText) {
    return aText.toStdString();
}

inline TJsonValue Json(const char* aText) {
    TJsonValue value;
    EXPECT_TRUE(JsonParse(QString::fromUtf8(aText), value)) << aText;
    return value;
}

// A settings page of a local source in a wizard-sized owner, with what it fires recorded; file dialogs are answered
// by the test, and a folder of the temporary one stands for a network share.
class LocalSourcePageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        QDir().mkpath(Share());
        SetMountTableSource([this] {
            return QStringLiteral("1 0 0:1 / / rw - ext4 /dev/root rw\n2 1 0:2 / %1 rw - cifs //nas/share rw\n")
                .arg(Share());
        });
        mOwner.resize(758, 498);
    }

    void TearDown() override {
        SetMountTableSource({});
        TDialogService::SetOnModal({});
    }

    template <class TPage> TPage* MakePage(const QString& aIdentifier, const QString& aHeader) {
        auto* page = new TPage(&mOwner, aIdentifier, aHeader);
        page->resize(758, 498);
        page->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aKind, const QString& aId, const TSettings& aSettings, int aCount) {
                mRequests.push_back({aKind, aId, aSettings, aCount, QString()});
            });
        page->SetOnDatasourceRequestInfo([this](QObject*, const QString& aKind, const QString& aId,
                                                const TSettings& aSettings, const QString& aInfo) {
            mRequests.push_back({aKind, aId, aSettings, 0, aInfo});
        });
        page->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        page->SetOnCommandNext([this](QObject*, bool aForce) { mNexts.push_back(aForce); });
        page->SetOnDatasourceClear([this](QObject*) { ++mClears; });
        page->Initialize();
        return page;
    }

    // A file (or folder) in the temporary folder, made on disk.
    QString LocalFile(const QString& aName) const {
        const QString path = mFolder.filePath(aName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QString Share() const { return mFolder.filePath(QStringLiteral("share")); }
    QString ShareFile(const QString& aName) const { return LocalFile(QStringLiteral("share/") + aName); }

    // The next file dialog picks aPath, or is cancelled when it is none; records how it was set up.
    void AnswerFileDialog(std::optional<QString> aPath) {
        TDialogService::SetOnModal([this, aPath](QDialog& aDialog) {
            auto& dialog = dynamic_cast<QFileDialog&>(aDialog);
            mDialogParent = dialog.parentWidget();
            mDialogFilters = dialog.nameFilters();
            mDialogFileMode = dialog.fileMode();
            if (!aPath)
                return static_cast<int>(QDialog::Rejected);
            dialog.selectFile(*aPath);
            return static_cast<int>(QDialog::Accepted);
        });
    }

    static QString Text(const QWidget* aPage, const char* aName) {
        return aPage->findChild<QLabel*>(QString::fromLatin1(aName))->text();
    }
    static QPoint Position(const QWidget* aPage, const char* aName) {
        return aPage->findChild<QWidget*>(QString::fromLatin1(aName))->pos();
    }

    QTemporaryDir mFolder;
    QWidget mOwner;
    std::vector<TPageRequest> mRequests;
    std::vector<bool> mNexts;
    int mStateChanges = 0;
    int mClears = 0;
    QWidget* mDialogParent = nullptr;
    QStringList mDialogFilters;
    QFileDialog::FileMode mDialogFileMode = QFileDialog::AnyFile;
};
