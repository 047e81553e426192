/*
 * Tests of the communication API's value and record helpers: identifier/value arrays, comma text,
 * name tables for enum kinds, record initialisers, copies and compares, the cloud's date-time text
 * and the process-wide texts. Most tests are tables of input and expected result, walked by one
 * loop that prints the case's name or input when it fails. The groups lean on each other: array
 * compares use the variant compare rules, record compares are run on records made by the copy
 * routines, and the log record test expects the cloud date-time form. The tests need no server and
 * no files. The last one writes texts that outlive it in the process, so it clears them before it
 * ends.
 */
#include "Unit_Quorvane2014CommunicationApi.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>

using TValues = TQuorvane2014CommunicationIdentifierValueRecordArray;
using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;

// A miss has two outcomes: reading returns the caller's default, writing adds a new entry at the
// end. As "host" and "Host" are different identifiers, writing "host" into {Host} leaves two
// entries instead of changing the first.
TEST(IdentifierValues, LookupIsExactAboutCaseAndSetAppendsOnMiss) {
    TValues values{{"Host", "a.example"}};
    EXPECT_EQ(GetIdentifierValue(values, "host", "default").toString(), "default");
    // The default comes back for an empty array too, and keeps its own kind: a number stays a
    // number.
    EXPECT_EQ(GetIdentifierValue({}, "Host", 7).toInt(), 7);

    SetIdentifierValue(values, "host", "b.example");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].Identifier, "host");

    // The first entry with the identifier is the one that counts, for reading and for replacing.
    values.push_back({"Host", "c.example"});
    // The array is now Host, host, Host. Writing "Host" changes index 0 and must leave index 2 at
    // "c.example"; otherwise reading and replacing would disagree about which entry counts.
    SetIdentifierValue(values, "Host", "d.example");
    EXPECT_EQ(values[0].Value.toString(), "d.example");
    EXPECT_EQ(values[2].Value.toString(), "c.example");
    EXPECT_EQ(GetIdentifierValue(values, "Host", {}).toString(), "d.example");
}

// One pair of values and whether they count as the same. The name is printed on failure, since the
// values alone would not show which rule broke.
struct TVariantCase {
    const char* mName;
    QVariant mA;
    QVariant mB;
    bool mSame;
};

// The rules the table fixes: numbers of different widths compare by exact value, a text equals a
// number when it reads as that number, and Booleans and empty values equal nothing but their own
// kind. Unsigned 8-bit and 32-bit values are not among the supported kinds, so even 7u against 7u
// is unequal. NaN is unequal to itself.
TEST(IdentifierValues, VariantEqualityKeepsKindsApartAndComparesNumbersByValue) {
    // This is 9007199254740993, and the nearest double is 9007199254740992. A compare that turned
    // both sides into doubles would call them equal, so the integer must be compared without that
    // loss.
    const qint64 big = (qint64(1) << 53) + 1; // not exact as a double
    const TVariantCase cases[] = {
        {"texts with regard to case", "Abc", "abc", false},
        {"equal texts", "Abc", "Abc", true},
        {"int and double of one value", 5, 5.0, true},
        {"qint8 and qint64", QVariant::fromValue<qint8>(-3), QVariant::fromValue<qint64>(-3), true},
        {"qint16 and float", QVariant::fromValue<qint16>(2), 2.0f, true},
        {"single and double of one value", 0.5f, 0.5, true},
        {"single 0.1 and double 0.1 differ in value", 0.1f, 0.1, false},
        {"large int64 and nearest double", big, static_cast<double>(big), false},
        {"uint64 max and int64 -1", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max()),
         QVariant::fromValue<qint64>(-1), false},
        {"uint64 and int64 of one value", QVariant::fromValue<quint64>(42), QVariant::fromValue<qint64>(42), true},
        {"text that reads as the number", "5", 5, true},
        {"text with fraction against double", "0.25", 0.25, true},
        {"number against text", 2.5, "2.5", true},
        {"exact large text against int64", QString::number(big), big, true},
        {"text that reads as another number", "6", 5, false},
        {"text that is no number against 0", "abc", 0, false},
        {"empty text against 0", "", 0, false},
        {"Booleans", true, true, true},
        {"Booleans of other value", true, false, false},
        {"Boolean against -1", true, -1, false},
        {"Boolean against its text", true, "true", false},
        {"empty against empty", QVariant(), QVariant(), true},
        {"empty against empty text", QVariant(), QString(), false},
        {"empty against 0", QVariant(), 0, false},
        {"unsigned 32-bit is no model value", 7u, 7u, false},
        {"unsigned 8-bit against its number", QVariant::fromValue<quint8>(7), 7, false},
        {"NaN", std::nan(""), std::nan(""), false},
    };
    for (const TVariantCase& c : cases) {
        EXPECT_EQ(SameVariantValue(c.mA, c.mB), c.mSame) << c.mName;
        // The compare picks its rule from the kinds of both sides, so each pair is also run
        // swapped: "5" against 5 and 5 against "5" must agree.
        EXPECT_EQ(SameVariantValue(c.mB, c.mA), c.mSame) << c.mName << " (swapped)";
    }
}

// Arrays are compared as lookups by identifier, not position by position. Order does not matter,
// and values follow the variant rules, so A="1" equals A=1, while identifiers keep their case.
TEST(IdentifierValues, ArraysCompareByIdentifierInBothDirections) {
    const TValues ab{{"A", "1"}, {"B", true}};
    EXPECT_TRUE(SameIdentifierValueArray(ab, TValues{{"B", true}, {"A", 1}}));
    EXPECT_FALSE(SameIdentifierValueArray(ab, TValues{{"A", "1"}}));
    EXPECT_FALSE(SameIdentifierValueArray(ab, TValues{{"a", "1"}, {"B", true}}));
    EXPECT_FALSE(SameIdentifierValueArray(ab, TValues{{"A", "1"}, {"B", false}}));
    // Same length, but one side holds an identifier twice.
    EXPECT_FALSE(SameIdentifierValueArray(TValues{{"X", 1}, {"X", 1}}, TValues{{"X", 1}, {"Y", 1}}));
    // With equal lengths, one direction is not enough. Each X of {X, X} is found in {X, Y}, and
    // the difference shows only when Y is looked up in {X, X}. Both argument orders are tested so
    // that neither direction can be dropped.
    EXPECT_FALSE(SameIdentifierValueArray(TValues{{"X", 1}, {"Y", 1}}, TValues{{"X", 1}, {"X", 1}}));
    EXPECT_TRUE(SameIdentifierValueArray({}, {}));
    // Only the first entry with an identifier counts: an array with differing duplicates equals its copy.
    const TValues duplicates{{"Host", "a"}, {"Port", "1"}, {"Host", "b"}};
    EXPECT_TRUE(SameIdentifierValueArray(duplicates, CopyIdentifierValueArray(duplicates)));
    // Both sides resolve Host to "a" and Port to 1, so the later "b" and "c" are never weighed
    // against each other. In the next case the same entries in another order make Host resolve to
    // "b", and the arrays differ.
    EXPECT_TRUE(SameIdentifierValueArray(duplicates, TValues{{"Port", 1}, {"Host", "a"}, {"Host", "c"}}));
    EXPECT_FALSE(SameIdentifierValueArray(duplicates, TValues{{"Host", "b"}, {"Port", "1"}, {"Host", "a"}}));
}

TEST(IdentifierValues, CommaText) {
    // An entry becomes one item, "identifier=value", and the item is quoted as a whole when it
    // needs quotes: "A=x y", not A="x y". True is written as -1. The entry without an identifier
    // and the one with an empty value leave no item behind.
    const TValues entries{{"A", "x y"}, {"B", true}, {"C", 5}, {"", "lost"}, {"D", ""}};
    EXPECT_EQ(IdentifierValueArrayToCommaText(entries), "\"A=x y\",B=-1,C=5");

    // A double is written with the system locale's decimal point, so the expected text is built
    // from the same source instead of a fixed dot.
    const QString point = QLocale::system().decimalPoint();
    // Singles become whole numbers with ties to even: 2.5 gives 2, 3.5 gives 4, and -0.4 gives 0
    // without a sign. Doubles keep their fraction. NaN and 1e30 as a single have no whole form, so
    // their entries are skipped. Unlike the lookups above, names here match without regard to
    // case: NAME takes over the place of Name, and an empty value for "name" removes the earlier
    // Name.
    const struct {
        const char* mName;
        TValues mValues;
        QString mText;
    } cases[] = {
        {"empty", {}, ""},
        {"quotes doubled", {{"Q", "say \"hi\""}}, "\"Q=say \"\"hi\"\"\""},
        {"comma and control character quoted", {{"L", "a,b"}, {"T", "a\tb"}}, "\"L=a,b\",\"T=a\tb\""},
        {"false", {{"F", false}}, "F=0"},
        {"whole kinds",
         {{"S8", QVariant::fromValue<qint8>(-8)},
          {"S16", QVariant::fromValue<qint16>(-16)},
          {"S64", QVariant::fromValue<qint64>(-5000000000)},
          {"U64", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())}},
         "S8=-8,S16=-16,S64=-5000000000,U64=18446744073709551615"},
        {"single rounded half to even", {{"F1", 2.5f}, {"F2", 3.5f}, {"F3", -0.4f}}, "F1=2,F2=4,F3=0"},
        {"double in general format", {{"R", 2.5}, {"E", 1e20}}, "R=2" + point + "5,E=1E20"},
        {"other kinds and values without a whole form skipped",
         {{"U8", QVariant::fromValue<quint8>(1)},
          {"U32", 7u},
          {"Empty", QVariant()},
          {"NaN", std::nan("")},
          {"Huge", 1e30f},
          {"Ok", 1}},
         "Ok=1"},
        {"repeated name keeps its place with the new value and spelling",
         {{"Name", "a"}, {"Other", "b"}, {"NAME", "c"}},
         "NAME=c,Other=b"},
        {"empty value removes an earlier entry", {{"Name", "a"}, {"Other", "b"}, {"name", ""}}, "Other=b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdentifierValueArrayToCommaText(c.mValues), c.mText) << c.mName;
}

TEST(IdentifierValues, StringsToCommaTextQuotesOnlyWhereNeeded) {
    // A blank, a quote and a control character, even U+0000, each force quotes, and an inner quote
    // is doubled. The empty item is written as nothing between two commas, and a non-ASCII letter
    // needs no quotes.
    EXPECT_EQ(StringsToCommaText({"ab", "a b", "", "x\"y", QString(QChar(0)), "\u00e9"}),
              "ab,\"a b\",,\"x\"\"y\",\"" + QString(QChar(0)) + "\",\u00e9");
}

TEST(IdentifierValues, CommaTextReadsBackWhatIsWritten) {
    // The empty item in the middle matters: it must come back as an item of its own, or the items
    // after it would move up by one.
    const QStringList items{"ab", "a b", "", "x\"y", "c,d", "\u00e9"};
    EXPECT_EQ(CommaTextToStrings(StringsToCommaText(items)), items);
    // Texts the writer does not produce itself are read leniently. Blanks around items are
    // dropped, and a blank between two items separates them like a comma. A comma at either end
    // stands for one more empty item, while the empty text has no items at all. A quote that is
    // never closed runs to the end of the text.
    const struct {
        QString mText;
        QStringList mItems;
    } cases[] = {
        {"", {}},          {"  a , b ", {"a", "b"}}, {"a b", {"a", "b"}},
        {"a,", {"a", ""}}, {",a", {"", "a"}},        {"\"open", {"open"}},
    };
    for (const auto& textCase : cases)
        EXPECT_EQ(CommaTextToStrings(textCase.mText), textCase.mItems) << textCase.mText.toStdString();
}

TEST(NameLookups, ScriptAndFieldKinds) {
    // Names match as a whole and without regard to case. Nothing is trimmed, so a trailing blank
    // makes the name unknown, and an unknown name gives the None kind instead of an error.
    EXPECT_EQ(ScriptTypeFromName("openwebpage"), eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    EXPECT_EQ(ScriptTypeFromName("SERVERCSD"), eQuorvane2014CommunicationReplicatorScriptTypeServerCSD);
    EXPECT_EQ(ScriptTypeFromName(""), eQuorvane2014CommunicationReplicatorScriptTypeNone);
    EXPECT_EQ(ScriptTypeFromName("OpenWebPage "), eQuorvane2014CommunicationReplicatorScriptTypeNone);
    EXPECT_EQ(ScriptTypeFromName("Macro"), eQuorvane2014CommunicationReplicatorScriptTypeNone);

    EXPECT_EQ(FieldTypeFromName("URI"), eQuorvane2014CommunicationDatasourceFieldTypeURI);
    EXPECT_EQ(FieldTypeFromName("phone NUMBER"), eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber);
    // An unknown field name falls back to the custom field kind, so the caller cannot tell it from
    // a field that really is custom.
    EXPECT_EQ(FieldTypeFromName("Telephone"), eQuorvane2014CommunicationDatasourceFieldTypeCustomField);
    EXPECT_EQ(FieldTypeFromName(""), eQuorvane2014CommunicationDatasourceFieldTypeCustomField);

    // Only ASCII letters fold: a non-ASCII capital is a different text.
    EXPECT_EQ(IndexOfTextInArray("\u00c9t\u00e9", {"x", "\u00e9t\u00e9"}, -1), -1);
    // "ete" and "Ete" both match, and the first one wins, giving index 1. The -1 passed in is what
    // a miss returns.
    EXPECT_EQ(IndexOfTextInArray("ETE", {"x", "ete", "Ete"}, -1), 1);
}

TEST(NameLookups, EveryKindWritesItsTableText) {
    // Runs from 0 to the None kind, so it covers the whole enum as long as None stays last and the
    // values have no gaps. A kind added after None would go untested. The same holds for the
    // custom field kind in the loop below.
    for (int i = 0; i <= eQuorvane2014CommunicationReplicatorScriptTypeNone; ++i) {
        const auto type = static_cast<TQuorvane2014CommunicationReplicatorScriptTypeEnum>(i);
        EXPECT_EQ(ScriptTypeFromName(ScriptTypeToName(type)), type);
    }
    for (int i = 0; i <= eQuorvane2014CommunicationDatasourceFieldTypeCustomField; ++i) {
        const auto type = static_cast<TQuorvane2014CommunicationDatasourceFieldTypeEnum>(i);
        EXPECT_EQ(FieldTypeFromName(FieldTypeToName(type)), type);
    }
    EXPECT_EQ(ApplicationToName(eQuorvane2014CommunicationApplicationQuorvaneConfigurationTool),
              "QuorvaneConfigurationTool");
    EXPECT_EQ(ApplicationToName(eQuorvane2014CommunicationApplicationUnknown), "");
    EXPECT_EQ(ReplicatorInfoUpdateToName(eQuorvane2014CommunicationCommandReplicatorInfoUpdateReplicatorName),
              "ReplicatorName");
    EXPECT_EQ(LogTypeToName(eQuorvane2014CommunicationLogTypeZARNPipe), "[PIPE]");
    EXPECT_EQ(LogTypeToName(eQuorvane2014CommunicationLogTypeOther), "[OT]");
    // 99 is outside the name table and must give an empty text, not a read past the table's end.
    EXPECT_EQ(LogTypeToName(static_cast<TQuorvane2014CommunicationLogTypeEnum>(99)), "");
    EXPECT_EQ(CallFieldIdentifiers().size(), 10);
    // The order of the call field identifiers is fixed as well as their number, so a new one put
    // in before this place fails here.
    EXPECT_EQ(CallFieldIdentifiers().at(6), "CallRecordingId");
}

TEST(Records, InitialisersGiveTheInitialStates) {
    // Each record is first given values other than its initial ones, so an initialiser that skips
    // a field is caught. Without that, the record's own defaults could hide the omission.
    TScript script;
    script.Name = "x";
    script.Enabled = false;
    script.Primary = true;
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeCSD;
    script.KeyStrokes.resize(2);
    InitScriptRecord(script);
    EXPECT_TRUE(script.Name.isEmpty());
    EXPECT_TRUE(script.Enabled);
    EXPECT_FALSE(script.Primary);
    EXPECT_EQ(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeNone);
    EXPECT_TRUE(script.KeyStrokes.empty());

    TQuorvane2014CommunicationIntegrationBaseRecord base;
    base.Enabled = base.CloudSync = false;
    InitIntegrationBaseRecord(base);
    EXPECT_TRUE(base.Enabled && base.CloudSync);

    TQuorvane2014CommunicationCommandReplicatorInfoRecord command;
    command.UpdateType = eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts;
    command.CloudSync = true;
    InitReplicatorInfoCommandRecord(command);
    EXPECT_EQ(command.UpdateType, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_TRUE(command.Enabled);
    // The command record starts with CloudSync off, whereas the integration base record above
    // starts with it on.
    EXPECT_FALSE(command.CloudSync);

    TQuorvane2014CommunicationEventReplicatorInfoRecord info;
    info.RecordCount = 5;
    info.NextUpdate = 3;
    InitReplicatorInfoRecord(info);
    // The record count starts at -1, which keeps it apart from a count of zero records. NextUpdate
    // starts at 0.
    EXPECT_EQ(info.RecordCount, -1);
    EXPECT_EQ(info.NextUpdate, 0);

    TQuorvane2014CommunicationCommandGetTokenRecord token;
    token.ApplicationType = eQuorvane2014CommunicationApplicationClient;
    InitGetTokenCommandRecord(token);
    EXPECT_EQ(token.ApplicationType, eQuorvane2014CommunicationApplicationUnknown);
}

// Changing a copy must not reach its source, also one level down: Options is a list inside an
// element of another array, so copying just the outer array's storage would not do.
TEST(Records, CopiesOwnTheirArrays) {
    TScript source;
    source.CSDParamDefinitions.push_back({"P",
                                          1,
                                          eQuorvane2014CommunicationCSDParamValueTypeInteger,
                                          eQuorvane2014CommunicationCSDParamPresentationTypeListbox,
                                          {"a", "b"}});
    source.KeyStrokes.push_back({1, 65, "x"});
    TScript copy = CopyScriptRecord(source);
    copy.CSDParamDefinitions[0].Options[1] = "changed";
    copy.KeyStrokes[0].VirtualKey = 66;
    EXPECT_EQ(source.CSDParamDefinitions[0].Options, QStringList({"a", "b"}));
    EXPECT_EQ(source.KeyStrokes[0].VirtualKey, 65u);

    TQuorvane2014CommunicationNotificationTemplateRecord notification{"H", {"l1", ""}};
    auto notificationCopy = CopyNotificationTemplateRecord(notification);
    notificationCopy.Body[1] = "l2";
    EXPECT_EQ(notification.Body.at(1), "");
}

// One change per field of a script record, and whether the compare routine must notice it.
TEST(Records, ScriptCompareCoversExactlyItsFields) {
    // Each row's change is applied to a fresh copy of the base record, so rows do not affect each
    // other. Rows with false pin down fields that the compare leaves out. A new field in the
    // script record needs a row here and a decision on which side it falls.
    const struct {
        const char* mField;
        std::function<void(TScript&)> mChange;
        bool mNoticed;
    } cases[] = {
        {"Name", [](TScript& s) { s.Name = "n"; }, true},
        {"Name case", [](TScript& s) { s.Name = "BASE"; }, true},
        {"SubHeader", [](TScript& s) { s.SubHeader = "s"; }, true},
        {"ScriptType", [](TScript& s) { s.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeCSD; }, true},
        {"ScriptSubType", [](TScript& s) { s.ScriptSubType = "s"; }, true},
        {"XmlFile", [](TScript& s) { s.XmlFile = "x.xml"; }, true},
        {"Enabled", [](TScript& s) { s.Enabled = false; }, true},
        {"Primary", [](TScript& s) { s.Primary = true; }, true},
        {"CSDFileName", [](TScript& s) { s.CSDFileName = "m.csd"; }, true},
        {"CSDParams",
         [](TScript& s) {
             // Repeats an entry the base already holds, so no identifier or value is new and just
             // the length differs: {p=1} against {p=1, p=1} must count as a change.
             s.CSDParams.push_back({"p", "1"});
         },
         true},
        {"CSDParams value", [](TScript& s) { s.CSDParams[0].Value = "2"; }, true},
        {"CSDParamDefinitions", [](TScript& s) { s.CSDParamDefinitions[0].Options.append("c"); }, true},
        {"CSDParamDefinitions default", [](TScript& s) { s.CSDParamDefinitions[0].DefaultValue = 2; }, true},
        {"ApplicationCaption", [](TScript& s) { s.ApplicationCaption = "c"; }, true},
        {"ApplicationExePath", [](TScript& s) { s.ApplicationExePath = "/bin/x"; }, true},
        {"ApplicationStartWhenNotActive", [](TScript& s) { s.ApplicationStartWhenNotActive = true; }, true},
        {"ApplicationArguments", [](TScript& s) { s.ApplicationArguments = "-a"; }, true},
        {"WebPage", [](TScript& s) { s.WebPage = "https://x"; }, true},
        {"KeyStrokes", [](TScript& s) { s.KeyStrokes[0].ExtraValue = "e"; }, true},
        {"AutoExecute", [](TScript& s) { s.AutoExecute = true; }, true},
        {"LastModified", [](TScript& s) { s.LastModified += 1.0 / 86400; }, true},
        {"XmlSkipKeys", [](TScript& s) { s.XmlSkipKeys = true; }, false},
        {"XmlApplication", [](TScript& s) { s.XmlApplication = "a"; }, false},
        {"IncludeRecognitionFields", [](TScript& s) { s.IncludeRecognitionFields = true; }, false},
        {"IncludeCallFields", [](TScript& s) { s.IncludeCallFields = true; }, false},
        {"RecognitionFields",
         [](TScript& s) {
             s.RecognitionFields.push_back({"r", "1"});
         },
         false},
        {"CallFields",
         [](TScript& s) {
             s.CallFields.push_back({"Caller number", "1"});
         },
         false},
        {"CSDParams number against its text", [](TScript& s) { s.CSDParams[0].Value = 1; }, false},
    };
    // The base needs at least one parameter, one definition with an option and one keystroke,
    // because several rows change element 0 of those arrays.
    TScript base;
    base.Name = "Base";
    base.CSDParams.push_back({"p", "1"});
    base.CSDParamDefinitions.push_back({"P",
                                        1,
                                        eQuorvane2014CommunicationCSDParamValueTypeInteger,
                                        eQuorvane2014CommunicationCSDParamPresentationTypeEdit,
                                        {"a"}});
    base.KeyStrokes.push_back({0, 13, ""});
    // Date-times count days, so the LastModified row adds 1/86400, one second. The compare must
    // notice a step that small.
    base.LastModified = 45000.5;
    // If an unchanged copy already differed from the base, the rows that expect a difference would
    // pass without their change having any effect. The test therefore stops here in that case.
    ASSERT_TRUE(SameScriptRecord(base, CopyScriptRecord(base)));
    for (const auto& c : cases) {
        TScript changed = CopyScriptRecord(base);
        c.mChange(changed);
        EXPECT_EQ(SameScriptRecord(base, changed), !c.mNoticed) << c.mField;
        // The array compare must reach the same verdict as the record compare for each field, and
        // differing lengths alone make arrays unequal.
        EXPECT_EQ(SameScriptArray({base}, {changed}), !c.mNoticed) << c.mField;
    }
    EXPECT_FALSE(SameScriptArray({base}, {base, base}));
}

TEST(Records, FieldAndTemplateCompare) {
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field{"Phone", "tel", "Phone number",
                                                                          "d",     "",    false};
    auto other = CopyDatasourceFieldRecord(field);
    // Disabled and DefaultTestValue do not take part in the field compare, so two records that
    // differ in both are still the same. A changed FieldDefinition is noticed.
    other.Disabled = true;
    other.DefaultTestValue = "0123";
    EXPECT_TRUE(SameDatasourceFieldRecord(field, other));
    other.FieldDefinition = "D";
    EXPECT_FALSE(SameDatasourceFieldRecord(field, other));
    EXPECT_FALSE(SameDatasourceFieldArray({field}, {field, field}));
    EXPECT_TRUE(SameDatasourceFieldArray(CopyDatasourceFieldArray({field, field}), {field, field}));

    EXPECT_TRUE(SameKeystrokeArray(CopyKeystrokeArray({{1, 2, "x"}}), {{1, 2, "x"}}));
    EXPECT_FALSE(SameKeystrokeRecord({1, 2, "x"}, {1, 2, "X"}));

    const TQuorvane2014CommunicationNotificationTemplateRecord notification{"H", {"a", ""}};
    EXPECT_TRUE(SameNotificationTemplateRecord(notification, {"H", {"a", ""}}));
    // The empty last line of the body counts: {"a", ""} and {"a"} are different templates.
    EXPECT_FALSE(SameNotificationTemplateRecord(notification, {"H", {"a"}}));
    EXPECT_FALSE(SameNotificationTemplateRecord(notification, {"h", {"a", ""}}));
}

TEST(DateTimes, FormatsAndParsesTheCloudForm) {
    // The number counts days from 1899-12-30, and its fraction is the time of day. For negative
    // values the fraction is still added forward within the day: -1.25 is day -1, 1899-12-29, at a
    // quarter of the day, 06:00. The last two rows are the first and last moments that have a
    // text.
    const struct {
        double mValue;
        const char* mText;
    } cases[] = {
        {0, "1899-12-30 00:00:00"},
        {45000.5, "2023-03-15 12:00:00"},
        {45000.75 + 1.0 / 86400, "2023-03-15 18:00:01"},
        {-1.25, "1899-12-29 06:00:00"},
        {-693593, "0001-01-01 00:00:00"},
        {2958465 + 86399.0 / 86400, "9999-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCloudDateTime(c.mValue), c.mText) << c.mValue;
        double parsed = 0;
        ASSERT_TRUE(TryParseCloudDateTime(c.mText, parsed)) << c.mText;
        // The tolerance of 1e-9 days is about 0.09 ms. It allows for floating-point error while a
        // lost second, about 1.2e-5 days, still fails.
        EXPECT_NEAR(parsed, c.mValue, 1e-9) << c.mText;
    }
    // Rounded to the millisecond before the split: no "24:00:00", no 60 seconds.
    EXPECT_EQ(FormatCloudDateTime(45000 + 86399.9999 / 86400), "2023-03-16 00:00:00");
    // What is left below a second after rounding to milliseconds is cut off: 59.6 s gives 59, not
    // 60. In the case before, 86399.9999 s rounds to a full 86400 s and so moves to the next day.
    EXPECT_EQ(FormatCloudDateTime(45000 + 59.6 / 86400), "2023-03-15 00:00:59");
    // -693594 is the day before 0001-01-01 and 2958466 the day after 9999-12-31. Outside that
    // range, and for values that are not finite, the result is an empty text.
    for (double outside : {-693594.0, 2958466.0, 1e300, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(FormatCloudDateTime(outside), "") << outside;

    double value = 0;
    // A date without a time is accepted and means midnight, so the result is the whole number
    // 45000.
    EXPECT_TRUE(TryParseCloudDateTime("2023-03-15", value));
    EXPECT_EQ(value, 45000);
    // Parsing is strict: real calendar dates from year 1, a four-digit year, one blank before a
    // time that includes seconds, nothing before or after, and ASCII digits only. The last entry
    // spells 2023 in Arabic-Indic digits, which a general Unicode digit test would let through.
    for (const char* bad : {"", "2023-02-30", "2023-13-01", "23-03-15", "2023-03-15 24:00:00", "2023-03-15 10:60:00",
                            "2023-03-15T10:00:00", "2023-03-15 10:00", " 2023-03-15", "0000-01-01",
                            "2023-03-15 10:00:00 ", "\u0662\u0660\u0662\u0663-03-15"})
        EXPECT_FALSE(TryParseCloudDateTime(bad, value)) << bad;
}

TEST(LogRecords, MakeLogCommandRecordFillsEveryField) {
    const auto record = MakeLogCommandRecord("u", "t", "e@x", 45000.5, eQuorvane2014CommunicationLogTypeQuib, "m");
    EXPECT_EQ(record.UserGuid, "u");
    EXPECT_EQ(record.TenantGuid, "t");
    EXPECT_EQ(record.Email, "e@x");
    // The time goes in as a day number and is stored as the cloud's text form: 45000.5 becomes
    // noon of 2023-03-15.
    EXPECT_EQ(record.ClientTime, "2023-03-15 12:00:00");
    EXPECT_EQ(record.MessageType, eQuorvane2014CommunicationLogTypeQuib);
    EXPECT_EQ(record.Message, "m");
}

TEST(ProcessTexts, SetReadAndClear) {
    SetConfigurationHost("config.example");
    SetSecurityToken("token");
    SetTenantGuid("{guid}");
    EXPECT_EQ(GetConfigurationHost(), "config.example");
    EXPECT_EQ(GetSecurityToken(), "token");
    EXPECT_EQ(GetTenantGuid(), "{guid}");
    // One call must empty all three texts. They belong to the process, not to an object, so
    // without it they would still be set for tests that run later.
    ClearCommunicationProcessTexts();
    EXPECT_EQ(GetConfigurationHost(), "");
    EXPECT_EQ(GetSecurityToken(), "");
    EXPECT_EQ(GetTenantGuid(), "");
}
