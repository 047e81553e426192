#pragma once

#include "../TestApplication.h"

#include "Unit_Quorvane2014CommunicationApi.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

// A folder of predefined script files for the pages of the script wizard.
class TScriptFolder {
public:
    QString Path() const { return mFolder.path(); }

    // Writes aName with aBody inside its "script" root element.
    void Write(const QString& aName, const QString& aBody) const {
        QFile file(mFolder.filePath(aName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<script>" + aBody + "</script>\n").toUtf8());
    }

private:
    QTemporaryDir mFolder;
};

// A recognition field with its label and type text.
inline TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel,
                                                                       const QString& aType = "Custom field") {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.Identifier = aLabel.toLower();
    field.FieldType = aType;
    return field;
}

// The child of aParent named aName that is of class TControl; fails the test when there is none.
template <class TControl> TControl* Control(const QObject* aParent, const char* aName) {
    TControl* control = nullptr;
    for (QObject* child : aParent->findChildren<QObject*>(QString::fromLatin1(aName)))
        if (auto* typed = dynamic_cast<TControl*>(child))
            control = typed;
    EXPECT_NE(control, nullptr) << aName;
    return control;
}

// Translations that show they were asked for.
inline QString MarkTranslation(QObject*, const QString& aText) {
    return "~" + aText;
}

class ScriptPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    TScriptFolder mScripts;
};
