/*
 * Turns English interface texts into the current language and keeps Qt's own texts in step with
 * it. Tables are read from resources into a hash keyed by the decimal language id, and Translate
 * looks the text up in the table of mLanguageId. A language without a table is no error: its texts
 * come back as the keys. The tables have to be loaded before Qt's translator is chosen, because
 * that choice depends on whether the language has one.
 */
#include "Unit_QuorvaneConfiguration2014Translator.h"

#include "Unit_BrandingConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QStringDecoder>
#include <QTranslator>

namespace {

// The user's interface language: the first of the locale's interface languages (LANGUAGE, LC_MESSAGES, LANG).
QLocale UserInterfaceLocale() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QLocale::system() : QLocale(languages.first());
}

// The primary language ids of the languages that Windows offers as interface languages.
const QHash<QLocale::Language, quint16>& PrimaryLanguageIds() {
    // Norwegian Bokmal and Nynorsk share 0x14, Croatian and Serbian 0x1A. The way from language to
    // id is therefore unique, but the way back is not.
    static const QHash<QLocale::Language, quint16> primaryIds = {
        {QLocale::Arabic, 0x01},   {QLocale::Bulgarian, 0x02},       {QLocale::Catalan, 0x03},
        {QLocale::Chinese, 0x04},  {QLocale::Czech, 0x05},           {QLocale::Danish, 0x06},
        {QLocale::German, 0x07},   {QLocale::Greek, 0x08},           {QLocale::English, 0x09},
        {QLocale::Spanish, 0x0A},  {QLocale::Finnish, 0x0B},         {QLocale::French, 0x0C},
        {QLocale::Hebrew, 0x0D},   {QLocale::Hungarian, 0x0E},       {QLocale::Icelandic, 0x0F},
        {QLocale::Italian, 0x10},  {QLocale::Japanese, 0x11},        {QLocale::Korean, 0x12},
        {QLocale::Dutch, 0x13},    {QLocale::NorwegianBokmal, 0x14}, {QLocale::NorwegianNynorsk, 0x14},
        {QLocale::Polish, 0x15},   {QLocale::Portuguese, 0x16},      {QLocale::Romanian, 0x18},
        {QLocale::Russian, 0x19},  {QLocale::Croatian, 0x1A},        {QLocale::Serbian, 0x1A},
        {QLocale::Slovak, 0x1B},   {QLocale::Swedish, 0x1D},         {QLocale::Thai, 0x1E},
        {QLocale::Turkish, 0x1F},  {QLocale::Ukrainian, 0x22},       {QLocale::Slovenian, 0x24},
        {QLocale::Estonian, 0x25}, {QLocale::Latvian, 0x26},         {QLocale::Lithuanian, 0x27},
    };
    return primaryIds;
}

} // namespace

TQuorvaneConfiguration2014Translator::TQuorvaneConfiguration2014Translator()
    : mLanguageId(PrimaryLanguageId(UserInterfaceLocale())) {
    // Must come before InstallQtTranslations, which installs nothing for a language that has no
    // table yet.
    LoadLanguages();
    InstallQtTranslations();
}

// Takes any id. With 12 (French), which LoadLanguages gives no table, Translate returns the keys
// and Qt's previous translator is removed without a successor.
void TQuorvaneConfiguration2014Translator::SetLanguageId(quint16 aLanguageId) {
    mLanguageId = aLanguageId;
    InstallQtTranslations();
}

void TQuorvaneConfiguration2014Translator::InstallQtTranslations() {
    // The old translator leaves the application as it is destroyed.
    mQtTranslator.reset();
    // Without an application object there is nothing to install into. It is not tried again later
    // by itself; only the next SetLanguageId does that.
    if (QCoreApplication::instance() == nullptr || !mLanguageTranslations.contains(QString::number(mLanguageId)))
        return;
    // Searches the id table backwards: 7 gives German, 19 gives Dutch. A table loaded under a
    // shared id such as 0x14 would get either of its languages.
    const QLocale::Language language = PrimaryLanguageIds().key(mLanguageId, QLocale::AnyLanguage);
    auto translator = std::make_unique<QTranslator>();
    // Looks for a file such as qtbase_de. The translator is kept only when both loading and
    // installing succeed; otherwise it is destroyed on return and Qt's texts stay untranslated.
    if (translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        mQtTranslator = std::move(translator);
}

// Defined here because destroying mQtTranslator needs the complete QTranslator, which the header
// only declares.
TQuorvaneConfiguration2014Translator::~TQuorvaneConfiguration2014Translator() {
    ClearLanguages();
}

QHash<QString, QString> TQuorvaneConfiguration2014Translator::ReadTranslationTable(const QByteArray& aUtf8) {
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(aUtf8);
    QHash<QString, QString> table;
    // The lines are views into text, so text has to outlive the loop; chopping a line shortens the
    // view only.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"//") || line.startsWith(u';'))
            continue;
        const qsizetype separator = line.indexOf(u'=');
        // Drops lines with no "=" (-1), an empty key (0) or an empty translation. The first "="
        // separates, so "A=B=C" gives key "a" and translation "B=C". Blanks are not trimmed and
        // count as part of the key or translation.
        if (separator <= 0 || separator == line.size() - 1)
            continue;
        table.insert(line.left(separator).toString().toCaseFolded(), line.mid(separator + 1).toString());
    }
    return table;
}

void TQuorvaneConfiguration2014Translator::LoadLanguage(const QString& aResourceName, const QString& aCaption,
                                                        quint16 aLanguageId) {
    QFile resource(QStringLiteral(":/Text/") + aResourceName);
    // A resource that cannot be opened still gets an entry with an empty table, so the language
    // counts as one with a table. Loading an id again replaces its table but adds a second
    // caption.
    const QByteArray text = resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
    const QString name = QString::number(aLanguageId);
    mLanguageCaptions.append({name, aCaption});
    mLanguageTranslations.insert(name, ReadTranslationTable(text));
}

void TQuorvaneConfiguration2014Translator::LoadLanguages() {
    LoadLanguage(QStringLiteral("LANG_NEDERLANDS"), QStringLiteral("Nederlands"), cLanguageIdDutch);
    LoadLanguage(QStringLiteral("LANG_DEUTSCH"), QStringLiteral("Deutsch"), cLanguageIdGerman);
}

// Leaves mLanguageId and the installed Qt translator alone; Translate returns the keys until
// tables are loaded again.
void TQuorvaneConfiguration2014Translator::ClearLanguages() {
    mLanguageTranslations.clear();
    mLanguageCaptions.clear();
}

QString TQuorvaneConfiguration2014Translator::Translate(const QString& aKey) const {
    QString result;
    const auto table = mLanguageTranslations.constFind(QString::number(mLanguageId));
    if (table != mLanguageTranslations.constEnd())
        result = table->value(aKey.toCaseFolded());
    if (result.isEmpty())
        result = aKey;
    // The brand names go in after the lookup, so keys and translations in the tables carry the
    // placeholders, and a text that fell back to its key gets them too.
    result.replace(QStringLiteral("$BrandProductHeader"), BrandProductHeader);
    result.replace(QStringLiteral("$BrandApplication"), BrandApplication);
    return result;
}

quint16 TQuorvaneConfiguration2014Translator::PrimaryLanguageId(const QLocale& aLocale) {
    // Only the language counts, not the country: German for Austria and for Germany both give 7.
    return PrimaryLanguageIds().value(aLocale.language(), cLanguageIdEnglish);
}
