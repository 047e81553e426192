#pragma once

#include "Unit_SmallDialog.h"

#include <array>

class QLabel;
class QLineEdit;

// Asks for the call-field values a script is tested with: one row per call field, of which only the rows of the
// fields the script uses are shown.
class TCallFieldValuesForm : public TSmallDialog {
public:
    TCallFieldValuesForm();

    // The window's, the buttons' and the rows' texts through OnTranslate.
    void Initialize();
    // Shows the chosen rows one below the other and fits the window to them.
    void SetVisibleFields(bool aCallerNumber, bool aCallerNumberName, bool aDeviceNumber, bool aDeviceNumberName,
                          bool aDdiNumber, bool aDdiNumberName, bool aCallRecordingId);

    QString CallerNumber() const;
    void SetCallerNumber(const QString& aValue);
    QString CallerNumberName() const;
    void SetCallerNumberName(const QString& aValue);
    QString DeviceNumber() const;
    void SetDeviceNumber(const QString& aValue);
    QString DeviceNumberName() const;
    void SetDeviceNumberName(const QString& aValue);
    QString DdiNumber() const;
    void SetDdiNumber(const QString& aValue);
    QString DdiNumberName() const;
    void SetDdiNumberName(const QString& aValue);
    QString CallRecordingId() const;
    void SetCallRecordingId(const QString& aValue);

private:
    static constexpr int cRowCount = 7;

    struct TRow {
        QLabel* Label;
        QLineEdit* Edit;
    };

    std::array<TRow, cRowCount> mRows;
};
