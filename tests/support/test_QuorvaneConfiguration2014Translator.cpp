/*
 * Checks the translation tables held as Qt resources and the translator that serves them. The
 * tables are compared with a list of English keys first; then one translator object is switched
 * between language ids and asked for texts, where a text without a translation comes back as its
 * English key. Brand names come from a global that one test changes and puts back, and Qt's own
 * texts depend on which translator objects exist at the moment. The remaining tests feed small
 * inputs to the table parser and to the choice of a language from a locale.
 */
#include "../TestApplication.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"

#include "Unit_BrandingConfig.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QStringList EnglishKeys() {
    // The folder macro is a string literal that is joined to the file name at compile time. A
    // failed open is only recorded here, because a fatal assertion cannot be used in a function
    // that returns a value; the list is then empty, and the caller's check for an empty list ends
    // the test.
    QFile file(QStringLiteral(QRV_TEST_DATA "/translation_keys.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList Placeholders(const QString& aText) {
    QStringList placeholders;
    // A name ends at the first character that is not a letter, digit or underscore, so "$Field
    // exists more than once" gives "$Field".
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("\\$\\w+")).globalMatch(aText))
        placeholders.append(match.captured());
    // Sorting lets a translation use its placeholders in another order than the English text.
    // Repeated ones stay in the list, so one used twice must appear twice in the translation as
    // well.
    placeholders.sort();
    return placeholders;
}

// Every English text has a German and a Dutch translation that keeps its placeholders. The texts that the window
// puts after a number may place the number themselves ("vor $Count Tagen").
TEST(TranslatorTest, TablesTranslateEveryKeyAndKeepPlaceholders) {
    const QStringList keys = EnglishKeys();
    ASSERT_FALSE(keys.isEmpty());
    const QStringList countedKeys = {QStringLiteral("minute ago"), QStringLiteral("minutes ago"),
                                     QStringLiteral("hours ago"), QStringLiteral("days ago")};
    for (const char* resource : {":/Text/LANG_DEUTSCH", ":/Text/LANG_NEDERLANDS"}) {
        QFile file(QString::fromLatin1(resource));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
        const QByteArray text = file.readAll();
        // Looks at the raw bytes, because the parser accepts the byte order mark and the comment
        // line without reporting them.
        EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF//translations")) << resource;
        const QHash<QString, QString> table = TQuorvaneConfiguration2014Translator::ReadTranslationTable(text);
        // Together with the loop below, which finds each listed key, an equal count means that the
        // table has no entry beyond the list.
        EXPECT_EQ(table.size(), keys.size()) << resource;
        for (const QString& key : keys) {
            // The table is keyed by case-folded text, so the key must be folded before the lookup.
            // A missing key gives an empty text, which the next check catches along with an empty
            // translation.
            const QString translation = table.value(key.toCaseFolded());
            EXPECT_FALSE(translation.isEmpty()) << resource << ": " << key.toStdString();
            QStringList placeholders = Placeholders(translation);
            // Takes out a single "$Count": "vor $Count Tagen" is left with no placeholders, like
            // its key "days ago". A second "$Count" would remain and fail the comparison.
            if (countedKeys.contains(key))
                placeholders.removeOne(QStringLiteral("$Count"));
            EXPECT_EQ(placeholders, Placeholders(key)) << resource << ": " << key.toStdString();
        }
    }
}

TEST(TranslatorTest, TranslatesByLanguageIgnoringCaseWithEnglishFallback) {
    TQuorvaneConfiguration2014Translator translator;
    // The rows share one translator, so each switch starts from the language of the row before. Id
    // 12 has no table and a text that is in no table has no entry; both give the key back
    // unchanged.
    const struct {
        quint16 mLanguageId;
        QString mKey;
        QString mText;
    } cases[] = {
        {cLanguageIdDutch, QStringLiteral("A newer version is available"),
         QStringLiteral("Er is een nieuwere versie beschikbaar")},
        {cLanguageIdGerman, QStringLiteral("A newer version is available"),
         QStringLiteral("Eine neuere Version ist verfügbar")},
        {cLanguageIdGerman, QStringLiteral("a NEWER version IS available"),
         QStringLiteral("Eine neuere Version ist verfügbar")},
        {cLanguageIdDutch, QStringLiteral("Tenant environment"), QStringLiteral("Tenantomgeving")},
        {cLanguageIdEnglish, QStringLiteral("A newer version is available"),
         QStringLiteral("A newer version is available")},
        {12, QStringLiteral("Sign in"), QStringLiteral("Sign in")},
        {cLanguageIdDutch, QStringLiteral("Not in any table"), QStringLiteral("Not in any table")},
        {cLanguageIdGerman, QStringLiteral("Fieldnames must be unique. $Field exists more than once"),
         QStringLiteral("Feldnamen müssen eindeutig sein. $Field ist mehrfach vorhanden")},
    };
    for (const auto& translateCase : cases) {
        translator.SetLanguageId(translateCase.mLanguageId);
        EXPECT_EQ(translator.Translate(translateCase.mKey), translateCase.mText)
            << translateCase.mLanguageId << ": " << translateCase.mKey.toStdString();
    }
}

TEST(TranslatorTest, PutsTheBrandNamesIntoEveryLanguage) {
    TQuorvaneConfiguration2014Translator translator;
    // The header is a global that outlives this test. The checks up to the line that restores it
    // are non-fatal, so a failure cannot leave "Acme Dial" behind for later tests.
    const QString saved = BrandProductHeader;
    BrandProductHeader = QStringLiteral("Acme Dial");
    const struct {
        quint16 mLanguageId;
        QString mText;
    } cases[] = {
        {cLanguageIdEnglish, QStringLiteral("Enter your Acme Dial credentials")},
        {cLanguageIdGerman, QStringLiteral("Geben Sie Ihre Acme Dial-Anmeldedaten ein")},
        {cLanguageIdDutch, QStringLiteral("Voer uw Acme Dial-aanmeldgegevens in")},
    };
    // The translator was built before the brand changed, so these rows also show that brand names
    // are not fixed at construction.
    for (const auto& brandCase : cases) {
        translator.SetLanguageId(brandCase.mLanguageId);
        EXPECT_EQ(translator.Translate(QStringLiteral("Enter your $BrandProductHeader credentials")), brandCase.mText);
    }
    translator.SetLanguageId(cLanguageIdEnglish);
    // Replaced case-sensitively, also in texts no table knows.
    EXPECT_EQ(translator.Translate(QStringLiteral("$BrandApplication / $brandapplication / $BrandProductHeader")),
              QStringLiteral("Palvoro Tallyline Configuration Tool / $brandapplication / Acme Dial"));
    BrandProductHeader = saved;

    // Without tables, setting German succeeds but changes nothing: the text comes back in English.
    translator.ClearLanguages();
    translator.SetLanguageId(cLanguageIdGerman);
    EXPECT_EQ(translator.Translate(QStringLiteral("Sign in")), QStringLiteral("Sign in"));
}

// Qt's own texts, such as the standard buttons of a question, speak the language while it has a table.
TEST(TranslatorTest, QtStandardTextsFollowTheLanguage) {
    // A message box is a widget, and Qt needs a QApplication before the first one is built.
    EnsureTestApplication<QApplication>();
    // Builds a new box on each call, so that the button texts are looked up in the language of
    // that moment.
    const auto buttons = [] {
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return (box.button(QMessageBox::Yes)->text() + u'/' + box.button(QMessageBox::No)->text()).toStdString();
    };
    // Taken before the translator exists, so it holds what Qt gives by itself.
    const std::string english = buttons();
    {
        TQuorvaneConfiguration2014Translator translator;
        // The order matters: Dutch must replace German, id 12 without a table must stay at Qt's
        // own texts, and the last row shows that German can return after that.
        const struct {
            quint16 mLanguageId;
            std::string mButtons;
        } cases[] = {
            {cLanguageIdGerman, "&Ja/&Nein"}, {cLanguageIdDutch, "&Ja/&Nee"},
            {cLanguageIdEnglish, english},    {12, english},
            {cLanguageIdGerman, "&Ja/&Nein"},
        };
        for (const auto& languageCase : cases) {
            translator.SetLanguageId(languageCase.mLanguageId);
            EXPECT_EQ(buttons(), languageCase.mButtons) << languageCase.mLanguageId;
        }
    }
    // A translator that is gone takes Qt's texts with it.
    EXPECT_EQ(buttons(), english);
}

TEST(TranslatorTest, TableLinesFollowTheirFormat) {
    // The comment marks win over the separator in "; Sign out=comment" and "// Back=comment".
    // Lines with an empty key, no "=" or an empty value give no entry. "Query=a=b" is split at its
    // first "=", and "SIGN IN" folds to the same key as "Sign in", so the later "Einloggen"
    // replaces "Anmelden". Two entries remain from nine lines.
    const QByteArray text = "\xEF\xBB\xBF//translations\r\n"
                            "Sign in=Anmelden\r\n"
                            "; Sign out=comment\n"
                            "// Back=comment\n"
                            "=no key\n"
                            "No separator\n"
                            "Empty=\n"
                            "Query=a=b\n"
                            "SIGN IN=Einloggen\n";
    const QHash<QString, QString> table = TQuorvaneConfiguration2014Translator::ReadTranslationTable(text);
    const QHash<QString, QString> expected = {{QStringLiteral("sign in"), QStringLiteral("Einloggen")},
                                              {QStringLiteral("query"), QStringLiteral("a=b")}};
    EXPECT_EQ(table, expected);
}

TEST(TranslatorTest, StartLanguageComesFromTheLocale) {
    // The region does not count: de_AT gives 7 and nl_BE gives 19. French gets its id 12 although
    // the translator has no table for it, and the "C" locale gives the same 9 as en_GB.
    const struct {
        const char* mLocale;
        quint16 mLanguageId;
    } cases[] = {{"de_AT", 7}, {"nl_BE", 19}, {"en_GB", 9}, {"fr_FR", 12}, {"C", 9}};
    for (const auto& localeCase : cases)
        EXPECT_EQ(TQuorvaneConfiguration2014Translator::PrimaryLanguageId(QLocale(localeCase.mLocale)),
                  localeCase.mLanguageId)
            << localeCase.mLocale;
}

} // namespace
