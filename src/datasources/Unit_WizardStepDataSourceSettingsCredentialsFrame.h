#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <span>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// ---- Descriptors of the credential forms ----------------------------------------------------------------------
// A credential form is described by constant tables: its rows (one setting each, or a note), its sign-in modes
// when it offers a choice of them, its fixed entries and where its controls stand.

// How a caption reaches the screen: Text through the translator (lower-cased when asked) or as it stands, between
// a literal Prefix and Suffix that are never translated.
enum class TCaptionRule { Translated, TranslatedLowerCase, Untranslated };

struct TCredentialCaption {
    const char16_t* Text = nullptr;
    TCaptionRule Rule = TCaptionRule::Translated;
    const char16_t* Prefix = nullptr;
    const char16_t* Suffix = nullptr;
};

// A caption shown in the user's language; the name marks the text for the translation scan.
constexpr TCredentialCaption Translated(const char16_t* aText) {
    return {aText, TCaptionRule::Translated};
}
constexpr TCredentialCaption Literal(const char16_t* aText) {
    return {aText, TCaptionRule::Untranslated};
}
// aPrefix, then aCaption's text translated (lower-cased when asked), then aSuffix.
constexpr TCredentialCaption Around(const char16_t* aPrefix, TCredentialCaption aCaption, const char16_t* aSuffix) {
    aCaption.Prefix = aPrefix;
    aCaption.Suffix = aSuffix;
    return aCaption;
}
constexpr TCredentialCaption LowerCase(TCredentialCaption aCaption) {
    aCaption.Rule = TCaptionRule::TranslatedLowerCase;
    return aCaption;
}

// One item of a drop-down list and the code it stands for in the settings.
struct TCredentialListItem {
    TCredentialCaption Caption;
    const char16_t* Code;
};

// A drop-down list of fixed items. Reading gives the selected item's code, or Unselected when none is selected.
// Writing selects the item whose code equals the stored text (ignoring case when asked), else the item at
// Fallback (-1: none).
struct TCredentialList {
    std::span<const TCredentialListItem> Items;
    int Selected = -1;
    int Fallback = -1;
    bool IgnoreCase = false;
    const char16_t* Unselected = u"";
};

enum class TCredentialControl { Edit, CheckBox, ComboBox, Note };

enum : unsigned {
    // Next needs the input filled (a text of blanks counts), or an item selected.
    cRequired = 1,
    // Next needs the edit's text filled with more than blanks.
    cRequiredTrimmed = 2,
    // The edit shows "*" for every character.
    cMasked = 4,
    // An optional whole number of 1 or more, sent as a number; the edit takes digits only.
    cPositiveNumber = 8,
    // A check box of the group of which Next needs at least one ticked.
    cAtLeastOne = 16,
    // A check box ticked on a new page.
    cTickedAtStart = 32,
    // A check box ticked when the written settings lack its key or hold no Boolean.
    cTickedByDefault = 64,
};

// One row: a setting with its caption and input, or a note (Key null). Geometry that is 0 follows the page's
// column and row pattern.
struct TCredentialRow {
    const char16_t* Key = nullptr;
    TCredentialCaption Caption;
    TCredentialControl Control = TCredentialControl::Edit;
    unsigned Flags = 0;
    // The role in the control names (Label_<Role>, Edit_<Role> ...); the key when null.
    const char* Role = nullptr;
    // A grey text in the empty edit, and a hint shown when the mouse rests on it.
    const char16_t* GreyHint = nullptr;
    const char16_t* Hint = nullptr;
    const TCredentialList* List = nullptr;
    // The row is shown, and its value sent, only while the list of ShownForKey has the code ShownForCode.
    const char16_t* ShownForKey = nullptr;
    const char16_t* ShownForCode = nullptr;
    // Place on screen, counted in rows from the first (-1: the row's place among the rows).
    int Slot = -1;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    // A caption that stands as a note across the page at this top, above its input.
    int NoteTop = 0;

    constexpr TCredentialRow Named(const char* aRole) const {
        TCredentialRow row = *this;
        row.Role = aRole;
        return row;
    }
    constexpr TCredentialRow GreyHinted(const char16_t* aHint) const {
        TCredentialRow row = *this;
        row.GreyHint = aHint;
        return row;
    }
    constexpr TCredentialRow Hinted(const char16_t* aHint) const {
        TCredentialRow row = *this;
        row.Hint = aHint;
        return row;
    }
    constexpr TCredentialRow ShownFor(const char16_t* aKey, const char16_t* aCode) const {
        TCredentialRow row = *this;
        row.ShownForKey = aKey;
        row.ShownForCode = aCode;
        return row;
    }
    constexpr TCredentialRow InSlot(int aSlot) const {
        TCredentialRow row = *this;
        row.Slot = aSlot;
        return row;
    }
    constexpr TCredentialRow At(int aLeft, int aTop, int aWidth = 0) const {
        TCredentialRow row = *this;
        row.Left = aLeft;
        row.Top = aTop;
        row.Width = aWidth;
        return row;
    }
    constexpr TCredentialRow BelowNote(int aNoteTop) const {
        TCredentialRow row = *this;
        row.NoteTop = aNoteTop;
        return row;
    }
};

constexpr TCredentialRow Edit(const char16_t* aKey, TCredentialCaption aCaption, unsigned aFlags = 0) {
    return {aKey, aCaption, TCredentialControl::Edit, aFlags};
}
constexpr TCredentialRow CheckBox(const char16_t* aKey, TCredentialCaption aCaption, unsigned aFlags = 0) {
    return {aKey, aCaption, TCredentialControl::CheckBox, aFlags};
}
constexpr TCredentialRow List(const char16_t* aKey, TCredentialCaption aCaption, const TCredentialList& aList,
                              unsigned aFlags = 0) {
    TCredentialRow row{aKey, aCaption, TCredentialControl::ComboBox, aFlags};
    row.List = &aList;
    return row;
}
// A label of its own, named Label_<aRole>.
constexpr TCredentialRow Note(const char* aRole, TCredentialCaption aCaption, int aTop) {
    TCredentialRow row{nullptr, aCaption, TCredentialControl::Note};
    row.Role = aRole;
    row.Top = aTop;
    return row;
}

// One way of signing in on a page that offers several: a radio button above its own inputs. Writing settings
// chooses the first mode one of whose ChosenBy keys holds a value that is not empty, else the first mode.
struct TCredentialMode {
    const char* Radio;
    TCredentialCaption Caption;
    int Top;
    std::span<const TCredentialRow> Rows;
    std::span<const char16_t* const> ChosenBy;
};

// An entry that is not typed: a constant text, or a value taken at each read.
struct TCredentialFixedEntry {
    const char16_t* Key;
    // Its index in the settings; -1: after the typed entries.
    int Place;
    const char16_t* Text;
    QString (*Value)() = nullptr;
};

struct TCredentialPage {
    // The rows of a page with one set of inputs; a page with sign-in modes has its rows in Modes.
    std::span<const TCredentialRow> Rows = {};
    std::span<const TCredentialMode> Modes = {};
    std::span<const TCredentialFixedEntry> Fixed = {};
    // Where the animated "Checking" text stands; 0: one row below the last row.
    int CheckingTop = 0;
    int LabelLeft = 12;
    int EditLeft = 104;
    int EditWidth = 313;
    int FirstTop = 48;
};

// ---- Rows and entries that forms of several tables share ----------------------------------------------------------

inline constexpr TCredentialRow cUsernamePasswordRows[] = {
    Edit(u"Username", Translated(u"Username"), cRequired),
    Edit(u"Password", Translated(u"Password"), cRequired | cMasked),
};
inline constexpr TCredentialRow cInstanceDomainApiKeyRows[] = {
    Edit(u"InstanceDomain", Translated(u"Domain"), cRequired),
    Edit(u"ApiKey", Translated(u"API key"), cRequired | cMasked),
};
inline constexpr TCredentialFixedEntry cDatasourceVersion2[] = {{u"DatasourceVersion", -1, u"2"}};

// ---- The page ---------------------------------------------------------------------------------------------------

// A settings page that is a plain credential form: its controls, captions, settings, readiness and the place of
// its "Checking" text all follow from its descriptor. Every change of an input tells the wizard to re-read
// whether Next is allowed.
class TWizardStepDataSourceSettingsCredentialsFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsCredentialsFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                  const QString& aDatasourceHeader, const TCredentialPage& aPage);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    struct TRowControls {
        const TCredentialRow* Row;
        int Mode;
        QLabel* Label = nullptr;
        QLineEdit* Edit = nullptr;
        QCheckBox* Box = nullptr;
        QComboBox* List = nullptr;
    };

    void CreateRow(const TCredentialRow& aRow, int aMode, int aTop);
    QString CaptionText(const TCredentialCaption& aCaption);
    void ShowCaptions();
    // Moves inputs right of captions too wide for their column, puts notes above their inputs and the
    // "Checking" text below every input.
    void FitLayout();
    // The index of the checked mode; 0 on a page without modes, -1 when no mode is checked.
    int CheckedMode() const;
    bool Active(const TRowControls& aControls) const;
    bool Shown(const TRowControls& aControls) const;
    bool Filled(const TRowControls& aControls) const;
    QVariant Value(const TRowControls& aControls) const;
    void Restore(const TRowControls& aControls, const QVariant& aValue);
    void UpdateModeControls();
    void UpdateShownRows();
    void SettingEditChanged();

    const TCredentialPage& mPage;
    std::vector<TRowControls> mControls;
    std::vector<QRadioButton*> mModeButtons;
    int mCheckingTop = 0;
};

// Declares the page class TWizardStepDataSourceSettings<Name>Frame: the credential form of the descriptor
// c<Name>Page.
#define QRV_CREDENTIAL_PAGE(Name)                                                                                      \
    extern const TCredentialPage c##Name##Page;                                                                        \
    class TWizardStepDataSourceSettings##Name##Frame : public TWizardStepDataSourceSettingsCredentialsFrame {          \
    public:                                                                                                            \
        TWizardStepDataSourceSettings##Name##Frame(QWidget* aOwner, const QString& aDatasourceIdentifier,              \
                                                   const QString& aDatasourceHeader)                                   \
            : TWizardStepDataSourceSettingsCredentialsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,          \
                                                            c##Name##Page) {}                                          \
    };
