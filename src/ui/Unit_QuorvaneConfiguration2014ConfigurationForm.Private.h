#pragma once

// What the configuration window's concern files share: its layout, asking and telling the owner, and the small
// builders and pictures of its controls.

#include "Unit_FormSupport.h"
#include "Unit_ResourceImages.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <utility>

class QLabel;
class QPushButton;

namespace ConfigurationFormPrivate {

inline constexpr int cClientWidth = 894;
inline constexpr int cClientHeight = 600;
inline constexpr int cMenuWidth = 235;
inline constexpr int cStateBarHeight = 27;
inline constexpr int cPanelTop = 70;
inline constexpr int cPanelWidth = 660;
inline constexpr int cPanelHeight = 504;
inline constexpr int cUserRight = 829;
// The user's name and address are cut beyond this width.
inline constexpr int cUserTextWidth = 400;
inline constexpr int cConfigureLeft = 600;
inline constexpr int cConfigureRight = 653;
inline constexpr int cLocationValueLeft = 200;
// The left edge of the general information's texts.
inline constexpr int cInfoLeft = 62;
inline constexpr int cSectionLeft = 20;
inline constexpr int cSectionWidth = 633;
inline constexpr int cBottomRowTop = 469;
// The designed widths of buttons; a longer text widens them.
inline constexpr int cSynchronizeWidth = 120;
inline constexpr int cDeleteWidth = 90;
inline constexpr int cStateButtonWidth = 70;
inline constexpr int cStateLabelMargin = 10;

inline const QString cDefaultScripts = QStringLiteral("DefaultScripts");

template <class TEvent, class TResult, class... TArguments>
TResult Ask(QObject* aSender, const TEvent& aEvent, TResult aDefault, const TArguments&... aArguments) {
    return aEvent ? aEvent(aSender, aArguments...) : aDefault;
}

template <class TEvent, class... TArguments>
void Fire(QObject* aSender, const TEvent& aEvent, const TArguments&... aArguments) {
    if (aEvent)
        aEvent(aSender, aArguments...);
}

// The look a control keeps in its tag.
int TagOf(const QObject* aControl);
void SetTagOf(QObject* aControl, int aTag);

void SetBackgroundColor(QWidget* aWidget, const QColor& aColor);
QColor Red();
QColor Grey();

QLabel* MakeLabel(QWidget* aParent, const QString& aName, const QPoint& aPosition, int aPixelSize, bool aBold = false);
// The label shows aText and takes its size; a text wider than aMaxWidth is cut with an ellipsis and offered whole
// as hint.
void SetTextAutoSize(QLabel* aLabel, const QString& aText, int aMaxWidth = QWIDGETSIZE_MAX);
// The same, keeping the label's right edge at aRight.
void SetTextRightAligned(QLabel* aLabel, const QString& aText, int aRight, int aMaxWidth = QWIDGETSIZE_MAX);
// The first line below aWidget.
inline int Bottom(const QWidget* aWidget) {
    return aWidget->y() + aWidget->height();
}
QPushButton* MakeButton(QWidget* aParent, const QString& aName, const QRect& aBounds);

// Indexes of the brand's user image and application image.
std::pair<std::size_t, std::size_t> BrandMarkIndexes(const QString& aBrandProduct);
// One image per brand named aPrefix and the brand; only the chosen one is drawn and shown.
void MakeBrandImages(QWidget* aParent, const QString& aPrefix, std::size_t aChosen, const QRect& aBounds);

} // namespace ConfigurationFormPrivate
