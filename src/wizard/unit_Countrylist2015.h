#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

// One row of the telephony country list. Rules use the telephony dialling notation (E = country code,
// F = area code, G = subscriber number, digits = prefixes to dial); only their digits are used.
struct TCountryDialRecord {
    QStringView ListEntry; // telephony country id, usually the dialling code
    QStringView Name;
    quint32 CountryCode = 0;
    QStringView SameAreaRule;
    QStringView LongDistanceRule;
    QStringView InternationalRule;
};

// The whole country list in ascending order of ListEntry as text.
std::span<const TCountryDialRecord> CountryDialTable();

// The row whose ListEntry equals aListEntry exactly; an empty row (CountryCode 0) when there is none.
TCountryDialRecord FindCountryDialRecord(QStringView aListEntry);
// The row of the dialling code at the start of aDigits; an empty row when no code matches.
TCountryDialRecord FindCountryByNumber(QStringView aDigits);
// Prefixes of numbers that are dialable only inside the country.
QStringList GetServiceNumberCodes(quint32 aCountryCode);
QString DigitsOf(QStringView aText);

constexpr int cGeoIdNotAvailable = -1;
// Dialling code of a nation's geographic id; empty for ids it does not know.
QString GeoIdToCountryCode(int aGeoId);
// Geographic id of a locale territory; cGeoIdNotAvailable for territories without a known dialling code.
int GeoIdOfTerritory(QLocale::Territory aTerritory);
// Geographic id of the user's nation, taken from the territory of the system locale.
int GetUserNationGeoId();
