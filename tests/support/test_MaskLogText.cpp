/*
 * Checks MaskLogText, which replaces secrets in log text by eight asterisks whatever their length,
 * and MaskConnectionString, which does so for a connection string by itself. Each case compares
 * the complete output, so a secret left in fails just as a harmless character changed does. The
 * logged text mixes prose with JSON, XML, header lines and connection strings, some of it cut off
 * or nested inside string values. Further tests pass text that has to come back unchanged and text
 * with very deep nesting.
 */
#include "Unit_MaskLogText.h"

#include <gtest/gtest.h>

namespace {

// A name decides by its whole length and without regard to case: PasswordEncryption keeps its
// value while Password loses it. Place counts too. Username stays readable directly under Params
// but is masked inside a Request object, where Resource still stays readable. The word Request in
// front of an equals sign is plain text and has no such effect, so the UserGuid after it is kept.
struct TMaskCase {
    const char* mName;
    const char* mText;
    // A masked JSON number or boolean becomes a quoted string, so 5432 turns into "********",
    // while an empty string stays empty. Objects and lists under DatasourceSettings keep their
    // shape: two books give two masks, and the name Key remains. When DatasourceSettings is itself
    // a string, it is masked as one value instead of being searched.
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
    {"member names in any case",
     R"({"password":"p","SECURITYTOKEN":"t","sessionCookie":"c","datasourcesettings":{"Key":"k"},)"
     R"("request":{"Key":"k","resource":"r"}})",
     R"({"password":"********","SECURITYTOKEN":"********","sessionCookie":"********","datasourcesettings":)"
     R"({"Key":"********"},"request":{"Key":"********","resource":"r"}})"},
    {"OAuth token reply",
     R"({"access_token":"at","token_type":"Bearer","expires_in":3600,"refresh_token":"rt","id_token":"it",)"
     R"("Client_Secret":"cs"})",
     R"({"access_token":"********","token_type":"Bearer","expires_in":3600,"refresh_token":"********",)"
     R"("id_token":"********","Client_Secret":"********"})"},
    {"json inside a text value", R"({"Message":"{\"Password\":\"p\\\"q\",\"User\":\"u\"}","Id":1})",
     R"({"Message":"{\"Password\":\"********\",\"User\":\"u\"}","Id":1})"},
    {"json inside a text inside a text", R"({"A":"{\"B\":\"{\\\"id_token\\\":\\\"x\\\"}\"}"})",
     R"({"A":"{\"B\":\"{\\\"id_token\\\":\\\"********\\\"}\"}"})"},
    {"escaped names inside a text value", R"({"Reply":"{\"Pass\\u0077ord\":\"x\"}"})",
     R"({"Reply":"{\"Pass\\u0077ord\":\"********\"}"})"},
    {"authorization headers",
     "GET /api HTTP/1.1\r\nAuthorization: Basic dXNlcjpwYXNz\r\nauthorization:bearer eyJ0.e-_~+/=\r\n",
     "GET /api HTTP/1.1\r\nAuthorization: Basic ********\r\nauthorization:bearer ********\r\n"},
    {"authorization in json",
     R"({"Headers":{"Authorization":"Bearer abc.def"},"Note":"{\"authorization\": \"Basic eA==\"}"})",
     R"({"Headers":{"Authorization":"Bearer ********"},"Note":"{\"authorization\": \"Basic ********\"}"})"},
    {"xml password elements",
     R"(<Login><Username>jan</Username><Password>s3cr3t</Password><ns:password kind="plain">p&amp;q</ns:password>)"
     R"(<ClientSecret><![CDATA[c<s]]></ClientSecret></Login>)",
     R"(<Login><Username>jan</Username><Password>********</Password><ns:password kind="plain">********</ns:password>)"
     R"(<ClientSecret>********</ClientSecret></Login>)"},
};

// The cases also fix where a secret ends. In {se;cr}}et} the semicolon and the doubled brace
// belong to the password, and the single brace closes it. An authorization header keeps its scheme
// word, Basic or Bearer, and loses what follows. An XML element keeps its tags and attributes, and
// a CDATA section goes as a whole. Input need not be complete: a reply cut off after its token is
// still masked, and {n} in front of the JSON must not stop the search.
TEST(MaskLogTextTest, MasksSecretsOfEveryLoggedShape) {
    for (const TMaskCase& maskCase : cMaskCases)
        EXPECT_EQ(MaskLogText(QString::fromUtf8(maskCase.mText)).toStdString(), maskCase.mMasked) << maskCase.mName;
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
        R"({"Message":"{\"User\":\"u\",\"Note\":\"say \\\"hi\\\" \\u00e9\"}","Bad":"\q{\"Password\""})",
        R"({"Message":"{\"Password\":\"\",\"Token\":null}"})",
        "Authorization: Digest username=\"jan\"\r\nThe Authorization header was missing; Authorization=Bearer",
        "<Login><Password/><PasswordHint>h</PasswordHint></Login> Use the <Password> field",
        "",
    };
    // The input is its own expected result, so a new row needs one string only.
    for (const char* text : texts)
        EXPECT_EQ(MaskLogText(QString::fromUtf8(text)).toStdString(), text);
}

TEST(MaskLogTextTest, SurvivesDeepNesting) {
    // The 200000 brackets are never closed. Code that called itself for each bracket could run out
    // of stack, and code that scanned to the end again from each one would take billions of steps.
    // The secret behind them still has to be found.
    const QString text = QString(200000, u'[') + QStringLiteral(R"({"Password":"p"})");
    EXPECT_EQ(MaskLogText(text), QString(200000, u'[') + QStringLiteral(R"({"Password":"********"})"));
}

// A connection string shown on its own: a quote or a line break is part of the password, not its end.
TEST(MaskLogTextTest, MasksConnectionStringPasswordsToTheirSemicolonOrClosingBrace) {
    const struct {
        // Traced for {a;"b}}c}: the opening brace makes the semicolon part of the value, the
        // doubled brace stands for one brace character, and the next single brace ends it, so ;x=1
        // survives. Without braces the value runs to the next semicolon or, as in the row with the
        // line break, to the end of the text.
        const char* Text;
        // The spaces around the equals sign and the spelling of the name stay as they came. An
        // empty PWD gets no mask, and UID is left readable.
        const char* Masked;
    } cases[] = {
        {R"(DSN=erp;UID=reader;PWD=ab"cd;Database=crm)", "DSN=erp;UID=reader;PWD=********;Database=crm"},
        {"Driver={SQLite3};pwd = {a;\"b}}c};x=1", "Driver={SQLite3};pwd = ********;x=1"},
        {"Password=line\nbreak", "Password=********"},
        {"DSN=erp;PWD=;UID=u", "DSN=erp;PWD=;UID=u"},
        {"DSN=erp;UID=u", "DSN=erp;UID=u"},
    };
    // In a log line a quote can close the JSON value around a connection string. Here the whole
    // text is the connection string, so the quote in ab"cd must not end the password.
    for (const auto& test : cases)
        EXPECT_EQ(MaskConnectionString(QString::fromUtf8(test.Text)).toStdString(), test.Masked) << test.Text;
}

} // namespace
