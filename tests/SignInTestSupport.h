#pragma once

#include "StandInTestInstallation.h"
#include "TestApplication.h"
#include "TestCloud.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SystemHelpers.h"

#include <QApplication>

#include <string>

// What the tests that run the controller share.

// The stand-ins of the test installation, and one application object that, as in the program, ends only when asked.
inline void PrepareControllerTests() {
    TStandInTestInstallation::Get();
    EnsureTestApplication<QApplication>();
    QApplication::setQuitOnLastWindowClosed(false);
}

// Nobody's credentials or session are remembered.
inline void ForgetSignIn() {
    TSignInFormData forgotten;
    ClearSignInData(forgotten);
    WriteSessionCookie(QString());
}

// The test cloud's user.
inline TTestCloudAccount TestAccount() {
    TTestCloudAccount account;
    account.Username = QStringLiteral("jan@example.com");
    account.Password = QStringLiteral("Correct-Horse-7");
    return account;
}

// The sign-in request of this computer under the built-in brand, as the cloud must receive it the first time.
inline std::string ExpectedTokenRequestBody() {
    TOsVersionInfoEx version{};
    ReadOsVersionInfo(version);
    return QStringLiteral("{\"ApplicationType\":\"QuorvaneConfigurationTool\",\"SigninMethod\":\"Helvaro\","
                          "\"ProductName\":\"Palvoro Tallyline\",\"ComputerDescription\":\"%1 (Windows %2)\"}")
        .arg(GetLocalComputerName(QString()))
        .arg(version.dwMajorVersion)
        .toStdString();
}

inline QString BasicAuthorization(const TTestCloudAccount& aAccount) {
    return QStringLiteral("Basic ") +
           QString::fromLatin1((aAccount.Username + u':' + aAccount.Password).toUtf8().toBase64());
}
