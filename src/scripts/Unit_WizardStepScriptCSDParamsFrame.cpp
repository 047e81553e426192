/*
 * Builds one input control per parameter definition of a script and turns the controls back into
 * stored parameter values. SetScriptRecord copies the record, reads the definitions from the
 * script's file and has BuildParameterControls fill the scroll panel; ScriptRecord later collects
 * the values through ParameterValue. The link between the two directions is mParameterControls,
 * whose entries hold an index into CSDParamDefinitions, so the definitions must not change without
 * the controls being rebuilt. Markers that name a setting are filled in from a copy of the
 * settings taken at construction.
 */
#include "Unit_WizardStepScriptCSDParamsFrame.h"

#include "Unit_XmlDefinitionFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDomElement>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>

#include <algorithm>

namespace {

// Labels start at the panel's left edge and value controls at 154. The two widths together, 154 +
// 571 = 725, are the panel's width and also that of a check box, which has no separate label.
constexpr int cValueLeft = 154;
constexpr int cValueWidth = 571;
constexpr int cRowHeight = 26;
// The parameter panel's distance to the page's right and bottom edges.
constexpr int cPanelRightMargin = 13;
constexpr int cPanelBottomMargin = 73;

// A setting's value as "@(" markers put it in: a Boolean as "True" or "False".
QString SettingText(const QVariant& aValue) {
    // QVariant itself would write a Boolean as lower-case "true" or "false", so this kind is
    // handled before the general conversion.
    if (VariantKind(aValue) == TVariantKind::Boolean)
        return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return aValue.toString();
}

// A setting's value as "^(" markers put it in, by its kind.
QString SettingValueText(const QVariant& aValue) {
    QString text;
    switch (VariantKind(aValue)) {
    case TVariantKind::Whole:
    case TVariantKind::Single:
        VariantWholeNumberText(aValue, text);
        return text;
    case TVariantKind::Double: {
        // The user's decimal separator, but no group separators: the value goes to a macro as a number.
        QLocale locale;
        // With a German locale 1234.5 becomes "1234,5"; without this option it could come out as
        // "1.234,5". The 'g' format with 15 significant digits also drops trailing zeros, so 2.50
        // gives "2,5".
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(aValue.toDouble(), 'g', 15);
    }
    case TVariantKind::Boolean:
        // A Boolean goes in as a number here, -1 being the numeric value of True in Basic, unlike
        // the words that SettingText gives for the same setting.
        return aValue.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case TVariantKind::Text:
        return aValue.toString();
    // Values without a usable text form give an empty string, so the marker disappears from the
    // text instead of staying visible.
    case TVariantKind::Empty:
    case TVariantKind::Other:
        break;
    }
    return QString();
}

// Makes a caption at the panel's left edge, owned by aParent and therefore removed with the other
// children on the next rebuild. Plain text format keeps markup characters in a parameter's
// identifier from being interpreted.
QLabel* MakeParameterLabel(QWidget* aParent, const QString& aText, int aTop) {
    auto* label = new QLabel(aParent);
    label->setTextFormat(Qt::PlainText);
    label->setText(aText);
    label->move(0, aTop);
    label->adjustSize();
    // A child created under a parent that is already visible stays hidden until it is shown
    // explicitly, which is the case when the controls are rebuilt on an open page.
    label->show();
    return label;
}

} // namespace

TWizardStepScriptCSDParamsFrame::TWizardStepScriptCSDParamsFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings, const QString& aScriptsFolder)
    : TWizardStepScriptSettingsFrame(aOwner, aDatasourceFields, aScriptsFolder),
      mDatasourceSettings(CopyIdentifierValueArray(aDatasourceSettings)), mLabelParameters(new QLabel(this)),
      mPanelArguments(new QScrollArea(this)) {
    PlaceName(106);
    mLabelParameters->setObjectName(QStringLiteral("Label_Parameters"));
    mLabelParameters->setTextFormat(Qt::PlainText);
    mLabelParameters->setText(QStringLiteral("Parameters"));
    QFont bold = mLabelParameters->font();
    bold.setBold(true);
    mLabelParameters->setFont(bold);
    mLabelParameters->move(12, 138);
    mLabelParameters->adjustSize();
    mPanelArguments->setObjectName(QStringLiteral("Panel_Arguments"));
    mPanelArguments->setFrameShape(QFrame::NoFrame);
    mPanelArguments->setGeometry(12, 159, 733, 266);
    // The scroll area takes ownership of this widget. The background filling is switched off only
    // afterwards, because setWidget switches it on for the widget it receives.
    mPanelArguments->setWidget(new QWidget);
    mPanelArguments->widget()->setAutoFillBackground(false);
    mPanelArguments->viewport()->setAutoFillBackground(false);
    // No record is set yet, so the definitions are empty and the panel starts with the "no
    // parameters" label. The panel widget must exist by now, since the method adds its controls to
    // it.
    BuildParameterControls();
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepScriptCSDParamsFrame::ApplyStaticLanguage() {
    TWizardStepScriptSettingsFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Provide the script name and the required parameters")));
}

// Stretches the panel with the page, keeping its top left corner. A page of 758 by 498 gives 758 -
// 12 - 13 = 733 and 498 - 159 - 73 = 266, the size set in the constructor; on a smaller page the
// size stops at zero instead of going negative.
void TWizardStepScriptCSDParamsFrame::AdjustLayout() {
    TWizardStepScriptSettingsFrame::AdjustLayout();
    mPanelArguments->resize(std::max(0, width() - mPanelArguments->x() - cPanelRightMargin),
                            std::max(0, height() - mPanelArguments->y() - cPanelBottomMargin));
}

// ---- Script ------------------------------------------------------------------------------------------------

void TWizardStepScriptCSDParamsFrame::SetScriptRecord(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = CopyScriptRecord(aScriptRecord);
    mCheckBoxAutoExecute->setVisible(mScriptRecord.ScriptType !=
                                     eQuorvane2014CommunicationReplicatorScriptTypeServerCSD);
    ShowCommonFields();
    // The order matters: the controls are built from the definitions and remember their indexes.
    // If the file cannot be read, the controls are built from the definitions that came with the
    // record.
    mDefinitionsRead = ReadParameterDefinitions();
    BuildParameterControls();
}

// The old definitions are cleared only once a root element is there, so a failed read leaves the
// record untouched. Elements that ReadXmlCSDParameter rejects are skipped, and the indexes count
// only the accepted ones.
bool TWizardStepScriptCSDParamsFrame::ReadParameterDefinitions() {
    QDomDocument document;
    QDomElement root;
    ReadDefinitionFile(document, root);
    if (root.isNull())
        return false;
    mScriptRecord.CSDParamDefinitions.clear();
    for (QDomElement element = root.firstChildElement(QStringLiteral("csdparameter")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("csdparameter"))) {
        TQuorvane2014CommunicationScriptCSDFieldRecord definition;
        if (ReadXmlCSDParameter(element, definition))
            mScriptRecord.CSDParamDefinitions.push_back(definition);
    }
    return true;
}

TQuorvane2014CommunicationReplicatorScriptRecord TWizardStepScriptCSDParamsFrame::ScriptRecord() {
    TakeCommonFields();
    // Without its file the script's values cannot be shown; they are kept as they came.
    if (mDefinitionsRead) {
        // The list is rebuilt from scratch with one entry per control, hidden ones included, in
        // the order of the definitions. Stored values whose identifier is no longer defined are
        // dropped here.
        mScriptRecord.CSDParams.clear();
        for (const TParameterControl& control : mParameterControls)
            mScriptRecord.CSDParams.push_back(
                {mScriptRecord.CSDParamDefinitions[control.Definition].Identifier, ParameterValue(control)});
    }
    return CopyScriptRecord(mScriptRecord);
}

// Finds the value by the control's actual class. A check box returns its Boolean at once, whatever
// the declared value type; the other controls yield text, which is converted for integer
// parameters.
QVariant TWizardStepScriptCSDParamsFrame::ParameterValue(const TParameterControl& aControl) const {
    QString text;
    if (const auto* checkBox = qobject_cast<const QCheckBox*>(aControl.Control))
        return checkBox->isChecked();
    // A fixed list without a selected entry counts as empty text, while an editable one returns
    // what was typed even if it matches no option.
    if (const auto* comboBox = qobject_cast<const QComboBox*>(aControl.Control))
        text = comboBox->isEditable() || comboBox->currentIndex() >= 0 ? comboBox->currentText() : QString();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(aControl.Control))
        text = edit->text();
    if (mScriptRecord.CSDParamDefinitions[aControl.Definition].ValueType ==
        eQuorvane2014CommunicationCSDParamValueTypeInteger)
        return text.toInt();
    return text;
}

// ---- Placeholders ------------------------------------------------------------------------------------------

QString TWizardStepScriptCSDParamsFrame::ReplaceSettingPlaceholders(const QString& aText) const {
    // The settings are applied one after another to the growing result, so a value that itself
    // contains the marker of a later setting is expanded too, but not that of an earlier one.
    QString text = aText;
    for (const TQuorvane2014CommunicationIdentifierValueRecord& setting : mDatasourceSettings)
        text.replace(QStringLiteral("@(") + setting.Identifier + QLatin1Char(')'), SettingText(setting.Value),
                     Qt::CaseInsensitive);
    return text;
}

QString TWizardStepScriptCSDParamsFrame::ParameterText(const QVariant& aValue) const {
    QString text = ReplaceSettingPlaceholders(aValue.toString());
    // The "^(" markers are handled second, so one that arrived through an "@(" value is still
    // replaced. Their setting names must match in case, unlike those of the "@(" markers.
    for (const TQuorvane2014CommunicationIdentifierValueRecord& setting : mDatasourceSettings)
        text.replace(QStringLiteral("^(") + setting.Identifier + QLatin1Char(')'), SettingValueText(setting.Value));
    return text;
}

// ---- Controls ----------------------------------------------------------------------------------------------

void TWizardStepScriptCSDParamsFrame::BuildParameterControls() {
    QWidget* panel = mPanelArguments->widget();
    // The entries hold plain pointers to the panel's children, so they are dropped before those
    // children are deleted.
    mParameterControls.clear();
    qDeleteAll(panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const TQuorvane2014CommunicationScriptCSDFieldRecordArray& definitions = mScriptRecord.CSDParamDefinitions;
    // Value controls are placed at top - 3 to line up with their labels, so a start of 3 puts the
    // first one at 0. Each 21 pixel high control then leaves 5 pixels to the next row.
    int top = 3;
    if (definitions.empty()) {
        QLabel* none =
            MakeParameterLabel(panel, FireTranslateEvent(QStringLiteral("This script has no parameters")), top);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->adjustSize();
    }
    for (int index = 0; index < static_cast<int>(definitions.size()); ++index) {
        const TQuorvane2014CommunicationScriptCSDFieldRecord& definition = definitions[index];
        // A stored value wins over the default. The default serves when nothing is stored yet, and
        // is also passed as the fallback for an identifier missing from the stored list.
        const QVariant value =
            mScriptRecord.CSDParams.empty()
                ? definition.DefaultValue
                : GetIdentifierValue(mScriptRecord.CSDParams, definition.Identifier, definition.DefaultValue);
        const QString text = ParameterText(value);
        const TVariantKind defaultKind = VariantKind(definition.DefaultValue);
        QWidget* control = nullptr;
        switch (definition.PresentationType) {
        case eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox: {
            auto* checkBox = new QCheckBox(definition.Identifier, panel);
            checkBox->setGeometry(0, top, cValueLeft + cValueWidth, 17);
            // The box is set from the value only if the definition's default is a Boolean;
            // otherwise it stays unchecked, even when a value is stored.
            if (defaultKind == TVariantKind::Boolean)
                checkBox->setChecked(value.toBool());
            control = checkBox;
            top += cRowHeight;
            break;
        }
        case eQuorvane2014CommunicationCSDParamPresentationTypeListbox:
        case eQuorvane2014CommunicationCSDParamPresentationTypeListboxFixed: {
            MakeParameterLabel(panel, definition.Identifier, top);
            auto* comboBox = new QComboBox(panel);
            comboBox->setGeometry(cValueLeft, top - 3, cValueWidth, 21);
            comboBox->addItems(definition.Options);
            if (definition.PresentationType == eQuorvane2014CommunicationCSDParamPresentationTypeListbox) {
                comboBox->setEditable(true);
                // With a default of another kind the box keeps the first option, which Qt selects
                // when items are added to an empty box.
                if (defaultKind == TVariantKind::Whole || defaultKind == TVariantKind::Text)
                    comboBox->setEditText(text);
            } else {
                // The match is exact and respects case. A value that is not among the options
                // gives -1, which leaves nothing selected, and ParameterValue then reads it as
                // empty.
                comboBox->setCurrentIndex(static_cast<int>(definition.Options.indexOf(text)));
            }
            control = comboBox;
            top += cRowHeight;
            break;
        }
        case eQuorvane2014CommunicationCSDParamPresentationTypeHidden: {
            // A hidden parameter still gets an edit, so that ScriptRecord finds its value like the
            // others. It takes no row: top stays as it is.
            control = new QLineEdit(text, panel);
            control->hide();
            break;
        }
        case eQuorvane2014CommunicationCSDParamPresentationTypeEdit:
        case eQuorvane2014CommunicationCSDParamPresentationTypeEditPassword: {
            MakeParameterLabel(panel, definition.Identifier, top);
            auto* edit = new QLineEdit(text, panel);
            edit->setGeometry(cValueLeft, top - 3, cValueWidth, 21);
            if (definition.PresentationType == eQuorvane2014CommunicationCSDParamPresentationTypeEditPassword)
                edit->setEchoMode(QLineEdit::Password);
            // A setting's marker typed into the edit is filled in at once.
            connect(edit, &QLineEdit::textChanged, this, [this, edit] {
                const QString replaced = ReplaceSettingPlaceholders(edit->text());
                if (replaced == edit->text())
                    return;
                // Without the blocker setText would raise textChanged again and re-enter this
                // handler. Other listeners of the edit do not hear of the replacement either.
                const QSignalBlocker changing(edit);
                edit->setText(replaced);
            });
            control = edit;
            top += cRowHeight;
            break;
        }
        }
        if (definition.PresentationType != eQuorvane2014CommunicationCSDParamPresentationTypeHidden)
            control->show();
        mParameterControls.push_back({control, index});
    }
    // The scroll area does not resize its widget by itself, so the height must follow the rows for
    // scrolling to work. Two visible rows give 3 + 2 * 26 + 3 = 58.
    panel->resize(cValueLeft + cValueWidth, top + 3);
}
