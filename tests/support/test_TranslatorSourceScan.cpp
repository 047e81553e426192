#include "Unit_QuorvaneConfiguration2014Translator.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A text handed to the translator in the source: the key and where it stands.
struct TTranslatedLiteral {
    QString Key;
    QString Place;
};

enum class TTokenKind { Name, Text, Punctuation, Other };

struct TToken {
    TTokenKind Kind;
    QString Text; // a name, the decoded characters of a string literal, or the punctuation character
    qsizetype Line;
};

// Splits C++ source text into tokens, far enough to tell comments, string and character literals, numbers, names
// and punctuation apart. Adjacent string literals ("a" "b") make one text token.
class TSourceTokenizer {
public:
    TSourceTokenizer(const QString& aSource, const QString& aFileName) : mSource(aSource), mFileName(aFileName) {}

    QList<TToken> Tokens() {
        while (mPos < mSource.size())
            NextToken();
        return mTokens;
    }

    QStringList Errors() const { return mErrors; }

private:
    QChar At(qsizetype aPos) const { return aPos < mSource.size() ? mSource.at(aPos) : QChar(); }

    void NextToken() {
        const QChar c = mSource.at(mPos);
        const qsizetype line = mLine;
        if (c == u'/' && At(mPos + 1) == u'/') {
            while (mPos < mSource.size() && mSource.at(mPos) != u'\n')
                Advance();
        } else if (c == u'/' && At(mPos + 1) == u'*') {
            const qsizetype end = mSource.indexOf(QStringLiteral("*/"), mPos + 2);
            AdvanceTo(end < 0 ? mSource.size() : end + 2);
        } else if (c == u'"') {
            AddText(ReadQuoted(u'"'), line);
        } else if (c == u'\'') {
            mTokens.append({TTokenKind::Other, ReadQuoted(u'\''), line});
        } else if (c.isDigit()) {
            // Numbers, with digit separators (1'000) and suffixes.
            const qsizetype start = mPos;
            while (At(mPos).isLetterOrNumber() || At(mPos) == u'.' || At(mPos) == u'_' ||
                   (At(mPos) == u'\'' && At(mPos + 1).isLetterOrNumber()))
                Advance();
            mTokens.append({TTokenKind::Other, mSource.mid(start, mPos - start), line});
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = mPos;
            while (At(mPos).isLetterOrNumber() || At(mPos) == u'_')
                Advance();
            const QString name = mSource.mid(start, mPos - start);
            // Encoding prefixes of string literals: u8"..", u"..", U"..", L"..", and their raw forms R"d(..)d".
            static const QRegularExpression prefix(QStringLiteral("^(?:u8|u|U|L)?R?$"));
            if (At(mPos) == u'"' && prefix.match(name).hasMatch())
                AddText(name.endsWith(u'R') ? ReadRaw() : ReadQuoted(u'"'), line);
            else
                mTokens.append({TTokenKind::Name, name, line});
        } else {
            if (!c.isSpace())
                mTokens.append({TTokenKind::Punctuation, QString(c), line});
            Advance();
        }
    }

    void AddText(const QString& aText, qsizetype aLine) {
        if (!mTokens.isEmpty() && mTokens.last().Kind == TTokenKind::Text)
            mTokens.last().Text += aText;
        else
            mTokens.append({TTokenKind::Text, aText, aLine});
    }

    // A quoted literal from its opening quote, with its escape sequences decoded.
    QString ReadQuoted(QChar aQuote) {
        const qsizetype line = mLine;
        Advance();
        QString text;
        while (mPos < mSource.size() && mSource.at(mPos) != aQuote) {
            const QChar c = mSource.at(mPos);
            if (c == u'\n') {
                mErrors.append(mFileName + u':' + QString::number(line) + QStringLiteral(": literal not closed"));
                return text;
            }
            Advance();
            if (c == u'\\')
                text += ReadEscape();
            else
                text += c;
        }
        Advance();
        return text;
    }

    QString ReadEscape() {
        const QChar c = At(mPos);
        Advance();
        const bool hex = c == u'x' || c == u'u' || c == u'U';
        if (hex || (c >= u'0' && c <= u'7' && At(mPos) >= u'0' && At(mPos) <= u'7')) {
            // Hexadecimal, universal-character or octal escapes: the code point they name.
            const qsizetype maxDigits = c == u'u' ? 4 : (c == u'U' || c == u'x' ? 8 : 3);
            QString digits = hex ? QString() : QString(c);
            const auto isDigit = [hex](QChar aChar) {
                return hex ? QStringLiteral("0123456789abcdefABCDEF").contains(aChar) : aChar >= u'0' && aChar <= u'7';
            };
            while (digits.size() < maxDigits && !At(mPos).isNull() && isDigit(At(mPos))) {
                digits += At(mPos);
                Advance();
            }
            const char32_t codePoint = digits.toUInt(nullptr, hex ? 16 : 8);
            return QString::fromUcs4(&codePoint, 1);
        }
        static const QHash<QChar, QChar> simple = {{u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'a', u'\a'},
                                                   {u'b', u'\b'}, {u'f', u'\f'}, {u'v', u'\v'}, {u'0', u'\0'}};
        return QString(simple.value(c, c));
    }

    // A raw literal from its opening quote: R"delimiter( ... )delimiter".
    QString ReadRaw() {
        const qsizetype open = mSource.indexOf(u'(', mPos);
        const QString closing = u')' + mSource.mid(mPos + 1, open - mPos - 1) + u'"';
        const qsizetype close = open < 0 ? -1 : mSource.indexOf(closing, open);
        if (close < 0) {
            mErrors.append(mFileName + u':' + QString::number(mLine) + QStringLiteral(": raw literal not closed"));
            AdvanceTo(mSource.size());
            return QString();
        }
        const QString text = mSource.mid(open + 1, close - open - 1);
        AdvanceTo(close + closing.size());
        return text;
    }

    void Advance() {
        if (mPos < mSource.size() && mSource.at(mPos) == u'\n')
            ++mLine;
        ++mPos;
    }

    void AdvanceTo(qsizetype aPos) {
        while (mPos < aPos)
            Advance();
    }

    const QString mSource;
    const QString mFileName;
    qsizetype mPos = 0;
    qsizetype mLine = 1;
    QList<TToken> mTokens;
    QStringList mErrors;
};

// A call in the token list: the name and its arguments as token ranges [first, last).
struct TCall {
    qsizetype Name;
    QList<QPair<qsizetype, qsizetype>> Arguments;
    qsizetype Close; // the closing parenthesis
};

// Finds the texts that source files hand to the translator: every string literal inside the parentheses of a
// translator call, and every string literal given to a function that hands one of its parameters on to the
// translator unchanged (ShowState(QStringLiteral("..."), ...) where ShowState calls Translate(aText)).
class TTranslatedLiteralScanner {
public:
    void AddFile(const QString& aSource, const QString& aFileName) {
        TSourceTokenizer tokenizer(aSource, aFileName);
        mFiles.append({aFileName, tokenizer.Tokens()});
        mErrors += tokenizer.Errors();
    }

    QList<TTranslatedLiteral> Scan() {
        FindForwarders();
        QList<TTranslatedLiteral> found;
        for (const auto& [fileName, tokens] : mFiles) {
            for (const TCall& call : Calls(tokens)) {
                const QString& name = tokens.at(call.Name).Text;
                for (qsizetype index = 0; index < call.Arguments.size(); ++index) {
                    if (!IsTranslatorName(name) && !mForwarders.value(name).contains(index))
                        continue;
                    for (qsizetype i = call.Arguments.at(index).first; i < call.Arguments.at(index).second; ++i)
                        if (tokens.at(i).Kind == TTokenKind::Text)
                            found.append({tokens.at(i).Text, fileName + u':' + QString::number(tokens.at(i).Line)});
                }
            }
        }
        return found;
    }

    QStringList Errors() const { return mErrors; }

private:
    // The names through which code hands a text to the translator: the forms' and the controller's Translate,
    // Translated, TranslateText, TranslateCaptions, the translate events, and Qt's marker for a text that is
    // kept in a table and translated later.
    static bool IsTranslatorName(const QString& aName) {
        static const QRegularExpression names(QStringLiteral("^(?:(?:m|mOn|On)?Translate[A-Za-z]*|QT_TR_NOOP)$"));
        return names.match(aName).hasMatch();
    }

    static bool Is(const TToken& aToken, QChar aPunctuation) {
        return aToken.Kind == TTokenKind::Punctuation && aToken.Text == aPunctuation;
    }

    // The index of the bracket that closes the one at aOpen, or the token count.
    static qsizetype Closing(const QList<TToken>& aTokens, qsizetype aOpen) {
        int depth = 0;
        for (qsizetype i = aOpen; i < aTokens.size(); ++i) {
            if (aTokens.at(i).Kind != TTokenKind::Punctuation)
                continue;
            const QChar c = aTokens.at(i).Text.front();
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if ((c == u')' || c == u']' || c == u'}') && --depth == 0)
                return i;
        }
        return aTokens.size();
    }

    // Every name followed by an opening parenthesis, with its arguments split at the commas of its own level.
    static QList<TCall> Calls(const QList<TToken>& aTokens) {
        QList<TCall> calls;
        for (qsizetype i = 0; i + 1 < aTokens.size(); ++i) {
            if (aTokens.at(i).Kind != TTokenKind::Name || !Is(aTokens.at(i + 1), u'('))
                continue;
            TCall call{i, {}, Closing(aTokens, i + 1)};
            qsizetype start = i + 2;
            for (qsizetype j = start; j < call.Close; ++j) {
                if (Is(aTokens.at(j), u'(') || Is(aTokens.at(j), u'[') || Is(aTokens.at(j), u'{')) {
                    j = Closing(aTokens, j);
                } else if (Is(aTokens.at(j), u',')) {
                    call.Arguments.append({start, j});
                    start = j + 1;
                }
            }
            if (start < call.Close)
                call.Arguments.append({start, call.Close});
            calls.append(call);
        }
        return calls;
    }

    // Functions that hand a parameter on to the translator (or to another such function) unchanged: their name
    // and the positions of those parameters, until no more are found.
    void FindForwarders() {
        static const QStringList statements = {QStringLiteral("if"),    QStringLiteral("for"),
                                               QStringLiteral("while"), QStringLiteral("switch"),
                                               QStringLiteral("catch"), QStringLiteral("return")};
        static const QStringList qualifiers = {QStringLiteral("const"), QStringLiteral("noexcept"),
                                               QStringLiteral("override"), QStringLiteral("final")};
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& [fileName, tokens] : mFiles) {
                const QList<TCall> calls = Calls(tokens);
                for (const TCall& definition : calls) {
                    // A definition: the parameter list followed by qualifiers and the body.
                    qsizetype body = definition.Close + 1;
                    while (body < tokens.size() && tokens.at(body).Kind == TTokenKind::Name &&
                           qualifiers.contains(tokens.at(body).Text))
                        ++body;
                    const QString& name = tokens.at(definition.Name).Text;
                    if (body >= tokens.size() || !Is(tokens.at(body), u'{') || statements.contains(name))
                        continue;
                    QStringList parameters;
                    for (const auto& [first, last] : definition.Arguments) {
                        qsizetype end = first;
                        while (end < last && !Is(tokens.at(end), u'='))
                            ++end;
                        parameters.append(end - first >= 2 && tokens.at(end - 1).Kind == TTokenKind::Name
                                              ? tokens.at(end - 1).Text
                                              : QString());
                    }
                    const qsizetype bodyEnd = Closing(tokens, body);
                    for (const TCall& call : calls) {
                        if (call.Name <= body || call.Name >= bodyEnd)
                            continue;
                        const QString& callee = tokens.at(call.Name).Text;
                        for (qsizetype index = 0; index < call.Arguments.size(); ++index) {
                            const auto [first, last] = call.Arguments.at(index);
                            const qsizetype parameter =
                                last - first == 1 ? parameters.indexOf(tokens.at(first).Text) : -1;
                            if (parameter < 0 || parameters.at(parameter).isEmpty() ||
                                (!IsTranslatorName(callee) && !mForwarders.value(callee).contains(index)) ||
                                IsTranslatorName(name) || mForwarders.value(name).contains(parameter))
                                continue;
                            mForwarders[name].insert(parameter);
                            grown = true;
                        }
                    }
                }
            }
        }
    }

    QList<QPair<QString, QList<TToken>>> mFiles;
    QHash<QString, QSet<qsizetype>> mForwarders;
    QStringList mErrors;
};

QList<TTranslatedLiteral> ScanSource(const QString& aSource) {
    TTranslatedLiteralScanner scanner;
    scanner.AddFile(aSource, QStringLiteral("snippet"));
    const QList<TTranslatedLiteral> found = scanner.Scan();
    EXPECT_TRUE(scanner.Errors().isEmpty()) << scanner.Errors().join(u'\n').toStdString();
    return found;
}

// A text that holds nothing but brand names comes out of the translator in every language alike.
bool OnlyBrandNames(const QString& aKey) {
    static const QRegularExpression brandNames(QStringLiteral("\\$Brand(?:ProductHeader|Application)"));
    return !QString(aKey).remove(brandNames).contains(QRegularExpression(QStringLiteral("\\p{L}")));
}

QStringList Keys(const QList<TTranslatedLiteral>& aFound) {
    QStringList keys;
    for (const TTranslatedLiteral& literal : aFound)
        keys.append(literal.Key);
    return keys;
}

TEST(TranslatorSourceScanTest, FindsTheTextsHandedToTheTranslator) {
    const struct {
        const char* mSource;
        QStringList mKeys;
    } cases[] = {
        {R"(label->setText(Translate(QStringLiteral("Sign in")));)", {QStringLiteral("Sign in")}},
        {R"(a = Translated(u"Unable to sign in"_s) + u' ' + Other("not this");)",
         {QStringLiteral("Unable to sign in")}},
        {R"(b->setText(Translate(c ? QStringLiteral("Disable") : QStringLiteral("Enable")));)",
         {QStringLiteral("Disable"), QStringLiteral("Enable")}},
        {R"(TranslateText(mTranslateEvent, this, QString::fromUtf8("multi" " part" u8" text"));)",
         {QStringLiteral("multi part text")}},
        {R"(x = mOnTranslate(this, "Escaped \"quote\"\tand \x41\u00e4\101");)",
         {QStringLiteral("Escaped \"quote\"\tand A\u00e4A")}},
        {"TranslateCaptions(R\"raw(Raw \"text\" (with) parens)raw\");", {QStringLiteral("Raw \"text\" (with) parens")}},
        {"// Translate(\"commented out\")\n/* Translate(\"block\") */ Translate(\"kept\");", {QStringLiteral("kept")}},
        {R"(Translate(f('"', 1'000, g("nested")), "second"); Translate ("spaced");)",
         {QStringLiteral("nested"), QStringLiteral("second"), QStringLiteral("spaced")}},
        {R"(static const auto c = {QT_TR_NOOP(u"Pending"), u"not marked"};)", {QStringLiteral("Pending")}},
        {R"(QString TSmallDialog::Translate(const QString& aText) { return TranslateText(e, this, aText); })", {}},
        {R"(QCoreApplication::installTranslator(t); SetOnTranslate([](auto) { return Log("no"); });)", {}},
        // Through functions that hand a parameter on to the translator, also through one another.
        {R"(void TForm::ShowState(const QString& aText, bool aRed, const QString& aButton = QString()) {
                label->setText(Translate(aText));
                Relay(aButton);
            }
            void TForm::Relay(const QString& aCaption) const { b->setText(TranslateText(e, this, aCaption)); }
            void TForm::Refresh() {
                ShowState(QStringLiteral("Running"), false);
                ShowState(u"Stopped"_s, f("no"), QStringLiteral("Start"));
                Relay("Go");
                if (x) { Other("no"); }
            })",
         {QStringLiteral("Running"), QStringLiteral("Stopped"), QStringLiteral("Start"), QStringLiteral("Go")}},
        {R"(void Show(const TRecord& aRecord) { Translate(aRecord.Name); } void F() { Show(Make("no")); })", {}},
    };
    for (const auto& scanCase : cases)
        EXPECT_EQ(Keys(ScanSource(QString::fromUtf8(scanCase.mSource))), scanCase.mKeys) << scanCase.mSource;
}

TEST(TranslatorSourceScanTest, ReportsWhereEachTextStands) {
    const QList<TTranslatedLiteral> found = ScanSource(QStringLiteral("f();\n/* two\nlines */\nTranslate(\n\"x\");"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().Place, QStringLiteral("snippet:5"));
}

// Every text the code hands to the translator has a German and a Dutch entry.
TEST(TranslatorSourceScanTest, EveryTranslatedTextOfTheSourceHasGermanAndDutch) {
    TTranslatedLiteralScanner scanner;
    QDirIterator files(QStringLiteral(QRV_SOURCE_DIR), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int fileCount = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        scanner.AddFile(QString::fromUtf8(file.readAll()), file.fileName());
        ++fileCount;
    }
    const QList<TTranslatedLiteral> found = scanner.Scan();
    EXPECT_TRUE(scanner.Errors().isEmpty()) << scanner.Errors().join(u'\n').toStdString();
    // The scan saw the source tree and its translator calls, not an empty folder.
    ASSERT_GT(fileCount, 0);
    ASSERT_FALSE(found.isEmpty());

    for (const char* resource : {":/Text/LANG_DEUTSCH", ":/Text/LANG_NEDERLANDS"}) {
        QFile file(QString::fromLatin1(resource));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
        const QHash<QString, QString> table =
            TQuorvaneConfiguration2014Translator::ReadTranslationTable(file.readAll());
        for (const TTranslatedLiteral& literal : found)
            EXPECT_TRUE(OnlyBrandNames(literal.Key) || table.contains(literal.Key.toCaseFolded()))
                << resource << " has no entry for \"" << literal.Key.toStdString() << "\" ("
                << literal.Place.toStdString() << ")";
    }
}

} // namespace
