/*
 * Pins down the exact JSON text that the communication writers produce and what the readers make
 * of good, odd and broken input. Expected texts are compared as whole strings, so member order,
 * spelling, escaping and the choice of which defaults to leave out are all part of the contract.
 * The records built by FullScript and FullSettings feed both the writer tests and the round trips.
 * Reader tests start from JSON text and check that a bad member falls back to a default, while
 * text that is no single JSON object gives an initial record. The tests share no fixture and can
 * run in any order.
 */
#include "Unit_Quorvane2014CommunicationJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using TValues = TQuorvane2014CommunicationIdentifierValueRecordArray;
using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;

// Converts to UTF-8 std::string so that results compare directly with the narrow literals in the
// tests and print readably when a check fails.
std::string S(const QString& aText) {
    return aText.toStdString();
}

// Parses a fixture text for the tests that call member-level readers. It uses EXPECT rather than
// ASSERT because the fatal gtest macros can only be used in functions returning void. After a
// failed parse the test therefore carries on with whatever value holds.
TJsonValue Parse(const char* aText) {
    TJsonValue value;
    EXPECT_TRUE(JsonParse(QByteArray(aText), value)) << aText;
    return value;
}

// A script with every field set away from its initial value.
TScript FullScript() {
    // Because no field keeps its initial value, a writer that drops one changes the expected text.
    // A new script field should be set here too, or the round trip will not notice its loss.
    TScript script;
    script.Name = "N";
    script.SubHeader = "S";
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication;
    script.ScriptSubType = "sub";
    script.XmlFile = "f.xml";
    script.Enabled = false;
    script.Primary = true;
    script.CSDFileName = "m.csd";
    script.CSDParams = {{"p", "v"}};
    // Set only to show that definitions stay out of the JSON. The round trip test clears this
    // field in its expected record.
    script.CSDParamDefinitions = {{"P",
                                   "d",
                                   eQuorvane2014CommunicationCSDParamValueTypeString,
                                   eQuorvane2014CommunicationCSDParamPresentationTypeEdit,
                                   {}}};
    script.ApplicationCaption = "Cap";
    script.ApplicationExePath = "/usr/bin/app";
    script.ApplicationStartWhenNotActive = true;
    script.ApplicationArguments = "-x";
    script.WebPage = "https://h/p?q=$(Name)";
    // One keystroke with a key and modifiers, one with only an extra text, and one at the top of
    // the unsigned 32-bit range. The last would turn negative if a value passed through a signed
    // 32-bit integer.
    script.KeyStrokes = {{2, 65, ""}, {0, 0, "#(Caller number)"}, {0xFFFFFFFF, 0x80000000, ""}};
    script.XmlSkipKeys = true;
    script.XmlApplication = "App";
    script.IncludeRecognitionFields = true;
    script.IncludeCallFields = true;
    script.RecognitionFields = {{"Name", "Jo"}};
    script.CallFields = {{"Caller number", "123"}};
    script.AutoExecute = true;
    // Date-times are day counts with the time as a fraction: 45000 is 2023-03-15 and .5 is noon.
    // Halves and quarters are exact in binary, so the tests can compare these values with plain
    // equality.
    script.LastModified = 45000.5;
    return script;
}

// WizardSettings, Enabled and CloudSync keep their initial values here, so the expected texts show
// an empty settings object and true for the flags that are written.
TQuorvane2014CommunicationIntegrationBaseRecord FullSettings() {
    TQuorvane2014CommunicationIntegrationBaseRecord settings;
    settings.IntegrationGuid = "g";
    settings.ApplicationName = "App";
    settings.NumberSettings = {{"Prefix", "0"}};
    // The empty second line has to survive, since the position of a body line carries meaning even
    // when the line has no text.
    settings.NotificationTemplate = {"H", {"l1", ""}};
    settings.DatasourceType = "none";
    settings.DatasourceFields = {{"Phone", "tel", "Phone number", "", "", true}};
    settings.DatasourceSettings = {{"Port", 8080}};
    settings.Scripts = {TScript()};
    settings.AutoUpdateFlags = "f";
    settings.TimeZone = "Europe/Amsterdam";
    return settings;
}

} // namespace

// ---- Writers ---------------------------------------------------------------------------------------------------

TEST(JsonWriters, SettingsBagOmitsZeroEmptyAndUnwrittenKinds) {
    // Zero numbers and empty texts are dropped from a settings bag, but false is kept. A reader
    // thus cannot tell a dropped zero from a setting that was never there.
    EXPECT_EQ(S(IdentifierValueArrayToJson({{"Port", 0}, {"Name", ""}, {"Flag", false}, {"Ratio", 0.5}})),
              R"j({"Flag":false,"Ratio":0.5})j");
    // Covers the variant types one by one. Signed integers, quint64, float, double and bool are
    // written, while quint32, quint8, an invalid variant, NaN and infinity are left out. A float
    // is written as a whole number, so 2.5f gives 2, and 0.4f becomes 0 and is dropped like any
    // other zero. A double keeps its fraction with up to 15 significant digits, which is why 1.0 /
    // 3 ends after fifteen threes.
    const TValues kinds{{"S8", QVariant::fromValue<qint8>(-8)},
                        {"S16", QVariant::fromValue<qint16>(300)},
                        {"I", 1},
                        {"Big", QVariant::fromValue<qint64>(5000000000)},
                        {"U", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())},
                        {"F", 2.5f},
                        {"F0", 0.4f},
                        {"D", 0.1},
                        {"Third", 1.0 / 3},
                        {"Huge", 1e20},
                        {"Tiny", -1e-7},
                        {"T", true},
                        {"U32", 7u},
                        {"U8", QVariant::fromValue<quint8>(7)},
                        {"Empty", QVariant()},
                        {"NaN", std::nan("")},
                        {"Inf", std::numeric_limits<double>::infinity()}};
    EXPECT_EQ(S(IdentifierValueArrayToJson(kinds)),
              R"j({"S8":-8,"S16":300,"I":1,"Big":5000000000,"U":18446744073709551615,"F":2,"D":0.1,)j"
              R"j("Third":0.333333333333333,"Huge":1E20,"Tiny":-1E-7,"T":true})j");
    EXPECT_EQ(S(IdentifierValueArrayToJson({})), "{}");
}

TEST(JsonWriters, EscapesKeysAndTextsIntoAscii) {
    // The slash is escaped although JSON does not demand it, and the accented letter becomes an
    // escape with uppercase hex digits. In the raw literal the backslash sequences are plain
    // characters, so they match the escapes in the output.
    EXPECT_EQ(S(IdentifierValueArrayToJson({{"k", "a/b\t\u00e9"}})), R"j({"k":"a\/b\t\u00E9"})j");
    // Walks through the borders of the escaping rule: short escapes where JSON has them, hex
    // escapes for other control characters and for everything from U+0080 up. U+1F600 lies outside
    // the 16-bit range and is written as the pair D83D DE00. U+007F goes out unescaped, so the
    // expected text needs an ordinary literal with \x7f between the raw ones.
    const QString all = QString::fromUtf16(u"\"\\\b\f\n\r\u0001\u001f\u007f\u0080\uffff\U0001F600 ~");
    EXPECT_EQ(S(IdentifierValueArrayToJson({{"k\"/", all}})), R"j({"k\"\/":"\"\\\b\f\n\r\u0001\u001F)j"
                                                              "\x7f"
                                                              R"j(\u0080\uFFFF\uD83D\uDE00 ~"})j");
}

TEST(JsonWriters, InitialScriptRecordAndItsReadBack) {
    // Primary is written when false and left out when true, because a missing Primary reads as
    // true. An initial record has it false, so the member must appear here. Enabled works the same
    // way, but starts out true and is therefore absent. Empty containers are still written.
    const QString text = ScriptRecordToJson(TScript());
    EXPECT_EQ(S(text), R"j({"Primary":false,"CSDParams":{},"Keystrokes":[],"RecognitionFields":{},"CallFields":{}})j");
    const TScript back = ScriptRecordFromJson(text.toUtf8());
    EXPECT_TRUE(back.Enabled);
    EXPECT_FALSE(back.Primary);
    EXPECT_TRUE(SameScriptRecord(back, TScript()));
}

TEST(JsonWriters, ScriptRecordMemberOrder) {
    // The j delimiter in the raw literals is needed: texts such as "#(Caller number)" contain a
    // closing bracket followed by a quote, which would end a literal without a delimiter. Primary
    // is true in this record and so is missing from the text. Within a keystroke, zero and empty
    // members are dropped, so the second one holds only ExtraValue.
    EXPECT_EQ(S(ScriptRecordToJson(FullScript())),
              R"j({"Name":"N","SubHeader":"S","ScriptType":"OpenApplication","ScriptSubType":"sub",)j"
              R"j("XmlFile":"f.xml","Enabled":false,"CSDFileName":"m.csd","CSDParams":{"p":"v"},)j"
              R"j("ApplicationCaption":"Cap","ApplicationExePath":"\/usr\/bin\/app",)j"
              R"j("ApplicationStartWhenNotActive":true,"ApplicationArguments":"-x",)j"
              R"j("WebPage":"https:\/\/h\/p?q=$(Name)","Keystrokes":[{"Modifiers":2,"VirtualKey":65},)j"
              R"j({"ExtraValue":"#(Caller number)"},{"Modifiers":4294967295,"VirtualKey":2147483648}],)j"
              R"j("XmlSkipKeys":true,"XmlApplication":"App","IncludeCallFields":true,"IncludeRecognitionFields":true,)j"
              R"j("RecognitionFields":{"Name":"Jo"},"CallFields":{"Caller number":"123"},"AutoExecute":true,)j"
              R"j("LastModified":45000.5})j");
}

TEST(JsonWriters, SignInRequest) {
    TQuorvane2014CommunicationCommandGetTokenRecord command;
    // A command with nothing set gives an empty object, so the initial ApplicationType is left out
    // as well.
    EXPECT_EQ(S(GetTokenCommandToJson(command)), "{}");
    command.ApplicationType = eQuorvane2014CommunicationApplicationQuorvaneConfigurationTool;
    command.SigninMethodUrl = "https://s";
    command.ProductName = "P";
    command.ComputerDescription = "PC";
    command.SessionCookie = "c";
    EXPECT_EQ(S(GetTokenCommandToJson(command)),
              R"j({"ApplicationType":"QuorvaneConfigurationTool","SigninMethodUrl":"https:\/\/s","ProductName":"P",)j"
              R"j("ComputerDescription":"PC","SessionCookie":"c"})j");
}

TEST(JsonWriters, IntegrationCreateAndUpdateRequests) {
    TQuorvane2014CommunicationCommandIntegrationCreateRecord create;
    // Even with nothing set, the containers and both flags are written, while empty texts
    // disappear.
    EXPECT_EQ(S(IntegrationCreateCommandToJson(create)),
              R"j({"IntegrationSettings":{"NumberSettings":{},"NotificationTemplate":{"Body":[]},)j"
              R"j("DatasourceFields":[],"DatasourceSettings":{},"Scripts":[],"WizardSettings":{},)j"
              R"j("Enabled":true,"CloudSync":true}})j");

    // Aggregate initialization goes by position, so the values must follow the order in which the
    // fields are declared.
    create = {"u", "t", FullSettings(), "PC", "user"};
    // The part that create and update requests have in common. It stops after Enabled without a
    // closing brace, because create goes on with TimeZone and CloudSync while update closes the
    // object at once.
    const std::string settings =
        R"j("IntegrationSettings":{"IntegrationGuid":"g","ApplicationName":"App","NumberSettings":{"Prefix":"0"},)j"
        R"j("NotificationTemplate":{"Header":"H","Body":["l1",""]},"DatasourceType":"none",)j"
        R"j("DatasourceFields":[{"FieldLabel":"Phone","Identifier":"tel","FieldType":"Phone number","Disabled":true}],)j"
        R"j("DatasourceSettings":{"Port":8080},)j"
        R"j("Scripts":[{"Primary":false,"CSDParams":{},"Keystrokes":[],"RecognitionFields":{},"CallFields":{}}],)j"
        R"j("WizardSettings":{},"AutoUpdateFlags":"f","Enabled":true)j";
    EXPECT_EQ(
        S(IntegrationCreateCommandToJson(create)),
        R"j({"UserGuid":"u","TenantGuid":"t",)j" + settings +
            R"j(,"TimeZone":"Europe\/Amsterdam","CloudSync":true},"ComputerName":"PC","WindowsUserName":"user"})j");

    // Same settings as in the create request, yet TimeZone and CloudSync must not show up in the
    // text. UpdateType sits between the settings and the computer name, both in the initializer
    // and in the JSON.
    TQuorvane2014CommunicationCommandIntegrationUpdateRecord update{
        "u", "t", FullSettings(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll, "PC", "user"};
    EXPECT_EQ(S(IntegrationUpdateCommandToJson(update)),
              R"j({"UserGuid":"u","TenantGuid":"t",)j" + settings +
                  R"j(},"UpdateType":"All","ComputerName":"PC","WindowsUserName":"user"})j");

    // Resets all fields so that nothing from the full update leaks into this case. Here Enabled is
    // false and gets left out, the opposite of a script record, where true is the value that is
    // left out.
    update = {};
    update.IntegrationSettings.Enabled = false;
    update.UpdateType = eQuorvane2014CommunicationCommandReplicatorInfoUpdateSynchronize;
    EXPECT_EQ(S(IntegrationUpdateCommandToJson(update)),
              R"j({"IntegrationSettings":{"NumberSettings":{},"NotificationTemplate":{"Body":[]},)j"
              R"j("DatasourceFields":[],"DatasourceSettings":{},"Scripts":[],"WizardSettings":{}},)j"
              R"j("UpdateType":"Synchronize"})j");
}

TEST(JsonWriters, LogBatchAndTriggerScript) {
    EXPECT_EQ(S(LogCommandListToJson({})), "[]");
    // The first three arguments do not appear in the expected text; only the time, message and
    // type of a log line are sent. The second, initial record shows that MessageType is written
    // even when nothing else is, and that a zero time is dropped.
    const auto line = MakeLogCommandRecord("u", "t", "e", 45000.5, eQuorvane2014CommunicationLogTypeQuib, "m\n");
    EXPECT_EQ(
        S(LogCommandListToJson({line, TQuorvane2014CommunicationCommandLogRecord()})),
        R"j([{"ClientTime":"2023-03-15 12:00:00","Message":"m\n","MessageType":"[QUIB]"},{"MessageType":"[OL]"}])j");

    // The key is spelled CSDFilename here but CSDFileName in a script record, so the two writers
    // cannot share one name. The empty RecognitionFields still gives an object.
    const TQuorvane2014CommunicationCommandTriggerScriptRecord trigger{
        "m.csd", {{"a", "1"}, {"b", false}}, {{"Caller number", "+31"}}, {}};
    EXPECT_EQ(S(TriggerScriptCommandToJson(trigger)),
              R"j({"CSDFilename":"m.csd","CSDParams":{"a":"1","b":false},"CallFields":{"Caller number":"+31"},)j"
              R"j("RecognitionFields":{}})j");
}

TEST(JsonWriters, MemberWritersLeaveOutDefaultsAndNonFiniteReals) {
    // The last argument of each helper is the default, and a value equal to it is not written.
    // What counts is the default and not zero: "d" is 0 against a default of 1.5 and so appears.
    // NaN and infinity have no JSON form and are left out whatever the default is.
    TJsonValue object = TJsonValue::MakeObject();
    WriteJsonString(object, "s", "x", "x");
    WriteJsonInteger(object, "i", -7, 0);
    WriteJsonInteger(object, "j", 3, 3);
    WriteJsonDouble(object, "nan", std::nan(""), 0);
    WriteJsonDouble(object, "inf", -std::numeric_limits<double>::infinity(), 0);
    WriteJsonDouble(object, "d", 0.0, 1.5);
    WriteJsonBoolean(object, "b", true, true);
    WriteJsonBoolean(object, "f", false, true);
    EXPECT_EQ(S(JsonObjectToText(object)), R"j({"i":-7,"d":0,"f":false})j");
}

// ---- Round trips --------------------------------------------------------------------------------------------------

TEST(JsonRoundTrips, ScriptRecordKeepsEveryWrittenField) {
    const TScript source = FullScript();
    const TScript back = ScriptRecordFromJson(ScriptRecordToJson(source).toUtf8());
    TScript expected = source;
    expected.CSDParamDefinitions.clear(); // never written
    EXPECT_TRUE(SameScriptRecord(back, expected));
    // These fields are compared one by one so that the test does not depend on which fields
    // SameScriptRecord looks at.
    EXPECT_EQ(back.XmlSkipKeys, source.XmlSkipKeys);
    EXPECT_EQ(back.XmlApplication, source.XmlApplication);
    EXPECT_EQ(back.IncludeRecognitionFields, source.IncludeRecognitionFields);
    EXPECT_EQ(back.IncludeCallFields, source.IncludeCallFields);
    EXPECT_TRUE(SameIdentifierValueArray(back.RecognitionFields, source.RecognitionFields));
    EXPECT_TRUE(SameIdentifierValueArray(back.CallFields, source.CallFields));
    EXPECT_EQ(back.KeyStrokes[2].Modifiers, 0xFFFFFFFFu);

    // A script array through the model.
    const TQuorvane2014CommunicationReplicatorScriptRecordArray scripts{source, TScript()};
    // The array readers take a pointer to a JSON value, so the written value needs a named
    // variable that outlives the call.
    const TJsonValue written = WriteScriptArray(scripts);
    TQuorvane2014CommunicationReplicatorScriptRecordArray expectedArray{expected, TScript()};
    EXPECT_TRUE(SameScriptArray(ReadScriptArray(&written), expectedArray));
}

TEST(JsonRoundTrips, SettingsBagComesBackWithNumbersAsTexts) {
    // The last entry has an empty identifier, which is a legal JSON member name and must not be
    // lost.
    const TValues source{{"A", "x\u00e9\U0001F600"}, {"B", true}, {"C", false}, {"D", 5}, {"E", 0.25}, {"", "e"}};
    const TValues back = IdentifierValueArrayFromJson(IdentifierValueArrayToJson(source).toUtf8());
    // Holds although the number 5 comes back as the text "5", so this comparison does not tell the
    // two apart. The type checks below do that.
    EXPECT_TRUE(SameIdentifierValueArray(back, source));
    // Fatal on purpose: the checks below index into the array and would run past its end if
    // entries were missing.
    ASSERT_EQ(back.size(), source.size());
    EXPECT_EQ(back[3].Value.metaType().id(), QMetaType::QString);
    EXPECT_EQ(back[3].Value.toString(), "5");
    EXPECT_EQ(back[2].Value.metaType().id(), QMetaType::Bool);
}

TEST(JsonRoundTrips, FieldsKeystrokesAndTemplate) {
    // The second field is empty throughout. It must still take up a place in the array, or the
    // fields after it would shift.
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray fields{
        {"Phone", "tel", "Phone number", "def", "0123", true}, {"", "", "", "", "", false}};
    const TJsonValue writtenFields = WriteDatasourceFieldArray(fields);
    const auto backFields = ReadDatasourceFieldArray(&writtenFields);
    ASSERT_TRUE(SameDatasourceFieldArray(backFields, fields));
    EXPECT_EQ(backFields[0].DefaultTestValue, "0123");
    EXPECT_TRUE(backFields[0].Disabled);

    const TQuorvane2014CommunicationNotificationTemplateRecord notification{"Caller #(Caller name)", {"", "a", ""}};
    const TJsonValue writtenTemplate = WriteNotificationTemplateRecord(notification);
    EXPECT_TRUE(SameNotificationTemplateRecord(ReadNotificationTemplateRecord(&writtenTemplate), notification));
}

// ---- Readers ------------------------------------------------------------------------------------------------------

TEST(JsonReaders, SettingsBagTakesEveryMemberInOrder) {
    const TValues values = IdentifierValueArrayFromJson(
        R"j({"s":"x","n":5,"r":1.50,"e":-1E3,"t":true,"f":false,"z":null,"o":{"a":1},"a":[1],"s":"dup"})j");
    const struct {
        const char* mIdentifier;
        // A number keeps its source spelling, so 1.50 does not become 1.5. Null, objects and
        // arrays give an empty text, and a repeated name gives a second entry instead of replacing
        // the first.
        QVariant mValue;
    } expected[] = {{"s", "x"},   {"n", "5"}, {"r", "1.50"}, {"e", "-1E3"}, {"t", true},
                    {"f", false}, {"z", ""},  {"o", ""},     {"a", ""},     {"s", "dup"}};
    ASSERT_EQ(values.size(), std::size(expected));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].Identifier, expected[i].mIdentifier) << i;
        // Types are compared separately because SameVariantValue alone could accept a number where
        // a text is expected.
        EXPECT_EQ(values[i].Value.metaType(), expected[i].mValue.metaType()) << i;
        EXPECT_TRUE(SameVariantValue(values[i].Value, expected[i].mValue)) << i;
    }
}

TEST(JsonReaders, ScriptKeystrokeMembers) {
    // KeyStrokes is an alternative spelling of Keystrokes, the name the writer uses, and is read
    // when Keystrokes is absent.
    EXPECT_EQ(ScriptRecordFromJson(R"j({"KeyStrokes":[{"VirtualKey":65}]})j").KeyStrokes.at(0).VirtualKey, 65u);
    // With both present Keystrokes wins: two elements come back and not one. In the next check
    // Keystrokes is there but is no array, and the reader gives an empty list instead of turning
    // to the other spelling.
    const TScript both = ScriptRecordFromJson(R"j({"KeyStrokes":[{"VirtualKey":65}],"Keystrokes":[{},{}]})j");
    EXPECT_EQ(both.KeyStrokes.size(), 2u);
    EXPECT_TRUE(ScriptRecordFromJson(R"j({"Keystrokes":{"VirtualKey":65},"KeyStrokes":[{}]})j").KeyStrokes.empty());
    // Script type names match without regard to case, and a name that is not recognized gives
    // None.
    EXPECT_EQ(ScriptRecordFromJson(R"j({"ScriptType":"openwebpage"})j").ScriptType,
              eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    EXPECT_EQ(ScriptRecordFromJson(R"j({"ScriptType":"Macro"})j").ScriptType,
              eQuorvane2014CommunicationReplicatorScriptTypeNone);
}

TEST(JsonReaders, TemplateBodyElementsGiveTheirText) {
    const TJsonValue object = Parse(R"j({"Header":7,"Body":["a",5,1.50,true,false,null,{"x":1},[2],""]})j");
    const auto notification = ReadNotificationTemplateRecord(&object);
    EXPECT_EQ(notification.Header, "");
    // Each element keeps its place. Numbers give their source text and true, false and null give
    // the word, while objects and arrays give an empty line. Null thus differs from a settings
    // bag, where it reads as empty. Header is stricter: the number 7 is not taken as text.
    EXPECT_EQ(notification.Body, QStringList({"a", "5", "1.50", "true", "false", "null", "", "", ""}));
    const TJsonValue noBody = Parse(R"j({"Header":"H","Body":"line"})j");
    EXPECT_TRUE(ReadNotificationTemplateRecord(&noBody).Body.isEmpty());
}

TEST(JsonReaders, WholeNumbersMustBeWholeAndFitTheirField) {
    const struct {
        const char* mNumber;
        quint32 mVirtualKey;
        int mRecordCount;
    } cases[] = {
        {"65", 65, 65},
        {"65.0", 65, 65},
        {"6.5E1", 65, 65},
        {"-0", 0, 0},
        {"65.5", 0, 0},
        {"-1", 0, -1},
        {"4294967295", 4294967295u, 0},
        {"4294967296", 0, 0},
        {"-2147483648", 0, -2147483648},
        {"1e300", 0, 0},
        {"\"65\"", 0, 0},
        {"true", 0, 0},
    };
    for (const auto& c : cases) {
        // The number is pasted in as raw text so that its exact notation reaches the parser.
        const QByteArray key = QByteArray(R"j({"Keystrokes":[{"VirtualKey":)j") + c.mNumber + "}]}";
        EXPECT_EQ(ScriptRecordFromJson(key).KeyStrokes.at(0).VirtualKey, c.mVirtualKey) << c.mNumber;
        const QByteArray list = QByteArray(R"j({"InfoRecords":[{"RecordCount":)j") + c.mNumber + "}]}";
        EXPECT_EQ(ReplicatorListResultFromJson(list).InfoRecords.at(0).RecordCount, c.mRecordCount) << c.mNumber;
    }
}

TEST(JsonReaders, MemberHelpers) {
    const TJsonValue object = Parse(R"j({"k":"a","k":"b","K":"c","n":2.5,"o":[],"arr":["x y",1,"z"]})j");
    // The first of two equal names wins, unlike in a settings bag, which keeps both. Names are
    // case-sensitive, so "K" is a separate member.
    EXPECT_EQ(ReadJsonString(object, "k", "d"), "a");
    EXPECT_EQ(ReadJsonString(object, "n", "d"), "d");
    EXPECT_EQ(ReadJsonDouble(object, "n", 0), 2.5);
    // 2.5 is not whole, so the integer reader returns the default and does not cut it to 2.
    EXPECT_EQ(ReadJsonInteger(object, "n", -1), -1);
    EXPECT_EQ(ReadJsonBoolean(object, "k", true), true);
    // "o" is an array, and the object reader answers with a null pointer for a member of another
    // kind, so callers must check before using the result.
    EXPECT_EQ(ReadJsonObject(object, "o"), nullptr);
    // Strings are joined with commas, an element with a space is quoted, and the number 1 is
    // skipped. An empty array gives an empty text, while a missing member or one that is no array
    // gives the default.
    EXPECT_EQ(ReadJsonStringArray(object, "arr", "d"), "\"x y\",z");
    EXPECT_EQ(ReadJsonStringArray(object, "o", "d"), "");
    EXPECT_EQ(ReadJsonStringArray(object, "k", "d"), "d");
    EXPECT_EQ(ReadJsonStringArray(object, "missing", "d"), "d");
    const TJsonValue array = Parse(R"j([{"k":"a"}])j");
    // Looking up a member in a value that is no object gives the default too.
    EXPECT_EQ(ReadJsonString(array, "k", "d"), "d");
}

TEST(JsonReaders, SignInResult) {
    const auto result = GetTokenResultFromJson(
        R"j({"Exception":"","ImportantMessage":"im","SecurityToken":"tok","SigninMethod":"m","SessionCookie":"ck",)j"
        R"j("SecurityTokenExpirationTime":"2023-03-15 12:00:00","Email":"e@x","UserName":"un","UserIsAdmin":true,)j"
        R"j("UserGuid":"ug","TenantName":"tn","TenantGuid":"tg","BrandName":"bn","BrandLogoUrl":"bl",)j"
        R"j("BrandWebsiteUrl":"bw","BrandSupportUrl":"bs","CurrentVersion":"1.2","CurrentVersionUpdateLink":"cl",)j"
        R"j("BetaVersions":"bv","ApiSettings":"a=1\r\nb=2","UserSettings":"us","Host":"h","DantroHost":"dh",)j"
        R"j("WhitelistedFingerprints":["AA:BB","c d",5,"e,f"],"Unknown":{"x":1}})j");
    EXPECT_EQ(result.Exception, "");
    EXPECT_EQ(result.ImportantMessage, "im");
    EXPECT_EQ(result.SecurityToken, "tok");
    EXPECT_EQ(result.SigninMethod, "m");
    EXPECT_EQ(result.SessionCookie, "ck");
    EXPECT_EQ(result.SecurityTokenExpirationTime, 45000.5);
    EXPECT_EQ(result.Email, "e@x");
    EXPECT_EQ(result.UserName, "un");
    EXPECT_TRUE(result.UserIsAdmin);
    EXPECT_EQ(result.UserGuid, "ug");
    EXPECT_EQ(result.TenantName, "tn");
    EXPECT_EQ(result.TenantGuid, "tg");
    EXPECT_EQ(result.BrandName, "bn");
    EXPECT_EQ(result.BrandLogoUrl, "bl");
    EXPECT_EQ(result.BrandWebsiteUrl, "bw");
    EXPECT_EQ(result.BrandSupportUrl, "bs");
    EXPECT_EQ(result.CurrentVersion, "1.2");
    EXPECT_EQ(result.CurrentVersionUpdateLink, "cl");
    EXPECT_EQ(result.BetaVersions, "bv");
    EXPECT_EQ(result.ApiSettings, "a=1\r\nb=2");
    EXPECT_EQ(result.UserSettings, "us");
    EXPECT_EQ(result.Host, "h");
    EXPECT_EQ(result.DantroHost, "dh");
    // The number 5 is dropped. "c d" is quoted for its space and "e,f" for its comma, which would
    // otherwise look like the border between two elements.
    EXPECT_EQ(result.WhitelistedFingerprints, "AA:BB,\"c d\",\"e,f\"");

    const auto display = GetDateTimeDisplayFormat();
    EXPECT_EQ(display.ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(display.DateSeparator, "-");
    // Minutes are written nn, because mm already stands for the month in the date format.
    EXPECT_EQ(display.ShortTimeFormat, "hh:nn:ss");
    EXPECT_EQ(display.TimeSeparator, ":");

    // The sign-in reply takes its time only as text, so a number gives 0. A date without a time
    // means midnight, hence 45000, and a date in another notation gives 0.
    EXPECT_EQ(GetTokenResultFromJson(R"j({"SecurityTokenExpirationTime":45000.5})j").SecurityTokenExpirationTime, 0);
    EXPECT_EQ(GetTokenResultFromJson(R"j({"SecurityTokenExpirationTime":"2023-03-15"})j").SecurityTokenExpirationTime,
              45000);
    EXPECT_EQ(GetTokenResultFromJson(R"j({"SecurityTokenExpirationTime":"15.03.2023"})j").SecurityTokenExpirationTime,
              0);
}

TEST(JsonReaders, ProductResult) {
    const auto product = ProductResultFromJson(R"j({"Product":"p","Application":"a","CurrentVersion":"1",)j"
                                               R"j("CurrentVersionUpdateLink":"l","BetaVersions":"b"})j");
    EXPECT_EQ(product.Product, "p");
    EXPECT_EQ(product.Application, "a");
    EXPECT_EQ(product.CurrentVersion, "1");
    EXPECT_EQ(product.CurrentVersionUpdateLink, "l");
    EXPECT_EQ(product.BetaVersions, "b");
}

TEST(JsonReaders, RecognitionListAndCreateReply) {
    // The placeholders %1 to %4 stand for the four date-times, so that the same record can be
    // tested once with texts and once with day numbers.
    const char* element =
        R"j({"ReplicatorId":"r1","IntegrationGuid":"ignored","ApplicationName":"App","Enabled":true,)j"
        R"j("AutoUpdateFlags":"f","NumberSettings":{"Prefix":"0"},"NotificationTemplate":{"Header":"H","Body":["b"]},)j"
        R"j("DatasourceType":"odbc","DatasourceFields":[{"FieldLabel":"Phone"}],"DatasourceSettings":{"Port":8080},)j"
        R"j("Scripts":[{"Name":"s1"},{"Name":"s2","Enabled":false}],"WizardSettings":{"w":true},"TimeZone":"UTC",)j"
        R"j("CloudSync":true,"LastUpdateRemark":"ok","LastUpdateStarted":%1,"LastUpdateFinished":%2,)j"
        R"j("NextUpdate":%3,"SynchronizedTimeStamp":%4,"RecordCount":12,"ProgressUrl":"pu",)j"
        R"j("CreatorComputerName":"PC","CreatorWindowsUserName":"user","AutoUpdateDelta":true})j";
    // The inner arg call fills the four date-times before the record goes into the list, so no
    // placeholder is left over in the result. The second record has an empty ReplicatorId, and the
    // third element is no object at all.
    const QString listText = QString(R"j({"InfoRecords":[%1,{"ReplicatorId":"","IntegrationGuid":"g2"},5],)j"
                                     R"j("ServerTime":"2023-03-15 12:00:00"})j")
                                 .arg(QString(element).arg(R"j("2023-03-15 00:00:00")j", R"j("2023-03-15 06:00:00")j",
                                                           R"j("2023-03-15 12:00:00")j", R"j("2023-03-16")j"));
    const QString createdText = QString(R"j({"InfoRecords":[%1,{"ReplicatorId":"","IntegrationGuid":"g2"},5],)j"
                                        R"j("ServerTime":45000.5})j")
                                    .arg(QString(element).arg("45000", "45000.25", "45000.5", "45001"));

    // Both replies must lead to identical records. The braced list also requires both readers to
    // return the same type.
    for (const auto& list :
         {ReplicatorListResultFromJson(listText.toUtf8()), CreatedReplicatorListFromJson(createdText.toUtf8())}) {
        ASSERT_EQ(list.InfoRecords.size(), 3u);
        const auto& first = list.InfoRecords[0];
        EXPECT_EQ(first.ReplicatorId, "r1");
        EXPECT_EQ(first.ApplicationName, "App");
        EXPECT_TRUE(first.Enabled);
        EXPECT_EQ(first.AutoUpdateFlags, "f");
        EXPECT_TRUE(SameIdentifierValueArray(first.NumberSettings, {{"Prefix", "0"}}));
        EXPECT_TRUE(SameNotificationTemplateRecord(first.NotificationTemplate, {"H", {"b"}}));
        EXPECT_EQ(first.DatasourceType, "odbc");
        ASSERT_EQ(first.DatasourceFields.size(), 1u);
        EXPECT_EQ(first.DatasourceFields[0].FieldLabel, "Phone");
        // The setting comes back as the text "8080" and still counts as equal to the number.
        EXPECT_TRUE(SameIdentifierValueArray(first.DatasourceSettings, {{"Port", 8080}}));
        ASSERT_EQ(first.Scripts.size(), 2u);
        EXPECT_EQ(first.Scripts[1].Name, "s2");
        EXPECT_FALSE(first.Scripts[1].Enabled);
        EXPECT_TRUE(SameIdentifierValueArray(first.WizardSettings, {{"w", true}}));
        EXPECT_EQ(first.TimeZone, "UTC");
        EXPECT_TRUE(first.CloudSync);
        EXPECT_EQ(first.LastUpdateRemark, "ok");
        EXPECT_EQ(first.LastUpdateStarted, 45000);
        EXPECT_EQ(first.LastUpdateFinished, 45000.25);
        EXPECT_EQ(first.NextUpdate, 45000.5);
        EXPECT_EQ(first.SynchronizedTimeStamp, 45001);
        EXPECT_EQ(first.RecordCount, 12);
        EXPECT_EQ(first.ProgressUrl, "pu");
        EXPECT_EQ(first.CreatorComputerName, "PC");
        EXPECT_EQ(first.CreatorWindowsUserName, "user");
        EXPECT_TRUE(first.AutoUpdateDelta);

        const auto& second = list.InfoRecords[1];
        // IntegrationGuid takes the place of an empty ReplicatorId. In the first record the id is
        // filled, so the value "ignored" is not used.
        EXPECT_EQ(second.ReplicatorId, "g2");
        EXPECT_EQ(second.RecordCount, 0);
        // A missing Enabled reads as false for a replicator but as true for a script. Mixing up
        // the two defaults would switch replicators on without a word from the server.
        EXPECT_FALSE(second.Enabled);
        // The stray 5 gives an initial record instead of being skipped, so list positions match
        // those in the JSON.
        EXPECT_EQ(list.InfoRecords[2].ReplicatorId, "");
        EXPECT_EQ(list.ServerTime, 45000.5);
    }

    // Each reply reads its date-times in its own form only.
    EXPECT_EQ(CreatedReplicatorListFromJson(listText.toUtf8()).ServerTime, 0);
    EXPECT_EQ(CreatedReplicatorListFromJson(listText.toUtf8()).InfoRecords[0].NextUpdate, 0);
    EXPECT_EQ(ReplicatorListResultFromJson(createdText.toUtf8()).ServerTime, 0);

    // An array is valid JSON but no object, so the reader treats it like malformed text.
    const auto empty = ReplicatorListResultFromJson("[]");
    EXPECT_TRUE(empty.InfoRecords.empty());
    EXPECT_EQ(empty.ServerTime, 0);
    EXPECT_TRUE(ReplicatorListResultFromJson(R"j({"InfoRecords":{"a":{}}})j").InfoRecords.empty());
}

TEST(JsonReaders, WrongMemberTypesGiveDefaultsAndReadingGoesOn) {
    // Members of the wrong type are placed before good ones on purpose: Email and DantroHost show
    // that reading goes on after a mismatch. The text "true" is no boolean and gives false.
    const auto token = GetTokenResultFromJson(R"j({"SecurityToken":5,"UserIsAdmin":"true","Email":"e",)j"
                                              R"j("WhitelistedFingerprints":"a","Host":null,"DantroHost":"d"})j");
    EXPECT_EQ(token.SecurityToken, "");
    EXPECT_FALSE(token.UserIsAdmin);
    EXPECT_EQ(token.Email, "e");
    EXPECT_EQ(token.WhitelistedFingerprints, "");
    EXPECT_EQ(token.Host, "");
    EXPECT_EQ(token.DantroHost, "d");

    const TScript script =
        ScriptRecordFromJson(R"j({"Name":1,"Enabled":"false","Primary":0,"CSDParams":[1],"LastModified":"x",)j"
                             R"j("CallFields":{"a":"b"},"AutoExecute":true})j");
    EXPECT_EQ(script.Name, "");
    EXPECT_TRUE(script.Enabled);
    // 0 is no boolean, so Primary takes its reading default of true. That differs from the false
    // of an initial record, which is what wholly malformed text gives.
    EXPECT_TRUE(script.Primary);
    EXPECT_TRUE(script.CSDParams.empty());
    EXPECT_EQ(script.LastModified, 0);
    EXPECT_EQ(script.CallFields.size(), 1u);
    EXPECT_TRUE(script.AutoExecute);

    const auto list = ReplicatorListResultFromJson(
        R"j({"InfoRecords":[{"ReplicatorId":7,"IntegrationGuid":"g","Scripts":{},"DatasourceFields":[5,{"Disabled":1}],)j"
        R"j("NotificationTemplate":[],"NextUpdate":45000,"CloudSync":"yes","RecordCount":"3","TimeZone":"UTC"}],)j"
        R"j("ServerTime":"soon"})j");
    ASSERT_EQ(list.InfoRecords.size(), 1u);
    const auto& info = list.InfoRecords[0];
    // A numeric ReplicatorId reads as empty, which brings in the fallback to IntegrationGuid.
    EXPECT_EQ(info.ReplicatorId, "g");
    EXPECT_TRUE(info.Scripts.empty());
    // The 5 still counts as a field with initial values, so the real field stays at index 1.
    ASSERT_EQ(info.DatasourceFields.size(), 2u);
    EXPECT_FALSE(info.DatasourceFields[1].Disabled);
    EXPECT_TRUE(info.NotificationTemplate.Body.isEmpty());
    // This list reply expects date-times as text, so the bare number 45000 gives 0.
    EXPECT_EQ(info.NextUpdate, 0);
    EXPECT_FALSE(info.CloudSync);
    EXPECT_EQ(info.RecordCount, 0);
    EXPECT_EQ(info.TimeZone, "UTC");
    EXPECT_EQ(list.ServerTime, 0);
}

// Every message reader against text that is no single JSON object. The valid body sets a field of every
// reader, so a reader that accepts too much shows it.
TEST(JsonReaders, MalformedInputGivesTheInitialRecord) {
    const QByteArray valid = R"j({"SecurityToken":"t","Product":"p","InfoRecords":[{"ReplicatorId":"r"}],)j"
                             R"j("ServerTime":5,"Name":"n","Enabled":false,"k":"v"})j";
    const struct {
        const char* mReader;
        // Returns true when the result still looks initial. To cover another reader, add a row
        // here and give the valid body a member that changes its result.
        std::function<bool(const QByteArray&)> mInitial;
    } readers[] = {
        {"GetTokenResultFromJson",
         [](const QByteArray& a) { return GetTokenResultFromJson(a).SecurityToken.isEmpty(); }},
        {"ProductResultFromJson", [](const QByteArray& a) { return ProductResultFromJson(a).Product.isEmpty(); }},
        {"ReplicatorListResultFromJson",
         [](const QByteArray& a) { return ReplicatorListResultFromJson(a).InfoRecords.empty(); }},
        {"CreatedReplicatorListFromJson",
         [](const QByteArray& a) {
             const auto list = CreatedReplicatorListFromJson(a);
             return list.InfoRecords.empty() && list.ServerTime == 0;
         }},
        {"ScriptRecordFromJson",
         [](const QByteArray& a) {
             const TScript script = ScriptRecordFromJson(a);
             // A parsed object without Primary would give true here, so a false value shows that
             // the text was turned down as a whole.
             return script.Name.isEmpty() && script.Enabled && !script.Primary;
         }},
        {"IdentifierValueArrayFromJson", [](const QByteArray& a) { return IdentifierValueArrayFromJson(a).empty(); }},
    };
    // A lead byte of a two-byte UTF-8 sequence, followed by the closing quote instead of a
    // continuation byte.
    QByteArray truncatedUtf8 = valid;
    truncatedUtf8.replace("\"n\"", "\"n\xc3\"");
    // C0 AF would decode to 2F, the slash, but UTF-8 allows only the shortest form of a character.
    QByteArray overlong = valid;
    overlong.replace("\"n\"", "\"n\xc0\xaf\"");
    // ED A0 80 would decode to D800, half of a surrogate pair, which UTF-8 may not carry.
    QByteArray surrogateBytes = valid;
    surrogateBytes.replace("\"n\"", "\"n\xed\xa0\x80\"");
    const struct {
        const char* mName;
        QByteArray mText;
    } inputs[] = {
        {"empty", ""},
        {"white space", " \n"},
        {"not JSON", "SecurityToken=t"},
        {"array", "[" + valid + "]"},
        {"number", "5"},
        {"string", "\"" + valid + "\""},
        {"null", "null"},
        {"trailing text", valid + " x"},
        {"two objects", valid + valid},
        {"trailing comma", valid + ","},
        {"trailing zero byte", valid + QByteArray(1, '\0')},
        {"cut off", valid.left(valid.size() - 1)},
        {"invalid byte", QByteArray(valid).replace("\"n\"", "\"n\xff\"")},
        {"cut-off sequence", truncatedUtf8},
        {"overlong sequence", overlong},
        {"encoded surrogate", surrogateBytes},
        {"UTF-16", QByteArray(reinterpret_cast<const char*>(QString(valid).utf16()), valid.size() * 2)},
        {"single quotes", QByteArray(valid).replace('"', '\'')},
        {"100000 nested arrays", QByteArray(100000, '[') + QByteArray(100000, ']')},
        {"100000 unclosed arrays", QByteArray(100000, '[')},
    };
    for (const auto& reader : readers) {
        // Comes first because the refusals below prove nothing for a reader that also returns an
        // initial record for good text.
        EXPECT_FALSE(reader.mInitial(valid)) << reader.mReader << " does not read the valid body";
        for (const auto& input : inputs)
            EXPECT_TRUE(reader.mInitial(input.mText)) << reader.mReader << ": " << input.mName;
    }
}

TEST(JsonReaders, DeepValuesInsideAValidObjectAreSkippedSafely) {
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // The deep value appears once inside a settings bag and once as a member the script reader has
    // no field for. Unlike the bare nested arrays in the previous test, it sits in a valid object,
    // so the rest of the text must still be read.
    const QByteArray text =
        R"j({"Name":"n","CSDParams":{"x":)j" + deep + R"j(},"NotificationTemplate":0,"x":)j" + deep + "}";
    const TScript script = ScriptRecordFromJson(text);
    EXPECT_EQ(script.Name, "n");
    ASSERT_EQ(script.CSDParams.size(), 1u);
    // The deep array reads like any other array in a settings bag: the entry stays and its value
    // is an empty text.
    EXPECT_EQ(script.CSDParams[0].Value.toString(), "");
    // Only the top-level members count: Name, CSDParams, NotificationTemplate and x.
    EXPECT_EQ(IdentifierValueArrayFromJson(text).size(), 4u);
}
