#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

enum TNumberWizardOptionEnum : unsigned {
    eNumberWizardAllowCommas = 0x1,
    eNumberWizardAllowInternationalFormatInOwnCountry = 0x2,
    eNumberWizardAllowPlusSign = 0x4,
    eNumberWizardForceInternationalFormat = 0x8,
};
Q_DECLARE_FLAGS(TNumberWizardOptions, TNumberWizardOptionEnum)
Q_DECLARE_OPERATORS_FOR_FLAGS(TNumberWizardOptions)

enum TNumberFormatEnum {
    eNumberInfoFormatInternal,
    eNumberInfoFormatInternational,
    eNumberInfoFormatNationalDialableOnly,
    eNumberInfoFormatNationalFull,
    eNumberInfoFormatNationalShort,
};

struct TNumberInfoRecord {
    QString CountryCode;
    QString LongDistanceAccessCode;
    QString NationalNumberPart;
    TNumberFormatEnum NumberFormat = eNumberInfoFormatInternal;
    QString Prefix; // DTMF group such as "#12#"
};

// Cleans phone numbers as data sources hold them, classifies them against a home country and area, and
// composes international or national forms.
class TNumberWizard2013 {
public:
    const QString& CountryCode() const { return mCountryCode; }
    // Leading "+" and "0" are dropped; an empty code keeps the previous country's dialling rules.
    void SetCountryCode(const QString& aValue);
    const QString& AreaCode() const { return mAreaCode; }
    // A leading long-distance prefix of the home country is dropped ("020" becomes "20").
    void SetAreaCode(const QString& aValue);
    const QString& InternationalAccessCode() const { return mInternationalAccessCode; }
    const QString& LongDistanceAccessCode() const { return mLongDistanceAccessCode; }
    int GetMinimalSubscriberLength() const { return mMinimalSubscriberLength; }

    // Digits, a leading "+", a DTMF group in front and a comma suffix (when allowed) of aNumber.
    QString CleanNumber(QStringView aNumber, bool aAllowCommas);
    TNumberInfoRecord AnalyseNumber(QStringView aNumber, QString& aInfo, QString& aError) const;

    // Country code and national number as digits; empty when the number cannot be classified.
    QString InternationalFormat(QStringView aNumber);
    QString InternationalFormatEx(QStringView aNumber, QString& aInfo, QString& aError);
    // The number as dialled from the home country.
    QString NationalFormat(QStringView aNumber);
    QString NationalFormatEx(QStringView aNumber, QString& aInfo, QString& aError);
    // The form the options ask for; the cleaned number when it cannot be classified.
    QString NumberWizard(QStringView aNumber, TNumberWizardOptions aNumberWizardOptions);
    QString NumberWizardEx(QStringView aNumber, TNumberWizardOptions aNumberWizardOptions, QString& aInfo,
                           QString& aError);

private:
    enum class TComposition { International, National, Options };

    QString Compose(TComposition aComposition, QStringView aNumber, TNumberWizardOptions aOptions, QString* aInfo,
                    QString* aError);
    TNumberInfoRecord Analyse(QStringView aNumber, QString* aInfo) const;
    bool IsServiceNumber(QStringView aNumber) const;
    void ApplyCountryRules(QString& aNumber);

    bool mFillAreaCode = false; // the last cleaned number is a local subscriber number
    QString mCountryCode;
    QString mAreaCode;
    QString mCountryName;
    QStringList mServiceNumberCodeArray;
    QString mInternationalAccessCode;
    QString mLongDistanceAccessCode;
    int mMinimalSubscriberLength = 5;
};

// Home country and area of FormatPreviewNumber; its users overwrite them before use.
extern QString DefaultCountryCode;
extern QString DefaultAreaCode;

// International form of aNumber for the default country and area.
QString FormatPreviewNumber(QStringView aNumber);

// The machine's current telephony location: its country id ("Country", -1 when absent) and "AreaCode".
struct TTelephonyLocationRecord {
    int Country = -1;
    QString AreaCode;
};

// Unit start: sets the defaults from the current telephony location (none when it cannot be read); without one
// the country code is the user's nation's. Also hands the country table to GetDefaultCountryCode.
void ReadTelephonyLocation(const std::optional<TTelephonyLocationRecord>& aLocation);

// The current telephony location of the machine's registry; none when it cannot be read.
std::optional<TTelephonyLocationRecord> ReadCurrentTelephonyLocation();
