#pragma once

#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <functional>
#include <thread>

class QPushButton;
class QWidget;

// A plain notification from a form to its owner.
using TNotifyEvent = std::function<void(QObject* aSender)>;

// Windows colour values ($00BBGGRR) as the forms are given them; clWhite is the one the controller names.
inline constexpr quint32 clWhite = 0x00FFFFFF;

// aColor as a Qt colour; a system colour (top byte $FF) is taken from the application's palette.
QColor WindowsColorToQColor(quint32 aColor);

// Milliseconds since the system started, as 32 bits that wrap after 49.7 days.
quint32 SystemTickCount();

// aText through a form's OnTranslate, unchanged when the event is not assigned.
QString TranslateText(const TStringToStringEvent& aEvent, QObject* aSender, const QString& aText);

// The error box over aOwner that says aFile could not be opened: aFailure, then aFile when there is one.
void ShowOpenFailure(QWidget* aOwner, const QString& aFile, const QString& aFailure);

// Opens aFile (a document, address or program) with the shell without waiting for it; when it cannot be opened (the
// opener or program is missing, or it ends with an error soon after), or aFile is empty, an error box over aOwner
// shows aFailure and aFile, unless aOwner is gone by then.
void OpenOrShowFailure(QWidget* aOwner, const QString& aFile, const QString& aFailure);

// aFamily at aPixelSize pixels, as the forms are designed.
QFont PixelFont(const QString& aFamily, int aPixelSize, bool aBold = false);

// Reads the machine's font list on a thread of its own, to be started once the application object exists: the
// first window needs the list for its first text, and reading it takes longer than the rest of building the window.
// The thread ends by itself; the returned object waits for it when destroyed.
std::jthread ReadFontListInBackground();

// Places the top-level aWidget in the middle of its screen.
void CenterOnScreen(QWidget& aWidget);

// Sets aText on aButton and widens the button, keeping its right edge, when the text needs more room than
// aMinWidth gives it with the style's margins. A form keeps its own size for a button whose text fits.
void SetButtonText(QPushButton* aButton, const QString& aText, int aMinWidth);

// Text of aWidget in aColor while it is enabled; disabled it keeps the style's grey. Nothing changes when it has
// that colour already, so a refresh that repeats itself costs no style work.
void SetTextColor(QWidget* aWidget, const QColor& aColor);

// The label takes the size of its text on one line, or wraps it at aMaxWidth when that line would be longer.
void FitTextWidth(QLabel* aLabel, int aMaxWidth);

// An image control named aName at aBounds.
QLabel* MakeImage(QWidget* aParent, const QString& aName, const QPixmap& aImage, const QRect& aBounds);

// The status line of the sign-in forms: a text too wide for the line is shortened with "..." and then offers
// the full text as hint and, on a click, in a message box.
class TStatusLine : public QLabel {
public:
    explicit TStatusLine(QWidget* aParent);

    void ShowState(const QString& aText, quint32 aColor);

protected:
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    QString mFullText;
    bool mShortened = false;
};

// The header ("Label_Header", white, 32 px bold) and the status line below it ("Panel_SubHeader", 13 px) of a sign-in
// form, in their places at its top left.
QLabel* MakeSignInHeader(QWidget* aForm);
TStatusLine* MakeSignInStatusLine(QWidget* aForm);
