/*
 * Stacks command-link buttons in a panel whose own height serves as the insertion point: AddButton
 * places the next button at the bottom edge, and Clear resets the height so that stacking starts
 * again at the top.
 */
#include "Unit_CommandLinkPanel.h"

#include <QCommandLinkButton>

TCommandLinkPanel::TCommandLinkPanel(QWidget* aParent, const QString& aName, int aLeft, int aTop, int aWidth)
    : QFrame(aParent) {
    setObjectName(aName);
    setFrameShape(QFrame::NoFrame);
    setGeometry(aLeft, aTop, aWidth, 0);
}

void TCommandLinkPanel::Clear() {
    qDeleteAll(findChildren<QCommandLinkButton*>(Qt::FindDirectChildrenOnly));
    resize(width(), 0);
}

void TCommandLinkPanel::AddButton(int aTag, const QString& aCaption, const QString& aHint) {
    const int top = height();
    // The old height is the new button's top: the second button sits at 58 and the panel becomes
    // 116 high.
    resize(width(), top + cButtonHeight);
    // Captions come from presets and the kind table: an "&" is shown, never taken for a mnemonic.
    auto* button = new QCommandLinkButton(QString(aCaption).replace(u'&', QStringLiteral("&&")), aHint, this);
    button->setGeometry(0, top, width(), cButtonHeight);
    connect(button, &QCommandLinkButton::clicked, this, [this, aTag] {
        if (mChoiceEvent)
            mChoiceEvent(aTag);
    });
    // Qt leaves a child hidden when it is added to a parent that is already visible, so it is
    // shown explicitly.
    button->show();
}
