#pragma once

#include <QFrame>
#include <QString>

#include <functional>

// A borderless panel of large command-link buttons, 58 pixels high each, one below the other and as wide as the
// panel, which grows by 58 pixels with every button. A click on a button tells the owner the button's tag.
class TCommandLinkPanel : public QFrame {
public:
    static constexpr int cButtonHeight = 58;

    // An empty panel named aName at aLeft, aTop, aWidth pixels wide.
    TCommandLinkPanel(QWidget* aParent, const QString& aName, int aLeft, int aTop, int aWidth);

    // Removes every button; the panel's height becomes 0.
    void Clear();
    // A button below the others with aCaption (shown as written) and aHint as its second line.
    void AddButton(int aTag, const QString& aCaption, const QString& aHint);
    void SetOnChoice(std::function<void(int aTag)> aEvent) { mChoiceEvent = std::move(aEvent); }

private:
    std::function<void(int aTag)> mChoiceEvent;
};
