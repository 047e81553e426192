/*
 * Checks the JSON value tree TJsonValue, its writer JsonToText and its parser JsonParse. Writer
 * tests build trees by hand and compare the exact output, while parser tests feed bytes or a
 * QString and read the tree back through Names, Items and Text. Several tests go both ways, so a
 * writer and a parser that disagree show up there. The value tests cover copies, lookup by name
 * and texts still in use after their tree is gone. The tests share no state beyond small helpers
 * that quote a text, count array levels and build nested brackets.
 */
#include "Unit_JsonModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

QString Quoted(const QString& aText) {
    return JsonToText(TJsonValue::MakeString(aText));
}

// Follows the first element down and counts the array levels.
int Depth(const TJsonValue& aValue) {
    // A loop instead of recursion, because it is called on 100000 levels, where one stack frame
    // per level could exhaust the stack. An empty array still counts: for [[]] the outer level
    // gives 1, the inner one 2, and the loop stops there for want of a first element.
    int depth = 0;
    const TJsonValue* value = &aValue;
    while (value->IsArray()) {
        ++depth;
        if (value->Items().empty())
            break;
        value = &value->Items()[0];
    }
    return depth;
}

// Nested(2, true) gives [[]], and Nested(2, false) gives [[, a document that ends before its
// arrays do.
QByteArray Nested(int aDepth, bool aClosed) {
    return QByteArray(aDepth, '[') + (aClosed ? QByteArray(aDepth, ']') : QByteArray());
}

} // namespace

TEST(JsonModelWriter, EscapesEveryKindOfCodeUnit) {
    struct TCase {
        QString mText;
        const char* mExpected;
    };
    // The output stays within ASCII: from 0x80 up each UTF-16 code unit becomes an escape with
    // upper-case digits, while 0x7F is written as it is. A slash is escaped too. U+1F600 takes two
    // code units and so two escapes, and a null QString gives an empty JSON string, not null.
    const TCase cases[] = {
        {QStringLiteral("a/b\t\u00E9"), R"("a\/b\t\u00E9")"},
        {QStringLiteral("\"\\/"), R"("\"\\\/")"},
        {QStringLiteral("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {QString(QChar(0)) + QChar(0x01) + QChar(0x1F), R"("\u0000\u0001\u001F")"},
        {QString(QChar(0x7F)) + QChar(0x80) + QChar(0xFF) + QChar(0x20AC) + QChar(0xFFFF),
         "\"\x7F\\u0080\\u00FF\\u20AC\\uFFFF\""},
        {QString::fromUcs4(U"x\U0001F600y"), R"("x\uD83D\uDE00y")"},
        {QString(), R"("")"},
        {QStringLiteral(" ~'<>&"), R"(" ~'<>&")"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Quoted(c.mText), QString::fromLatin1(c.mExpected)) << c.mExpected;
    // A long text grows the output many times over while it is written.
    EXPECT_EQ(Quoted(QString(5000, QChar(0xE9)) + u'/'),
              u'"' + QStringLiteral("\\u00E9").repeated(5000) + QStringLiteral("\\/\""));
}

TEST(JsonModelWriter, WritesCompactStructureInOrder) {
    TJsonValue root = TJsonValue::MakeObject();
    root.Add(QStringLiteral("b/\u00E9"), TJsonValue::MakeInteger(-5));
    root.Add(QStringLiteral("a"), TJsonValue::MakeBoolean(true));
    root.Add(QStringLiteral("a"), TJsonValue::MakeBoolean(false));
    // Add returns a reference to the stored member, so the elements go straight into the tree. The
    // list is filled before root gets its next member, so the test does not rely on the reference
    // lasting beyond a later Add.
    TJsonValue& list = root.Add(QStringLiteral("list"), TJsonValue::MakeArray());
    list.Append(TJsonValue::MakeNull());
    list.Append(TJsonValue::MakeDouble(0.5));
    // A number given as text is written unchanged; going through a double would lose the spelling
    // 1.50E+3.
    list.Append(TJsonValue::MakeNumberText(QStringLiteral("1.50E+3")));
    list.Append(TJsonValue::MakeObject());
    list.Append(TJsonValue::MakeArray());
    root.Add(QStringLiteral("empty"), TJsonValue::MakeObject());
    EXPECT_EQ(JsonToText(root),
              QStringLiteral(R"({"b\/\u00E9":-5,"a":true,"a":false,"list":[null,0.5,1.50E+3,{},[]],"empty":{}})"));
    EXPECT_EQ(JsonToText(TJsonValue()), QStringLiteral("null"));
    // The smallest 64-bit value has no positive counterpart, so writing a sign and then negating
    // the number would overflow.
    EXPECT_EQ(JsonToText(TJsonValue::MakeInteger(std::numeric_limits<qint64>::min())),
              QStringLiteral("-9223372036854775808"));
}

TEST(JsonModelWriter, RealsInGeneralFormat) {
    struct TCase {
        double mValue;
        const char* mExpected;
    };
    // Reals carry at most 15 significant digits, which is why 2.0 / 3 ends in 7 and
    // 999999999999999.9 rounds up to 1E15. 1e14 still fits in 15 digits and is written out; 1e15
    // needs 16 and takes an exponent. On the small side 0.0001 stays plain and 0.00001 becomes
    // 1E-5. JSON has no NaN or infinity, so these become 0, and minus zero loses its sign.
    const TCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {100, "100"},
        {123.456, "123.456"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {1e20, "1E20"},
        {-1e100, "-1E100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {-1e-10, "-1E-10"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {5e-324, "4.94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(JsonDoubleText(c.mValue), QString::fromLatin1(c.mExpected)) << c.mExpected;
        EXPECT_EQ(TJsonValue::MakeDouble(c.mValue).Text(), QString::fromLatin1(c.mExpected));
    }
}

TEST(JsonModelParser, KeepsOrderDuplicatesAndNumberText) {
    TJsonValue value;
    ASSERT_TRUE(JsonParse(QByteArray(R"( {"b":1.50,"a":-0,"b":1E+2,"c":[1e-7,null,true,false,"x"],"d":{}} )"), value));
    ASSERT_TRUE(value.IsObject());
    // Both b members count, which makes five entries, not four. Kind and count are asserted first
    // because the lines below index into the lists.
    ASSERT_EQ(value.Count(), 5);
    // Names runs parallel to Items: the name at index 2 belongs to the value at index 2, which
    // keeps the two b members apart.
    EXPECT_EQ(value.Names(), (std::vector<QString>{"b", "a", "b", "c", "d"}));
    EXPECT_TRUE(value.Items()[0].IsNumber());
    EXPECT_EQ(value.Items()[0].Text(), QStringLiteral("1.50"));
    EXPECT_EQ(value.Items()[1].Text(), QStringLiteral("-0"));
    EXPECT_EQ(value.Items()[2].Text(), QStringLiteral("1E+2"));
    const TJsonValue& list = value.Items()[3];
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Items()[0].Text(), QStringLiteral("1e-7"));
    EXPECT_TRUE(list.Items()[1].IsNull());
    EXPECT_TRUE(list.Items()[2].AsBoolean());
    EXPECT_TRUE(list.Items()[3].IsBoolean());
    EXPECT_FALSE(list.Items()[3].AsBoolean());
    EXPECT_TRUE(list.Items()[4].IsString());
    EXPECT_TRUE(value.Items()[4].IsObject());
    EXPECT_EQ(value.Items()[4].Count(), 0);
    EXPECT_EQ(JsonToText(value), QStringLiteral(R"({"b":1.50,"a":-0,"b":1E+2,"c":[1e-7,null,true,false,"x"],"d":{}})"));
}

TEST(JsonModelParser, DecodesStringsToUtf16) {
    struct TCase {
        QByteArray mJson;
        QString mText;
    };
    // The escaped pair stands for 0x10000 + (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) =
    // 0x1F600, the same character as the four raw UTF-8 bytes. An escaped zero is an ordinary
    // character, so that text has length 1. 0x7F may stand unescaped, as JSON forbids only control
    // characters below 0x20.
    const TCase cases[] = {
        {R"("a\/b\t\u00e9\"\\\b\f\n\r")", QStringLiteral("a/b\t\u00E9\"\\\b\f\n\r")},
        {"\"\xC3\xA9\xE2\x82\xAC\"", QStringLiteral("\u00E9\u20AC")},
        {"\"\xF0\x9F\x98\x80\"", QString::fromUcs4(U"\U0001F600")},
        {R"("\uD83D\uDE00")", QString::fromUcs4(U"\U0001F600")},
        {R"("\u0000")", QString(QChar(0))},
        {"\"\x7F\"", QString(QChar(0x7F))},
    };
    for (const TCase& c : cases) {
        TJsonValue value;
        ASSERT_TRUE(JsonParse(c.mJson, value)) << c.mJson.constData();
        EXPECT_TRUE(value.IsString());
        EXPECT_EQ(value.Text(), c.mText) << c.mJson.constData();
    }
    // Names are decoded the same way, also when the same name recurs.
    TJsonValue object;
    ASSERT_TRUE(JsonParse(QString::fromUtf8(R"({"\u00e9":1,"é":2,"e":3})"), object));
    EXPECT_EQ(object.Names(), (std::vector<QString>{"\u00E9", "\u00E9", "e"}));
}

TEST(JsonModelParser, ManyDistinctTextsKeepTheirOwnValues) {
    // Names and short values are shared while parsing; every length around the sharing limits appears here.
    TJsonValue original = TJsonValue::MakeObject();
    for (int i = 0; i < 3000; ++i) {
        // The digits of i are repeated 1 to 40 times, so names run from 1 code unit for i = 0 to
        // 160 for a number such as 1039.
        const QString name = QString::number(i).repeated(1 + i % 40);
        TJsonValue& list = original.Add(name, TJsonValue::MakeArray());
        // Gives lengths from 1, for i = 0, up to 26, for i = 1007 with 11 pairs and four digits.
        list.Append(TJsonValue::MakeString(QStringLiteral("v\u00E9").repeated(i % 12) + QString::number(i)));
        list.Append(TJsonValue::MakeInteger(i * 7919));
        // Only ten different values, so equal short texts recur throughout the document.
        list.Append(TJsonValue::MakeString(QString::number(i % 10)));
    }
    const QString text = JsonToText(original);
    TJsonValue parsed;
    ASSERT_TRUE(JsonParse(text, parsed));
    ASSERT_EQ(parsed.Count(), original.Count());
    for (int i = 0; i < original.Count(); ++i) {
        ASSERT_EQ(parsed.Names()[i], original.Names()[i]);
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(parsed.Items()[i].Items()[j].Text(), original.Items()[i].Items()[j].Text()) << i << " " << j;
    }
}

TEST(JsonModelParser, DecodesAnyTextAsWritten) {
    // Texts of every length around the sizes that matter (16-byte steps, shared short texts, texts with a block
    // of their own), written raw or escaped, in values and in names.
    std::mt19937 random(2014);
    // The generator has a fixed seed, so each run sees the same texts and a failing index can be
    // reproduced. ASCII gets two of the six outcomes; the others cover the edges and the two-,
    // three- and four-byte UTF-8 ranges.
    const auto codePoint = [&random]() -> char32_t {
        // Borders where the UTF-8 length changes, the two neighbours of the surrogate range D800
        // to DFFF, and the last code point of all.
        static constexpr char32_t kEdges[] = {0x20,   0x7E,   0x80,   0x7FF,   0x800,
                                              0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
        switch (random() % 6) {
        case 0:
            return kEdges[random() % std::size(kEdges)];
        case 1:
            return 0x80 + random() % 0x780;
        case 2: {
            // Covers 0x800 to 0xFFFF. A surrogate alone has no valid UTF-8 form, so it is replaced
            // by U+FFFD.
            const char32_t unit = 0x800 + random() % 0xF800;
            return unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit;
        }
        case 3:
            return 0x10000 + random() % 0x100000;
        default:
            // 0x20 to 0x7E leaves out the control characters, which the raw branch below would
            // turn into invalid JSON.
            return 0x20 + random() % 0x5F;
        }
    };
    std::vector<QString> texts;
    QByteArray json = "{";
    for (int i = 0; i < 400; ++i) {
        // The first 300 texts run through the lengths 0 to 99 three times, the other 100 have 1300
        // to 1399 code points. A code point above 0xFFFF takes two code units, so the QString can
        // be longer than this.
        const int length = i < 300 ? i % 100 : 1000 + i;
        QString text;
        QByteArray written = "\"";
        for (int j = 0; j < length; ++j) {
            const char32_t point = codePoint();
            // Built by hand: Qt's UTF-32 conversion would take a leading U+FEFF for a byte order mark.
            const bool pair = QChar::requiresSurrogates(point);
            // The second entry counts only for a pair; the length of 2 or 1 given to the QString
            // decides that.
            const char16_t pairUnits[] = {pair ? QChar::highSurrogate(point) : static_cast<char16_t>(point),
                                          QChar::lowSurrogate(point)};
            const QString units(reinterpret_cast<const QChar*>(pairUnits), pair ? 2 : 1);
            text += units;
            // A quote or backslash cannot stand raw in a JSON string, so both take the short
            // escape before the random choice is made.
            if (point == '"' || point == '\\') {
                written += '\\';
                written += static_cast<char>(point);
            } else if (random() % 8 == 0) {
                // Each UTF-16 unit gets its own escape, so a pair becomes two, and the zero
                // padding turns a space into the four digits 0020.
                for (const QChar unit : units)
                    written += QStringLiteral("\\u%1").arg(unit.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
            } else {
                written += units.toUtf8();
            }
        }
        written += '"';
        texts.push_back(text);
        json += (i == 0 ? "" : ",") + written + ":" + written;
    }
    json += "}";
    TJsonValue value;
    ASSERT_TRUE(JsonParse(json, value));
    ASSERT_EQ(value.Count(), static_cast<int>(texts.size()));
    // Compared by position and not with Find, because names can repeat: the texts 0, 100 and 200
    // are all empty.
    for (int i = 0; i < value.Count(); ++i) {
        ASSERT_EQ(value.Names()[i], texts[i]) << i;
        ASSERT_EQ(value.Items()[i].Text(), texts[i]) << i;
    }
}

TEST(JsonModelParser, FailingLateDropsEverythingBuilt) {
    // Many texts, shared and not, are made before the error; the sanitizers see any of them lost or freed twice.
    QByteArray json = "[";
    for (int i = 0; i < 5000; ++i)
        json += "{\"name\":\"" + QByteArray::number(i % 7) + "\",\"text\":\"" + QByteArray(i % 90, 'a') + "\"},";
    // The three endings fail inside a string, at the end of input with an object and the array
    // still open, and after the array is complete, when trailing text is found.
    for (const QByteArray& end : {QByteArray(R"("\uDC00"])"), QByteArray("{\"a\":1"), QByteArray("1] x")}) {
        // The old content shows that a failed parse resets its target instead of leaving it alone.
        TJsonValue value = TJsonValue::MakeString(QStringLiteral("old"));
        EXPECT_FALSE(JsonParse(json + end, value)) << end.constData();
        EXPECT_TRUE(value.IsNull());
    }
}

TEST(JsonModelParser, RejectsMalformedInputAndLeavesNull) {
    // A QByteArray made from a plain literal ends at its first zero byte, so the rows with a zero
    // byte give their length: [1] plus the zero is 4 bytes.
    const QByteArray cases[] = {
        "",
        " \n\t",
        "not json",
        "{\"a\":1} x",
        "[1]]",
        "1 2",
        "[1,]",
        "{\"a\"}",
        "{\"a\":1,}",
        "{a:1}",
        "'a'",
        "\"abc",
        "[1",
        "{\"a\":[1,{\"b\":2}",
        "01",
        "1.",
        "-",
        "NaN",
        "/*c*/1",
        "\"tab\tinside\"",
        "\"\\x\"",
        "\"\\u12\"",
        // Invalid UTF-8: stray continuation, overlong, cut-off sequence, raw surrogate, beyond U+10FFFF.
        "\"\x80\"",
        "\"\xC0\xAF\"",
        "\"\xE2\x82\"",
        "\"\xE2\x82",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "{\"\xFF\":1}",
        "\"\xC1\xBF\"",
        "\"\xE0\x9F\xBF\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xED\xBF\xBF\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xE2\x28\xA1\"",
        // The same after runs of ASCII long enough to be checked many bytes at a time.
        "[\"abcdefghijklmnopqrstuvwxyz\",\"\xC3\x28\"]",
        "[\"abcdefghijklmnopqrstuvwxyz\",\"0123456789abcdef\xF0\x9F\x98\"]",
        "[\"abcdefghijklmnopqrstuvwxyz\"]\x80",
        // Lone surrogate escapes, in values and in names.
        R"("\uD800")",
        R"("\uDC00")",
        R"("\uD800\u0041")",
        R"("\uDC00\uD800")",
        R"({"\uDFFF":1})",
        // A zero byte is no end of input.
        QByteArray("[1]\0", 4),
        QByteArray("[1]\0]", 5),
        QByteArray("\"a\0b\"", 5),
        QByteArray("\0", 1),
        Nested(1000, false),
    };
    for (const QByteArray& json : cases) {
        TJsonValue value = TJsonValue::MakeString(QStringLiteral("old"));
        // Shown as hex because some rows hold zero bytes or invalid UTF-8, which would cut off or
        // garble the message.
        EXPECT_FALSE(JsonParse(json, value)) << json.toHex().constData();
        EXPECT_TRUE(value.IsNull()) << json.toHex().constData();
    }
}

TEST(JsonModelParser, QStringInputIsParsedAsUtf8) {
    TJsonValue value;
    ASSERT_TRUE(JsonParse(QStringLiteral("[\"\u00E9\u20AC\"]"), value));
    EXPECT_EQ(value.Items()[0].Text(), QStringLiteral("\u00E9\u20AC"));
    EXPECT_FALSE(JsonParse(QStringLiteral("[1] ]"), value));
    EXPECT_TRUE(value.IsNull());
}

TEST(JsonModelParser, DeepNestingParsesCopiesWritesAndDestroys) {
    // Deep enough that one call per level could exhaust the stack, so parsing, copying, writing
    // and destroying have to work without recursion. The end of the inner block destroys three
    // deep trees.
    constexpr int kDepth = 100000;
    const QByteArray json = Nested(kDepth, true);
    {
        TJsonValue value;
        ASSERT_TRUE(JsonParse(json, value));
        EXPECT_EQ(Depth(value), kDepth);
        EXPECT_EQ(JsonToText(value).toLatin1(), json);
        TJsonValue copy(value);
        EXPECT_EQ(Depth(copy), kDepth);
        TJsonValue assigned;
        assigned = copy;
        EXPECT_EQ(Depth(assigned), kDepth);
        // Replacing a deep tree by its own child drops the rest without recursion.
        assigned = std::move(assigned.Items()[0]);
        EXPECT_EQ(Depth(assigned), kDepth - 1);
    }
    TJsonValue objects;
    // Each opening brace becomes an object with the member a, so a depth of 2 would give
    // {"a":{"a":1}}.
    ASSERT_TRUE(JsonParse(QByteArray(kDepth, '{').replace("{", "{\"a\":") + "1" + QByteArray(kDepth, '}'), objects));
    EXPECT_EQ(objects.Names()[0], QStringLiteral("a"));
    // The input ends with all 100000 arrays still open, and these unfinished levels must be
    // released without recursion as well.
    TJsonValue unfinished = TJsonValue::MakeArray();
    EXPECT_FALSE(JsonParse(Nested(kDepth, false) + "1", unfinished));
    EXPECT_TRUE(unfinished.IsNull());
}

TEST(JsonModelValue, CopiesAreIndependent) {
    TJsonValue original;
    ASSERT_TRUE(JsonParse(QByteArray(R"({"a":[1,{"b":"x"}],"c":"y"})"), original));
    TJsonValue copy = original;
    // Steps through the list a, its second element and that object's only member. Assigning
    // through Items replaces the value while the member keeps its name b.
    copy.Items()[0].Items()[1].Items()[0] = TJsonValue::MakeString(QStringLiteral("changed"));
    copy.Items()[0].Append(TJsonValue::MakeNull());
    EXPECT_EQ(JsonToText(original), QStringLiteral(R"({"a":[1,{"b":"x"}],"c":"y"})"));
    EXPECT_EQ(JsonToText(copy), QStringLiteral(R"({"a":[1,{"b":"changed"},null],"c":"y"})"));
    // Assigning a value's own member to it keeps the member's contents.
    copy = copy.Items()[0];
    EXPECT_EQ(JsonToText(copy), QStringLiteral(R"([1,{"b":"changed"},null])"));
}

TEST(JsonModelValue, FindTakesTheFirstOfDuplicateMembers) {
    TJsonValue value;
    // Names are compared with case, so A is passed over and the first a is found.
    ASSERT_TRUE(JsonParse(QByteArray(R"({"A":0,"a":1,"a":2})"), value));
    const TJsonValue* found = value.Find(QStringLiteral("a"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Text(), QStringLiteral("1"));
    EXPECT_EQ(value.Find(QStringLiteral("b")), nullptr);
    // An array has no member names, so nothing is found although its element's text matches.
    ASSERT_TRUE(JsonParse(QByteArray(R"(["a"])"), value));
    EXPECT_EQ(value.Find(QStringLiteral("a")), nullptr);
}

TEST(JsonModelValue, ParsedTextsOutliveTheTreeAndChangeAlone) {
    // Parsed texts share their memory; each must still behave as a text of its own, also once the tree is gone.
    QString shortText;
    QString sameText;
    QString otherText;
    QString longText;
    QString name;
    {
        TJsonValue value;
        ASSERT_TRUE(JsonParse(
            QByteArray(R"({"first":"ab","second":"cd","third":"ab","long":")") + QByteArray(3000, 'x') + "\"}", value));
        shortText = value.Items()[0].Text();
        otherText = value.Items()[1].Text();
        sameText = value.Items()[2].Text();
        longText = value.Items()[3].Text();
        name = value.Names()[1];
        QString changed = value.Items()[1].Text();
        changed.append(QStringLiteral("XYZ"));
        EXPECT_EQ(value.Items()[1].Text(), QStringLiteral("cd"));
    }
    // The tree is destroyed by now. Appending to shortText must not reach sameText, which was
    // parsed from an equal ab.
    shortText.append(QStringLiteral("XYZ"));
    EXPECT_EQ(otherText, QStringLiteral("cd"));
    EXPECT_EQ(sameText, QStringLiteral("ab"));
    // Prepend, squeeze, resize and truncate change a text in different ways; none of them may
    // disturb the memory other texts still use.
    otherText.prepend(u'-');
    otherText.squeeze();
    sameText.resize(1);
    longText.truncate(2);
    EXPECT_EQ(shortText, QStringLiteral("abXYZ"));
    EXPECT_EQ(otherText, QStringLiteral("-cd"));
    EXPECT_EQ(sameText, QStringLiteral("a"));
    EXPECT_EQ(longText, QStringLiteral("xx"));
    EXPECT_EQ(name, QStringLiteral("second"));
    // Texts keep the terminating zero that QString promises after its data.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name.utf16())), QStringLiteral("second"));
}
