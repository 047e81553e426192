/*
 * Lets the user pick a local file or folder and lays out the button and label that go with the
 * choice. Both choosers set up a dialog on the stack and leave showing it and reading its answer
 * to RunChooser. The layout starts from fixed places, and SetChooseCaption ends with
 * PlacePathLabel because the label's left edge depends on the button's width.
 */
#include "Unit_LocalPathChooser.h"

#include "Unit_DialogService.h"
#include "Unit_FormSupport.h"

#include <QFileDialog>
#include <QPushButton>

namespace {

// The button ends at 12 + 128 = 140, which leaves 6 before the label at 146, the same gap
// PlacePathLabel keeps for a wider button.
constexpr int cButtonLeft = 12;
constexpr int cButtonTop = 46;
constexpr int cButtonWidth = 128;
constexpr int cLabelLeft = 146;
constexpr int cLabelTop = 51;
// The label's distance to the page's right edge.
constexpr int cRightMargin = 21;

// "Text|*.a;*.b|All|*.*" as Qt's "Text (*.a *.b);;All (*)".
QString QtFilter(const QString& aFilter) {
    const QStringList parts = aFilter.split(u'|');
    QStringList filters;
    // Takes the parts in pairs; a last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // Matched literally, "*.*" would leave out file names without a dot.
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> RunChooser(QFileDialog& aDialog) {
    if (TDialogService::ShowModal(aDialog) != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = aDialog.selectedFiles();
    // An accepted dialog without a usable path counts as cancelled, so callers never get an empty
    // path.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace

std::optional<QString> ChooseLocalFile(QWidget* aParent, const QString& aFilter) {
    QFileDialog dialog(aParent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFilter(aFilter));
    return RunChooser(dialog);
}

std::optional<QString> ChooseLocalFolder(QWidget* aParent) {
    QFileDialog dialog(aParent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return RunChooser(dialog);
}

QPushButton* MakeChooseButton(QWidget* aPage, const QString& aName, const QString& aCaption) {
    auto* button = new QPushButton(aCaption, aPage);
    button->setObjectName(aName);
    button->setGeometry(cButtonLeft, cButtonTop, cButtonWidth, 25);
    return button;
}

QLabel* MakePathLabel(QWidget* aPage, const QString& aName, const QString& aCaption) {
    auto* label = new QLabel(aCaption, aPage);
    label->setObjectName(aName);
    // A path is shown as it is, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setEnabled(false);
    label->setGeometry(cLabelLeft, cLabelTop, std::max(aPage->width() - cLabelLeft - cRightMargin, 100), 17);
    return label;
}

void SetChooseCaption(QPushButton* aButton, QLabel* aLabel, const QString& aCaption) {
    aButton->setGeometry(cButtonLeft, cButtonTop, cButtonWidth, aButton->height());
    SetButtonText(aButton, aCaption, cButtonWidth);
    // Puts the button back at its fixed place, whatever SetButtonText did to it, before the label
    // is placed by it.
    aButton->move(cButtonLeft, cButtonTop);
    PlacePathLabel(aButton, aLabel);
}

void PlacePathLabel(const QPushButton* aButton, QLabel* aLabel) {
    // A button of width 160 ends at 172, so the label starts at 178 instead of 146. On a narrow
    // page the label still keeps a width of 100.
    const int left = std::max(cLabelLeft, aButton->x() + aButton->width() + 6);
    const QWidget* page = aLabel->parentWidget();
    aLabel->setGeometry(left, cLabelTop, std::max(page->width() - left - cRightMargin, 100), aLabel->height());
}
