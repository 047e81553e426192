#include "Unit_MaskLogText.h"

#include <gtest/gtest.h>

namespace {

struct TMaskCase {
    const char* mName;
    const char* mText;
    const char* mMasked;
};

// The shapes the tool logs: cloud replies and bodies in request log lines, pipe messages, client errors.
const TMaskCase cMaskCases[] = {
    {"sign-in reply",
     R"(gettoken response: {"SecurityToken":"eyJ0eXAi.eyJzdWIi.c2ln","SigninMethod":"Helvaro","SessionCookie":"c00k1e",)"
     R"("Email":"jan@example.com","UserGuid":"{0B1D}","DantroHost":"logs.example.com"})",
     R"(gettoken response: {"SecurityToken":"********","SigninMethod":"Helvaro","SessionCookie":"********",)"
     R"("Email":"jan@example.com","UserGuid":"{0B1D}","DantroHost":"logs.example.com"})"},
    {"integration request and reply",
     R"(PostUrl=https://api.example.com/integration; Request={"UserGuid":"u1","TenantGuid":"t1","IntegrationSettings":)"
     R"({"IntegrationGuid":"g1","ApplicationName":"Sales","DatasourceType":"Odbc","DatasourceSettings":)"
     R"({"Dsn":"crm","Port":5432,"UseSsl":true,"Empty":"","Books":["a","b"],"Nested":{"Key":"k"}},)"
     R"("Scripts":[{"Name":"Open","CSDParams":{"ApiKey":"k-123"},"Keystrokes":[]}],"WizardSettings":{"Step":"x"}},)"
     R"("ComputerName":"PC1"}; Response={"InfoRecords":[]})",
     R"(PostUrl=https://api.example.com/integration; Request={"UserGuid":"u1","TenantGuid":"t1","IntegrationSettings":)"
     R"({"IntegrationGuid":"g1","ApplicationName":"Sales","DatasourceType":"Odbc","DatasourceSettings":)"
     R"({"Dsn":"********","Port":"********","UseSsl":"********","Empty":"","Books":["********","********"],)"
     R"("Nested":{"Key":"********"}},"Scripts":[{"Name":"Open","CSDParams":{"ApiKey":"********"},"Keystrokes":[]}],)"
     R"("WizardSettings":{"Step":"x"}},"ComputerName":"PC1"}; Response={"InfoRecords":[]})"},
    {"local-service sign-in message",
     R"([PIPE TX] {"Command":"SignIn","Params":{"Username":"jan","Password":"AQAAANCMnd8BFdERjHoAwE\/Cl+sBAAAA\r\n",)"
     R"("Product":"Palvoro Tallyline","SigninMethod":"Helvaro","PasswordEncryption":"none"}})",
     R"([PIPE TX] {"Command":"SignIn","Params":{"Username":"jan","Password":"********",)"
     R"("Product":"Palvoro Tallyline","SigninMethod":"Helvaro","PasswordEncryption":"none"}})"},
    {"info request with credentials",
     R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"ExactOnline","Request":{"ClientId":"cid",)"
     R"("ClientSecret":"s3cr3t","Username":"jan","Resource":"divisions"}},"Id":"8812"})",
     R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"ExactOnline","Request":{"ClientId":"********",)"
     R"("ClientSecret":"********","Username":"********","Resource":"divisions"}},"Id":"8812"})"},
    {"settings kept as text",
     R"([PIPE TX] {"command":"SetDatasourceSettingsLocal","Params":{"IntegrationGuid":"g1",)"
     R"("DatasourceSettings":"{\"Password\":\"p\",\"Dsn\":\"crm\"}"}})",
     R"([PIPE TX] {"command":"SetDatasourceSettingsLocal","Params":{"IntegrationGuid":"g1",)"
     R"("DatasourceSettings":"********"}})"},
    {"error line with an embedded reply",
     R"(Error querying https://api.example.com/token. ResponseStatus=ProtocolError, ResponseCode=Bad Request, )"
     R"(ResponseBody={ "error" : "invalid_grant", "AccessToken" : "at-1", "RefreshToken" : 42 })",
     R"(Error querying https://api.example.com/token. ResponseStatus=ProtocolError, ResponseCode=Bad Request, )"
     R"(ResponseBody={ "error" : "invalid_grant", "AccessToken" : "********", "RefreshToken" : "********" })"},
    {"member names written with escapes", R"({"Pass\u0077ord":"x","Session\u0043ookie":"y"})",
     R"({"Pass\u0077ord":"********","Session\u0043ookie":"********"})"},
    {"reply cut off after a secret", R"([PURL RX] {"SecurityToken":"abc","Message":)",
     R"([PURL RX] {"SecurityToken":"********","Message":)"},
    {"ODBC connection string in a reply",
     R"({"Error":"Login failed: Driver={PostgreSQL Unicode};Server=db;UID=sa;PWD=pa\"ss;Database=crm"})",
     R"({"Error":"Login failed: Driver={PostgreSQL Unicode};Server=db;UID=sa;PWD=********;Database=crm"})"},
    {"ODBC passwords in plain text, braced and spaced", "DSN=crm;Password = {se;cr}}et};uid=x\npwd=abc;password=",
     "DSN=crm;Password = ********;uid=x\npwd=********;password="},
    {"json after a failed start", R"(Found {n} items: {"Password":"p"})",
     R"(Found {n} items: {"Password":"********"})"},
};

TEST(MaskLogTextTest, MasksSecretsOfEveryLoggedShape) {
    for (const TMaskCase& maskCase : cMaskCases)
        EXPECT_EQ(MaskLogText(QString::fromUtf8(maskCase.mText)), QString::fromUtf8(maskCase.mMasked))
            << maskCase.mName;
}

// Masking changes only secrets: everything else comes back byte for byte, however odd its form.
TEST(MaskLogTextTest, LeavesTextWithoutSecretsUnchanged) {
    const char* const texts[] = {
        R"({"Event":"KeepAliveEvent","Result":{"Username":"jan","Tasks":["{A1B2-C3}","{D4}"]}})",
        "{ \"Response\" : \"SignInResponse\" ,\r\n \"Result\" : { \"Username\" : \"jan\" } }",
        R"({"Password":"","SessionCookie":null,"Request":"plain text","Resource":"x"})",
        R"({"Command":"WizardGetData","Params":{"ReturnSize":5,"DatasourceType":"Excel","DatasourceSettings":{}},"Id":"1"})",
        "[PIPE TX FAILED E=Bytes sent failed",
        "A password may only consist of letters; PWD is short for password",
        "{not json [ either \"unterminated",
        "Empty decoded pipe message. OriginalMessage=AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA\r\n",
        "",
    };
    for (const char* text : texts)
        EXPECT_EQ(MaskLogText(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}

TEST(MaskLogTextTest, SurvivesDeepNesting) {
    const QString text = QString(200000, u'[') + QStringLiteral(R"({"Password":"p"})");
    EXPECT_EQ(MaskLogText(text), QString(200000, u'[') + QStringLiteral(R"({"Password":"********"})"));
}

} // namespace
