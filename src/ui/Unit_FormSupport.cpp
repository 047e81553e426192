/*
 * Shared helpers of the forms: they convert colours and fonts, size and place widgets to suit
 * their text or screen, and build the common sign-in controls. Failures to open a file and clicks
 * on a shortened status text both end in TDialogService, so a preset answer reaches them too. The
 * widget helpers keep no state of their own; only TStatusLine remembers something between calls,
 * namely its full text and whether it was shortened.
 */
#include "Unit_FormSupport.h"

#include "Unit_BrandingConfig.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_DialogService.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <chrono>

QColor WindowsColorToQColor(quint32 aColor) {
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. A top byte other
    // than 0xFF is ignored.
    if ((aColor >> 24) != 0xFF)
        return QColor(aColor & 0xFF, (aColor >> 8) & 0xFF, (aColor >> 16) & 0xFF);
    // The Windows system colour indexes the brand and the forms use; the rest read as window text.
    static const QHash<quint32, QPalette::ColorRole> systemColours = {
        {5, QPalette::Base},             // COLOR_WINDOW
        {13, QPalette::Highlight},       // COLOR_HIGHLIGHT
        {14, QPalette::HighlightedText}, // COLOR_HIGHLIGHTTEXT
        {15, QPalette::Button},          // COLOR_BTNFACE
        {17, QPalette::PlaceholderText}, // COLOR_GRAYTEXT
        {18, QPalette::ButtonText},      // COLOR_BTNTEXT
        {26, QPalette::Link},            // COLOR_HOTLIGHT
    };
    // Only the low byte selects the entry: 0xFF00000F looks up 15 and gives Button, while
    // 0xFF000008 is not listed and gives WindowText. The palette is read on each call, so a colour
    // fetched earlier does not follow a later palette change.
    return QApplication::palette().color(systemColours.value(aColor & 0xFF, QPalette::WindowText));
}

quint32 SystemTickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits. An unsigned difference of two readings stays right across
    // the wrap: 5 - 0xFFFFFFFB is 10.
    return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString TranslateText(const TStringToStringEvent& aEvent, QObject* aSender, const QString& aText) {
    return aEvent ? aEvent(aSender, aText) : aText;
}

void ShowOpenFailure(QWidget* aOwner, const QString& aFile, const QString& aFailure) {
    const QString text = aFile.isEmpty() ? aFailure : aFailure + u'\n' + aFile;
    TDialogService::ShowMessage(aOwner, {eDialogError, QString(), text, QMessageBox::Ok});
}

void OpenOrShowFailure(QWidget* aOwner, const QString& aFile, const QString& aFailure) {
    // The callback holds its own copies of both texts, because it can run after this function has
    // returned.
    OpenReportingFailure(aFile, aOwner, [aOwner, aFile, aFailure] { ShowOpenFailure(aOwner, aFile, aFailure); });
}

QFont PixelFont(const QString& aFamily, int aPixelSize, bool aBold) {
    QFont font(aFamily);
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    return font;
}

std::jthread ReadFontListInBackground() {
    // The returned list is dropped; the call matters for making Qt fill its font database.
    return std::jthread([] { QFontDatabase::families(); });
}

void FitTextWidth(QLabel* aLabel, int aMaxWidth) {
    // Wrapping goes off first so that adjustSize measures one line, even when an earlier call left
    // the label wrapped.
    aLabel->setWordWrap(false);
    aLabel->adjustSize();
    if (aLabel->width() <= aMaxWidth)
        return;
    aLabel->setWordWrap(true);
    aLabel->resize(aMaxWidth, aLabel->heightForWidth(aMaxWidth));
}

void CenterOnScreen(QWidget& aWidget) {
    const QScreen* screen = aWidget.screen() ? aWidget.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame rectangle is centred, not the client area, because move() also places a top-level
    // widget by its frame.
    QRect frame = aWidget.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    aWidget.move(frame.topLeft());
}

TStatusLine::TStatusLine(QWidget* aParent) : QLabel(aParent) {
    // Cloud texts arrive here; they are never read as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TStatusLine::ShowState(const QString& aText, quint32 aColor) {
    const QFontMetrics metrics(font());
    QString shown = aText;
    // Measured against the current width and font, so both must be set before the first call; a
    // later resize does not shorten the text anew.
    mShortened = metrics.horizontalAdvance(aText) > width();
    if (mShortened) {
        const QString ellipsis = QStringLiteral("...");
        // Drops one character at a time until the rest fits together with the dots. In a line too
        // narrow even for those, the dots stand alone.
        while (!shown.isEmpty() && metrics.horizontalAdvance(shown + ellipsis) > width())
            shown.chop(1);
        shown += ellipsis;
    }
    mFullText = aText;
    setText(shown);
    // A tool tip reads markup, so the full text goes in escaped.
    setToolTip(mShortened ? QStringLiteral("<p>%1</p>").arg(aText.toHtmlEscaped()) : QString());
    // Underline, tool tip and cursor are set or cleared on each call, so a short text after a long
    // one leaves no trace of the click offer.
    QFont underlined = font();
    underlined.setUnderline(mShortened);
    setFont(underlined);
    if (mShortened)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, WindowsColorToQColor(aColor));
    setPalette(colours);
    // Paints at once instead of waiting for the event loop, so the state shows even when the
    // caller goes on to keep this thread busy.
    repaint();
}

void TStatusLine::mousePressEvent(QMouseEvent* aEvent) {
    // The line is a panel of its own: a press on it does not drag the window.
    aEvent->accept();
}

void TStatusLine::mouseReleaseEvent(QMouseEvent* aEvent) {
    // Letting go outside the line cancels the click, as with a button.
    if (!mShortened || aEvent->button() != Qt::LeftButton || !rect().contains(aEvent->position().toPoint()))
        return;
    TDialogService::ShowMessage(window(), {eDialogInformation, window()->windowTitle(), mFullText});
}

void SetButtonText(QPushButton* aButton, const QString& aText, int aMinWidth) {
    aButton->setText(aText);
    QStyleOptionButton option;
    option.initFrom(aButton);
    // The margins are measured at aMinWidth, not at the present width. With aMinWidth 75 and a
    // contents width of 67 they are 8; a text of 80 without icon then needs 80 + 0 + 8 + 8 = 96,
    // and a button whose right edge is at 200 moves to x 104.
    option.rect.setWidth(aMinWidth);
    if (aButton->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // The style's frame and margins, and a little air so that the text does not touch them.
    const int margins =
        aMinWidth - aButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, aButton).width();
    const int icon = aButton->icon().isNull() ? 0 : aButton->iconSize().width() + 4;
    const int needed = aButton->fontMetrics().horizontalAdvance(aText) + icon + margins + 8;
    // Taken before the geometry changes. The new width never depends on the old one, so a shorter
    // text brings a widened button back to aMinWidth.
    const int right = aButton->x() + aButton->width();
    aButton->setGeometry(right - std::max(aMinWidth, needed), aButton->y(), std::max(aMinWidth, needed),
                         aButton->height());
}

void SetTextColor(QWidget* aWidget, const QColor& aColor) {
    QPalette colours = aWidget->palette();
    const auto set = [&colours, &aColor](QPalette::ColorGroup aGroup, QPalette::ColorRole aRole) {
        if (colours.color(aGroup, aRole) == aColor)
            return false;
        colours.setColor(aGroup, aRole, aColor);
        return true;
    };
    bool changed = false;
    // The disabled group is left alone. set() stands before the || because the other order would
    // skip the remaining roles after the first change.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
            changed = set(group, role) || changed;
    if (changed)
        aWidget->setPalette(colours);
}

QLabel* MakeImage(QWidget* aParent, const QString& aName, const QPixmap& aImage, const QRect& aBounds) {
    // The parent owns the label and deletes it; the caller gets a pointer only for further use.
    auto* image = new QLabel(aParent);
    image->setObjectName(aName);
    image->setPixmap(aImage);
    image->setGeometry(aBounds);
    return image;
}

QLabel* MakeSignInHeader(QWidget* aForm) {
    auto* header = new QLabel(aForm);
    header->setObjectName(QStringLiteral("Label_Header"));
    header->setTextFormat(Qt::PlainText);
    header->setGeometry(18, 8, 296, 46);
    header->setFont(PixelFont(BrandFontBold, 32, true));
    QPalette colours = header->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(colours);
    return header;
}

// Geometry and font are fixed here, before any text arrives, because ShowState shortens against
// them.
TStatusLine* MakeSignInStatusLine(QWidget* aForm) {
    auto* status = new TStatusLine(aForm);
    status->setObjectName(QStringLiteral("Panel_SubHeader"));
    status->setGeometry(18, 58, 296, 20);
    status->setFont(PixelFont(BrandFontRegular, 13));
    return status;
}
