#include "Unit_VirtualColumnEvaluation.h"

#include <gtest/gtest.h>

namespace {

using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;

TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel,
                                                                const QString& aDefinition = QString()) {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.FieldDefinition = aDefinition;
    return field;
}

// B comes first and holds a placeholder; Full is another virtual column; the last field is the one evaluated.
QString Evaluate(const QString& aDefinition, const QString& aValueOfA = QStringLiteral("a")) {
    const TFields fields{
        Field("B"), Field("Name"),          Field("NameFull"), Field("Code"), Field("Full", "$(Name)!"),
        Field("A"), Field("V", aDefinition)};
    const QStringList row{"$(Name)", "Johnny", "Johnny Walker", "abc", "Johnny!", aValueOfA};
    return EvaluateVirtualColumn(fields, static_cast<int>(fields.size()) - 1, row);
}

TEST(VirtualColumnEvaluationTest, ReplacesThePlaceholdersOfOrdinaryFields) {
    const struct {
        const char* mDefinition;
        const char* mExpected;
    } cases[] = {
        {"$LEFT(Name,3)-$LEFT(NameFull,5)-$LEFT(Name,5)", "Joh-Johnn-Johnn"},
        {"$LEFT(Code,3)", ""}, // a count not below the length gives nothing
        {"$LEFT(Code,-1)", "bc"},
        {"$LEFT(Code,-3)", ""},
        {"$LEFT(Code,0)", ""},
        {"$RIGHT(Code,2)", "bc"},
        {"$RIGHT(Code,-1)", "ab"},
        {"$RIGHT(Code,3)", ""},
        {"$RIGHT(Code,-3)", ""},
        {"$left(Name,3)", "$left(Name,3)"},       // "$LEFT(" is found in capitals only
        {"$(name) $(NAME)", "Johnny Johnny"},     // "$(" in any case
        {"$LEFT(Name,2) $Left(Name,2)", "Jo Jo"}, // once found, every spelling of the same placeholder
        {"$LEFT(Name,x)|$RIGHT(Name,3.5)|$LEFT(Name,)", "||"},
        {"$LEFT(Name,99999999999999999999)", ""},
        {"$LEFT(Name,-9223372036854775808)", ""},
        {"$RIGHT(Name,-9223372036854775808)", ""},
        {"$LEFT(Name,3", "$LEFT(Name,3"},                   // no ")": stays as written
        {"$LEFT(Name,x $LEFT(Name,2)", ""},                 // the count runs to the next ")"
        {"$(Full) $LEFT(Full,2)", "$(Full) $LEFT(Full,2)"}, // virtual columns are not replaced
        {"$(Nobody) $LEFT(Nobody,2)", "$(Nobody) $LEFT(Nobody,2)"},
        {"$(B)", "$(Name)"}, // a value is never read as a definition
        {"Call $(Name) on ($(Code))", "Call Johnny on (abc)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(c.mDefinition), c.mExpected) << c.mDefinition;
}

// A count that runs into a value put in for an earlier field is no integer: that placeholder is empty, and the
// later placeholders of the same field are still evaluated.
TEST(VirtualColumnEvaluationTest, ACountRunningIntoAnInsertedValueDoesNotStopTheSearch) {
    const TFields fields{Field("A"), Field("Name"), Field("V")};
    const struct {
        const char* mDefinition;
        const char* mExpected;
    } cases[] = {
        {"$LEFT(Name,$(A)) $LEFT(Name,3)", " Joh"},
        {"$LEFT(Name,$(A)x) $RIGHT(Name,$(A)) $RIGHT(Name,2)", "  ny"},
        {"$LEFT(Name,$(A)", "$LEFT(Name,2"}, // no ")" after the value: stays as written
    };
    for (const auto& c : cases) {
        TFields withDefinition = fields;
        withDefinition[2].FieldDefinition = c.mDefinition;
        EXPECT_EQ(EvaluateVirtualColumn(withDefinition, 2, {"2", "Johnny"}), c.mExpected) << c.mDefinition;
    }
}

TEST(VirtualColumnEvaluationTest, GivesUpAfterAHundredPlaceholdersOfOneField) {
    QString definition;
    for (int count = 0; count <= 100; ++count)
        definition += "$LEFT(Name," + QString::number(count) + ")";
    EXPECT_EQ(Evaluate(definition), "JJoJohJohnJohnn$LEFT(Name,100)");
}

TEST(VirtualColumnEvaluationTest, AValueHoldingPlaceholdersIsKeptAsItIs) {
    const QString value = "$LEFT(A,30)$LEFT(A,30)$LEFT(A,30)";
    EXPECT_EQ(Evaluate("$(A)|$LEFT(A,30)", value), value + "|" + value.left(30));
}

TEST(VirtualColumnEvaluationTest, AMissingValueIsEmptyAndAColumnOutsideTheFieldsIsEmpty) {
    const TFields fields{Field("Name"), Field("V", "<$(Name)>")};
    EXPECT_EQ(EvaluateVirtualColumn(fields, 1, {}), "<>");
    EXPECT_EQ(EvaluateVirtualColumn(fields, 2, {"x"}), "");
    EXPECT_EQ(EvaluateVirtualColumn(fields, -1, {"x"}), "");
}

TEST(VirtualColumnEvaluationTest, PhoneNumberLikeSamples) {
    const struct {
        const char* mValue;
        bool mExpected;
    } cases[] = {
        {"0201234567", true},  {"\"020 1234567\"", true}, {"'+31 (20) 123-4567'", true},
        {"#*?-+", true},       {"12345", true},           {"1234", false},
        {"'1234'", false},     {"\"12345", false},        {"12a45", false},
        {"", false},           {"12345'", false},         {"\"\"12345\"\"", false},
        {"１２３４５", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPhoneNumberLike(QString::fromUtf8(c.mValue)), c.mExpected) << c.mValue;
}

} // namespace
