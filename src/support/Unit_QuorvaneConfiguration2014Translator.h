#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

#include <memory>

class QTranslator;

// Windows primary language ids of the languages the tool speaks; English has no table, its texts are the keys.
inline constexpr quint16 cLanguageIdGerman = 7;
inline constexpr quint16 cLanguageIdEnglish = 9;
inline constexpr quint16 cLanguageIdDutch = 19;

// Every user-visible English text passes through here: looked up in the current language's table (the key
// compared without regard to letter case), falling back to the key, then the brand names put in.
class TQuorvaneConfiguration2014Translator {
public:
    // Starts in the user's interface language and loads the Dutch and German tables.
    TQuorvaneConfiguration2014Translator();
    ~TQuorvaneConfiguration2014Translator();
    TQuorvaneConfiguration2014Translator(const TQuorvaneConfiguration2014Translator&) = delete;
    TQuorvaneConfiguration2014Translator& operator=(const TQuorvaneConfiguration2014Translator&) = delete;

    quint16 LanguageId() const { return mLanguageId; }
    // Also puts Qt's own texts (standard buttons and the like) into the language, when it is one with a table.
    void SetLanguageId(quint16 aLanguageId);

    // Reads the table resource aResourceName (none: an empty table) and keeps it under aLanguageId.
    void LoadLanguage(const QString& aResourceName, const QString& aCaption, quint16 aLanguageId);
    void LoadLanguages();
    void ClearLanguages();

    QString Translate(const QString& aKey) const;

    // A table from its text, UTF-8 with or without a byte-order mark: one "key=translation" per line, lines that
    // begin with "//" or ";" are comments, lines without a key or translation add nothing, a later key wins.
    // The keys are case-folded.
    static QHash<QString, QString> ReadTranslationTable(const QByteArray& aUtf8);
    // The Windows primary language id of aLocale's language; English for a language Windows has no id for.
    static quint16 PrimaryLanguageId(const QLocale& aLocale);

private:
    void InstallQtTranslations();

    quint16 mLanguageId;
    QList<QPair<QString, QString>> mLanguageCaptions;              // language id in decimal, its own name
    QHash<QString, QHash<QString, QString>> mLanguageTranslations; // language id in decimal, its table
    std::unique_ptr<QTranslator> mQtTranslator;                    // installed in the application while held
};
