/*
 * Builds a settings page from a table: rows with edits, check boxes, lists or notes, optionally
 * grouped under radio buttons that choose a mode. The constructor creates the controls once and
 * keeps them in mControls with a pointer to their row, and later steps loop over that vector.
 * Value and Restore convert between a control and its stored setting, and DatasourceSettings and
 * SetDatasourceSettings apply them to the rows of the chosen mode. Active, Shown and Filled decide
 * together whether a row counts and whether it holds up Next. After a change of language, captions
 * are set first and the layout is fitted to them.
 */
#include "Unit_WizardStepDataSourceSettingsCredentialsFrame.h"

#include "Unit_DatasourceSettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An input of 21 pixels and a space of 6 below it.
constexpr int cRowHeight = 27;
constexpr int cInputHeight = 21;
// Notes span the page as the state line does.
constexpr int cNoteWidth = 725;
// Room between a caption and its input.
constexpr int cGap = 6;
// An input moved right for a wide caption keeps at least this width.
constexpr int cLeastInputWidth = 120;

// A stored value as the text of an edit: a text as it is, a number in decimal, a Boolean as JSON writes it.
QString SettingText(const QVariant& aValue) {
    QString text;
    switch (VariantKind(aValue)) {
    case TVariantKind::Text:
        return aValue.toString();
    case TVariantKind::Whole:
    case TVariantKind::Single:
        // A number that VariantWholeNumberText cannot write as a whole one gives an empty text.
        return VariantWholeNumberText(aValue, text) ? text : QString();
    case TVariantKind::Double:
        // The shortest form that reads back as the same value: 0.1 stays 0.1 and does not become
        // 0.10000000000000001.
        return QString::number(aValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TVariantKind::Boolean:
        return aValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A missing setting ends here; SetDatasourceSettings and Restore rely on the empty text to
    // mean that nothing is stored.
    default:
        return QString();
    }
}

// A stored Boolean: a Boolean, "true" or "false" in any case, or a whole number (0 is false); anything else gives
// aDefault.
bool SettingBoolean(const QVariant& aValue, bool aDefault) {
    QString whole;
    switch (VariantKind(aValue)) {
    case TVariantKind::Boolean:
        return aValue.toBool();
    case TVariantKind::Whole:
        return VariantWholeNumberText(aValue, whole) && whole != QLatin1String("0");
    case TVariantKind::Text: {
        const QString text = aValue.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber, 10);
        // The texts 5 and -1 give true and 0 gives false, while yes or an empty text gives
        // aDefault.
        return isNumber ? number != 0 : aDefault;
    }
    default:
        return aDefault;
    }
}

// A whole number of 1 to 2147483647 in decimal text, blanks around it allowed; 0 for anything else.
int PositiveNumber(const QString& aText) {
    bool isNumber = false;
    // toInt reports failure for a value beyond the range of int, so 2147483648 gives 0 and not a
    // wrapped number.
    const int number = aText.trimmed().toInt(&isNumber, 10);
    return isNumber && number > 0 ? number : 0;
}

// A JSON number's text that holds a whole value of 1 to 2147483647 in any of its forms (30, 30.0, 3e1, 300E-1); 0 for
// anything else.
int PositiveJsonNumber(const QString& aText) {
    // The groups are the whole part, the fraction and the exponent. The pattern has no sign in
    // front, so a negative number does not match.
    static const QRegularExpression cNumber(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:[eE]([+-]?\\d+))?$"));
    const QRegularExpressionMatch match = cNumber.match(aText);
    if (!match.hasMatch())
        return 0;
    // The digits are joined without their point, whose place is worked out below. This keeps the
    // calculation exact, with no detour through a floating-point value.
    QString digits = match.captured(1) + match.captured(2);
    qsizetype leadingZeros = 0;
    // Zeros in front carry no value but shift the point, so their count is subtracted below:
    // 0.03e3 leaves the digit 3 and the point at 1 - 2 + 3 = 2, which is 30.
    while (leadingZeros < digits.size() && digits[leadingZeros] == u'0')
        ++leadingZeros;
    digits.remove(0, leadingZeros);
    bool isExponent = true;
    const qlonglong exponent = match.captured(3).isEmpty() ? 0 : match.captured(3).toLongLong(&isExponent);
    // No digits left means the value is zero; an exponent too large for 64 bits is refused as
    // well.
    if (digits.isEmpty() || !isExponent)
        return 0;
    // How many of the digits stand before the decimal point; a whole number of ten digits at most passes.
    const qlonglong point = match.capturedLength(1) - leadingZeros + exponent;
    // Tested before the padding below, so a huge exponent cannot create a huge text. Ten digits
    // are as many as 2147483647 has.
    if (point <= 0 || point > 10)
        return 0;
    // Digits behind the point must be zeros: 300E-1 has its point at 2 and passes as 30, while
    // 30.5 fails on the 5.
    for (qsizetype index = point; index < digits.size(); ++index)
        if (digits[index] != u'0')
            return 0;
    QString whole = digits.left(point);
    // Fills up the places that the exponent adds: 3e1 has one digit and its point at 2, so one
    // zero is appended. The count is not negative, as whole has at most point digits.
    whole += QString(point - whole.size(), u'0');
    // Ten digits can still exceed an int, as 9999999999 does; PositiveNumber turns that into 0.
    return PositiveNumber(whole);
}

// A stored positive number, as the settings hold it: a whole number, or a number or text that holds a whole value
// (a JSON number read from a stored recognition keeps its text, which may be written as a real); 0 when it is none.
int StoredPositiveNumber(const QVariant& aValue) {
    QString whole;
    switch (VariantKind(aValue)) {
    case TVariantKind::Text: {
        const QString text = aValue.toString().trimmed();
        const int number = PositiveNumber(text);
        // The plain decimal form is tried first; 0 from it can also mean a form such as 30.0,
        // which the second function reads.
        return number > 0 ? number : PositiveJsonNumber(text);
    }
    case TVariantKind::Whole:
        return VariantWholeNumberText(aValue, whole) ? PositiveNumber(whole) : 0;
    case TVariantKind::Single:
    case TVariantKind::Double: {
        const double value = aValue.toDouble();
        // The range is checked before the cast, because converting a double that does not fit into
        // an int is undefined. Infinity and NaN are refused first.
        return std::isfinite(value) && value == std::floor(value) && value >= 1 &&
                       value <= std::numeric_limits<int>::max()
                   ? static_cast<int>(value)
                   : 0;
    }
    default:
        return 0;
    }
}

// The name part of a row's controls, as in Edit_ or Label_ followed by it; a row without a Role
// uses its Key.
QString Role(const TCredentialRow& aRow) {
    return aRow.Role != nullptr ? QString::fromLatin1(aRow.Role) : QString::fromUtf16(aRow.Key);
}

} // namespace

// The rows of aPage must outlive the frame, because CreateRow stores their addresses and not
// copies. Controls are created first, then the mode is chosen, and only then are captions and
// layout applied to the complete set.
TWizardStepDataSourceSettingsCredentialsFrame::TWizardStepDataSourceSettingsCredentialsFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const TCredentialPage& aPage)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader), mPage(aPage) {
    for (std::size_t i = 0; i < aPage.Rows.size(); ++i) {
        const TCredentialRow& row = aPage.Rows[i];
        // A Slot places the row on the grid independently of its order in the table: slot 3 lies 3
        // * 27 = 81 pixels below FirstTop. A negative Slot takes the row's index.
        const int slot = row.Slot >= 0 ? row.Slot : static_cast<int>(i);
        // Rows outside the modes are given mode 0, which is also what CheckedMode returns for a
        // page without radio buttons.
        CreateRow(row, 0, aPage.FirstTop + slot * cRowHeight);
    }
    for (std::size_t mode = 0; mode < aPage.Modes.size(); ++mode) {
        const TCredentialMode& description = aPage.Modes[mode];
        auto* button = new QRadioButton(this);
        button->setObjectName(QStringLiteral("RadioButton_") + QString::fromLatin1(description.Radio));
        button->move(12, description.Top);
        mModeButtons.push_back(button);
        // The rows follow below their radio button: with Top at 48 the first lies at 75 and the
        // second at 102.
        for (std::size_t i = 0; i < description.Rows.size(); ++i)
            CreateRow(description.Rows[i], static_cast<int>(mode),
                      description.Top + static_cast<int>(i + 1) * cRowHeight);
        // A switch of mode changes what Next needs.
        QObject::connect(button, &QRadioButton::toggled, this, [this](bool aChecked) {
            // A switch toggles two buttons, one off and one on; reacting to the second alone
            // handles it once.
            if (!aChecked)
                return;
            UpdateModeControls();
            SettingEditChanged();
        });
    }
    // Done after the rows of every mode exist, since the signal this sends enables and disables
    // them.
    if (!mModeButtons.empty())
        mModeButtons.front()->setChecked(true);
    UpdateModeControls();
    UpdateShownRows();
    // Captions come before the layout, which measures the labels.
    ShowCaptions();
    FitLayout();
}

// In a row, 0 for Top, Left, Width or NoteTop means not given: the place on the grid and the
// page's own edges then apply. A note gets just a label, and a check box carries its caption
// itself, so it has no label unless NoteTop is set.
void TWizardStepDataSourceSettingsCredentialsFrame::CreateRow(const TCredentialRow& aRow, int aMode, int aTop) {
    TRowControls controls{&aRow, aMode};
    const QString role = Role(aRow);
    const int top = aRow.Top != 0 ? aRow.Top : aTop;
    const QRect inputBounds(aRow.Left != 0 ? aRow.Left : mPage.EditLeft, top,
                            aRow.Width != 0 ? aRow.Width : mPage.EditWidth, cInputHeight);
    // These captions run over the width of the page instead of standing beside an input. One with
    // a NoteTop lies above its input, which FitLayout moves down if the wrapped text needs the
    // room.
    if (aRow.Control == TCredentialControl::Note || aRow.NoteTop != 0) {
        controls.Label = MakeCaption(this, QStringLiteral("Label_") + role, 12,
                                     aRow.Control == TCredentialControl::Note ? top : aRow.NoteTop);
        controls.Label->setWordWrap(true);
        controls.Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (aRow.Control != TCredentialControl::CheckBox) {
        // Three pixels lower than the input, which lines the caption up with the text in it.
        controls.Label = MakeCaption(this, QStringLiteral("Label_") + role, mPage.LabelLeft, top + 3);
    }
    switch (aRow.Control) {
    case TCredentialControl::Edit:
        controls.Edit = MakeSettingEdit(this, QStringLiteral("Edit_") + role, inputBounds, (aRow.Flags & cMasked) != 0);
        if (aRow.GreyHint != nullptr)
            controls.Edit->setPlaceholderText(QString::fromUtf16(aRow.GreyHint));
        // Lets the user type digits or leave the edit empty. The range is not checked here but in
        // PositiveNumber when the value is read.
        if ((aRow.Flags & cPositiveNumber) != 0)
            controls.Edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), controls.Edit));
        QObject::connect(controls.Edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
        break;
    case TCredentialControl::CheckBox:
        controls.Box = new QCheckBox(this);
        controls.Box->setObjectName(QStringLiteral("CheckBox_") + role);
        controls.Box->move(aRow.Left != 0 ? aRow.Left : 12, top);
        // Set before the signal is connected, so the starting state is not reported as a change.
        controls.Box->setChecked((aRow.Flags & cTickedAtStart) != 0);
        QObject::connect(controls.Box, &QCheckBox::toggled, this, [this] { SettingEditChanged(); });
        break;
    case TCredentialControl::ComboBox:
        controls.List = MakeDropDownList(this, QStringLiteral("ComboBox_") + role, inputBounds);
        // Empty placeholders: ShowCaptions names them by index, so the items must stay in the
        // order of the row's list.
        for (std::size_t i = 0; i < aRow.List->Items.size(); ++i)
            controls.List->addItem(QString());
        // Needed even for an unselected start, because adding the first item to an empty combo box
        // selects it. It precedes the connection so that UpdateShownRows does not run while rows
        // are still being created.
        controls.List->setCurrentIndex(aRow.List->Selected);
        // A choice can show or hide other rows, and with them change what is required, so the rows
        // are updated before the change is reported.
        QObject::connect(controls.List, &QComboBox::currentIndexChanged, this, [this] {
            UpdateShownRows();
            SettingEditChanged();
        });
        break;
    case TCredentialControl::Note:
        break;
    }
    // Null for a check box or a note, neither of which receives the tool tip.
    QWidget* input = controls.Edit != nullptr ? static_cast<QWidget*>(controls.Edit) : controls.List;
    if (input != nullptr && aRow.Hint != nullptr)
        input->setToolTip(QString::fromUtf16(aRow.Hint));
    // The order of creation is also the order of the entries that DatasourceSettings returns.
    mControls.push_back(controls);
}

// ---- Captions and layout ------------------------------------------------------------------------------------------

QString TWizardStepDataSourceSettingsCredentialsFrame::CaptionText(const TCredentialCaption& aCaption) {
    QString text = QString::fromUtf16(aCaption.Text);
    if (aCaption.Rule != TCaptionRule::Untranslated)
        text = FireTranslateEvent(text);
    // Lowered after translation and before the prefix and suffix are added, which keep their case:
    // the prefix New with a space and the text Password give New password when the translation
    // leaves the word as it is.
    if (aCaption.Rule == TCaptionRule::TranslatedLowerCase)
        text = text.toLower();
    return QString::fromUtf16(aCaption.Prefix) + text + QString::fromUtf16(aCaption.Suffix);
}

void TWizardStepDataSourceSettingsCredentialsFrame::ShowCaptions() {
    for (std::size_t mode = 0; mode < mModeButtons.size(); ++mode) {
        mModeButtons[mode]->setText(CaptionText(mPage.Modes[mode].Caption));
        mModeButtons[mode]->adjustSize();
    }
    for (const TRowControls& controls : mControls) {
        const QString caption = CaptionText(controls.Row->Caption);
        if (controls.Label != nullptr)
            SetCaption(controls.Label, caption);
        if (controls.Box != nullptr) {
            controls.Box->setText(caption);
            controls.Box->adjustSize();
        }
        // Only the texts are replaced; the items and the selection stay, so a change of language
        // does not lose the user's choice.
        if (controls.List != nullptr)
            for (int i = 0; i < controls.List->count(); ++i)
                controls.List->setItemText(i, CaptionText(controls.Row->List->Items[i].Caption));
    }
}

// Places the inputs to suit the current captions. Positions are calculated from the page
// description and not from where the controls stand now, so repeated calls do not push the inputs
// further each time.
void TWizardStepDataSourceSettingsCredentialsFrame::FitLayout() {
    // True for a caption that shares a line with its input; notes and captions with a NoteTop do
    // not influence the input column.
    const auto beside = [](const TRowControls& aControls) {
        return aControls.Label != nullptr && aControls.Row->Control != TCredentialControl::Note &&
               aControls.Row->NoteTop == 0;
    };
    int widest = 0;
    for (const TRowControls& controls : mControls) {
        if (controls.Label == nullptr)
            continue;
        // The widest caption sets one left edge for the column. The others get a fixed width and
        // the height their text needs when wrapped to it.
        if (beside(controls))
            widest = std::max(widest, controls.Label->width());
        else
            controls.Label->resize(cNoteWidth, controls.Label->heightForWidth(cNoteWidth));
    }
    // A caption wider than its column pushes the inputs of the column right; their right edge stays.
    const int captionsEnd = mPage.LabelLeft + widest + cGap;
    int lowest = 0;
    for (const TRowControls& controls : mControls) {
        QWidget* input = controls.Edit != nullptr ? static_cast<QWidget*>(controls.Edit) : controls.List;
        // A row with a Left of its own stands outside the column and keeps its place.
        if (input != nullptr && beside(controls) && controls.Row->Left == 0) {
            const int designLeft = mPage.EditLeft;
            const int right = designLeft + (controls.Row->Width != 0 ? controls.Row->Width : mPage.EditWidth);
            // With LabelLeft 12, EditLeft 104 and EditWidth 313, a caption 110 wide moves the
            // input to 128 and leaves it 289 wide. One 400 wide would ask for 418, but the input
            // stops at 417 - 120 = 297.
            const int left = std::min(std::max(designLeft, captionsEnd), right - cLeastInputWidth);
            input->setGeometry(left, input->y(), right - left, cInputHeight);
        }
        if (input != nullptr && controls.Row->NoteTop != 0) {
            // QRect's bottom() is the last row of pixels inside the label, so 1 is added to reach
            // the first free one.
            const int top = std::max(controls.Row->Top, controls.Label->geometry().bottom() + 1);
            input->move(input->x(), top);
        }
        if (input == nullptr)
            input = controls.Box;
        // Hidden rows count too, so the state line does not depend on which rows are shown.
        if (input != nullptr)
            lowest = std::max(lowest, input->geometry().bottom() + 1);
    }
    int checkingTop = mPage.CheckingTop;
    // Derived when the page gives none: with FirstTop 48 and four rows apart from notes it is 48 +
    // 3 + 4 * 27 = 159.
    if (checkingTop == 0) {
        const auto rows = std::count_if(mControls.begin(), mControls.end(), [](const TRowControls& aControls) {
            return aControls.Row->Control != TCredentialControl::Note;
        });
        checkingTop = mPage.FirstTop + 3 + static_cast<int>(rows) * cRowHeight;
    }
    // Keeps the checking text below the lowest input, also when a long caption has pushed that
    // input down. StartDatasourceCheck uses the result.
    mCheckingTop = std::max(checkingTop, lowest);
}

// ---- Inputs -------------------------------------------------------------------------------------------------------

int TWizardStepDataSourceSettingsCredentialsFrame::CheckedMode() const {
    if (mModeButtons.empty())
        return 0;
    for (std::size_t mode = 0; mode < mModeButtons.size(); ++mode)
        if (mModeButtons[mode]->isChecked())
            return static_cast<int>(mode);
    // With -1 no row is active, so the page is not ready and DatasourceSettings returns an empty
    // list.
    return -1;
}

// Rows without a Key, such as plain notes, have nothing to store and are never active.
bool TWizardStepDataSourceSettingsCredentialsFrame::Active(const TRowControls& aControls) const {
    return aControls.Row->Key != nullptr && aControls.Mode == CheckedMode();
}

// A row bound to a list is shown while the list with that key, in the same mode, has the code the
// row names. If there is no such list, the row is hidden.
bool TWizardStepDataSourceSettingsCredentialsFrame::Shown(const TRowControls& aControls) const {
    if (aControls.Row->ShownForKey == nullptr)
        return true;
    const QString key = QString::fromUtf16(aControls.Row->ShownForKey);
    for (const TRowControls& list : mControls)
        if (list.List != nullptr && list.Mode == aControls.Mode && QString::fromUtf16(list.Row->Key) == key)
            return Value(list).toString() == QString::fromUtf16(aControls.Row->ShownForCode);
    return false;
}

bool TWizardStepDataSourceSettingsCredentialsFrame::Filled(const TRowControls& aControls) const {
    if (aControls.Edit != nullptr)
        return (aControls.Row->Flags & cRequiredTrimmed) != 0 ? !aControls.Edit->text().trimmed().isEmpty()
                                                              : !aControls.Edit->text().isEmpty();
    if (aControls.List != nullptr)
        return aControls.List->currentIndex() >= 0;
    // A check box is always answered, as unticked is a value too.
    return true;
}

// Expects a row that has an input. An invalid QVariant means that there is no value, and
// DatasourceSettings then leaves the entry out.
QVariant TWizardStepDataSourceSettingsCredentialsFrame::Value(const TRowControls& aControls) const {
    if (aControls.Box != nullptr)
        return aControls.Box->isChecked();
    if (aControls.List != nullptr) {
        const int index = aControls.List->currentIndex();
        const TCredentialList& list = *aControls.Row->List;
        // The stored code is used and not the caption, which changes with the language. An
        // unselected list has a code of its own in Unselected.
        return QString::fromUtf16(index >= 0 ? list.Items[index].Code : list.Unselected);
    }
    if ((aControls.Row->Flags & cPositiveNumber) == 0)
        return aControls.Edit->text();
    // The text 007 is stored as the number 7, while an empty edit or 0 gives no value.
    const int number = PositiveNumber(aControls.Edit->text());
    return number > 0 ? QVariant(number) : QVariant();
}

// The counterpart of Value. It also copes with a missing setting: a check box takes its default, a
// list looks for an empty code and otherwise uses its Fallback, and an edit is cleared.
void TWizardStepDataSourceSettingsCredentialsFrame::Restore(const TRowControls& aControls, const QVariant& aValue) {
    const unsigned flags = aControls.Row->Flags;
    if (aControls.Box != nullptr) {
        // cTickedByDefault applies to stored settings that lack a usable value, whereas
        // cTickedAtStart applies to a new page.
        aControls.Box->setChecked(SettingBoolean(aValue, (flags & cTickedByDefault) != 0));
    } else if (aControls.List != nullptr) {
        const TCredentialList& list = *aControls.Row->List;
        const QString code = SettingText(aValue);
        const Qt::CaseSensitivity sensitivity = list.IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const auto found = std::find_if(list.Items.begin(), list.Items.end(), [&](const TCredentialListItem& aItem) {
            return code.compare(QString::fromUtf16(aItem.Code), sensitivity) == 0;
        });
        aControls.List->setCurrentIndex(found != list.Items.end() ? static_cast<int>(found - list.Items.begin())
                                                                  : list.Fallback);
    } else if ((flags & cPositiveNumber) != 0) {
        // A stored 30.0 or 3e1 appears as 30, a form that the digits-only validator accepts.
        const int number = StoredPositiveNumber(aValue);
        aControls.Edit->setText(number > 0 ? QString::number(number) : QString());
    } else {
        aControls.Edit->setText(SettingText(aValue));
    }
}

// Greys out the labels and edits of the modes not chosen without clearing them, so switching back
// finds the earlier input.
void TWizardStepDataSourceSettingsCredentialsFrame::UpdateModeControls() {
    if (mModeButtons.empty())
        return;
    const int checked = CheckedMode();
    for (const TRowControls& controls : mControls)
        for (QWidget* widget : {static_cast<QWidget*>(controls.Label), static_cast<QWidget*>(controls.Edit)})
            if (widget != nullptr)
                widget->setEnabled(controls.Mode == checked);
}

void TWizardStepDataSourceSettingsCredentialsFrame::UpdateShownRows() {
    for (const TRowControls& controls : mControls) {
        // Rows not bound to a list are left as they are.
        if (controls.Row->ShownForKey == nullptr)
            continue;
        const bool shown = Shown(controls);
        for (QWidget* widget : {static_cast<QWidget*>(controls.Label), static_cast<QWidget*>(controls.Edit)})
            if (widget != nullptr)
                widget->setVisible(shown);
    }
}

void TWizardStepDataSourceSettingsCredentialsFrame::SettingEditChanged() {
    FireStateChangedEvent();
}

// ---- Overrides ------------------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsCredentialsFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    // The new texts have other widths, so the layout has to follow them.
    ShowCaptions();
    FitLayout();
}

bool TWizardStepDataSourceSettingsCredentialsFrame::ReadyToProceed() const {
    // On a page with modes, nothing can be judged until one is chosen.
    if (CheckedMode() < 0)
        return false;
    bool group = false;
    bool ticked = false;
    for (const TRowControls& controls : mControls) {
        if (!Active(controls))
            continue;
        // A row that is hidden or belongs to another mode does not hold up Next, even when it is
        // required and empty.
        if ((controls.Row->Flags & (cRequired | cRequiredTrimmed)) != 0 && Shown(controls) && !Filled(controls))
            return false;
        // The active rows with cAtLeastOne form one group. The flag belongs on check boxes only,
        // since Box is used without a test.
        if ((controls.Row->Flags & cAtLeastOne) != 0) {
            group = true;
            ticked = ticked || controls.Box->isChecked();
        }
    }
    // A page without such a group passes here; one with three boxes in the group needs at least
    // one of them ticked.
    return !group || ticked;
}

void TWizardStepDataSourceSettingsCredentialsFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    // The data source's header takes the place of $Application after translation, so the
    // translated text must keep that mark.
    ShowStateTextAt(
        ReplaceFirstApplication(FireTranslateEvent(QStringLiteral("Checking $Application")), mDatasourceHeader), true,
        12, mCheckingTop);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsCredentialsFrame::DatasourceSettings() const {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    for (const TRowControls& controls : mControls) {
        if (!Active(controls))
            continue;
        // A hidden row sends an empty text, whatever its edit still holds.
        const QVariant value = Shown(controls) ? Value(controls) : QVariant(QString());
        // Omits a positive number that was left empty or is out of range instead of sending a
        // false one.
        if (value.isValid())
            settings.push_back({QString::fromUtf16(controls.Row->Key), value});
    }
    // Without a chosen mode the fixed entries are withheld too.
    if (CheckedMode() < 0)
        return settings;
    for (const TCredentialFixedEntry& fixed : mPage.Fixed) {
        // A Value function is called each time the settings are read; the constant Text is used
        // when there is none.
        TQuorvane2014CommunicationIdentifierValueRecord entry{
            QString::fromUtf16(fixed.Key), fixed.Value != nullptr ? fixed.Value() : QString::fromUtf16(fixed.Text)};
        // Place counts positions in the list as it stands, including fixed entries inserted
        // before. With A and B in the list, Place 1 gives A, the entry, B; a negative Place, or 2
        // and above, appends it.
        if (fixed.Place >= 0 && fixed.Place < static_cast<int>(settings.size()))
            settings.insert(settings.begin() + fixed.Place, std::move(entry));
        else
            settings.push_back(std::move(entry));
    }
    return settings;
}

// Chooses the mode from what is stored, then restores the rows of that mode.
void TWizardStepDataSourceSettingsCredentialsFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    const auto stored = [&aValue](const char16_t* aKey) {
        // The invalid default lets Restore tell a missing check box setting from a stored false.
        return GetIdentifierValue(aValue, QString::fromUtf16(aKey), QVariant());
    };
    int mode = 0;
    // Runs from the last mode to the first, so the first with a stored key wins: if modes 0 and 2
    // both have one, the result is 0. It is also 0 when none has.
    for (std::size_t candidate = mPage.Modes.size(); candidate-- > 0;)
        for (const char16_t* key : mPage.Modes[candidate].ChosenBy)
            if (!SettingText(stored(key)).isEmpty())
                mode = static_cast<int>(candidate);
    // Checking the button enables the rows of its mode through the toggled signal; if it was
    // checked already, they are enabled as it is.
    if (!mModeButtons.empty())
        mModeButtons[mode]->setChecked(true);
    // The other mode's inputs keep what they hold.
    for (const TRowControls& controls : mControls)
        if (controls.Row->Key != nullptr && controls.Mode == mode)
            Restore(controls, stored(controls.Row->Key));
    // A list restored to the index it already had sends no signal, so the rows that depend on it
    // are updated here, after every list has its value.
    UpdateShownRows();
    FireStateChangedEvent();
}
