/*
 * Builds and runs a frameless sign-in window whose pictures are painted in code. Each edit lies on
 * a frame image and under an opaque placeholder label, and a text change in either edit goes
 * through FilterEdit, which strips characters and shows or hides that label. The event filter
 * handles Enter, clicks on the placeholders and the held eye button, while sign-in and the menu
 * items only fire the owner's callbacks. The constructor fills in the texts before a translate
 * callback can be set, so translated texts need another LanguageChanged after SetOnTranslate.
 */
#include "Unit_QuorvaneConfiguration2014LoginForm.h"

#include "Unit_BorderlessFormMover.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DialogService.h"
#include "Unit_PanelEx.h"
#include "Unit_ResourceImages.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtMath>

#include <array>

namespace {

constexpr int cClientWidth = 372;
constexpr int cClientHeight = 313;

// Name is only a view, so the text behind it has to live as long as the entry; the table below
// uses literals, which last for the whole run.
struct TBrandBackground {
    QStringView Name; // the image's control name follows "Image_Background"
    QColor Top;
    QColor Bottom;
    QColor Accent;
};

// The default first, then one per brand.
const std::array<TBrandBackground, 7> cBrandBackgrounds = {{
    {u"Default", QColor(0x1F, 0x2A, 0x44), QColor(0x0B, 0x10, 0x1E), QColor(0x4F, 0x7C, 0xC9)},
    {u"PalvoroTallyfern", QColor(0x1E, 0x5E, 0x3B), QColor(0x0B, 0x2A, 0x1A), QColor(0x8B, 0xC3, 0x4A)},
    {u"PalvoroTallyline", QColor(0x4A, 0x10, 0x7E), QColor(0x20, 0x05, 0x3A), QColor(0xC0, 0x7C, 0xF0)},
    {u"Zintro", QColor(0x00, 0x6D, 0x77), QColor(0x00, 0x2F, 0x35), QColor(0x83, 0xD6, 0xDE)},
    {u"OllixCti", QColor(0xC4, 0x4D, 0x1C), QColor(0x5A, 0x1E, 0x08), QColor(0xFF, 0xB3, 0x47)},
    {u"Marcavel", QColor(0x12, 0x2B, 0x6B), QColor(0x06, 0x10, 0x2E), QColor(0xE0, 0xB0, 0x40)},
    {u"Tevrin", QColor(0x7A, 0x12, 0x1E), QColor(0x33, 0x06, 0x0B), QColor(0xF2, 0x6D, 0x7D)},
}};

// Index into cBrandBackgrounds of the brand's own background.
size_t BrandBackgroundIndex(const QString& aBrandProduct) {
    // The results are positions in cBrandBackgrounds, so a reordered table needs new numbers here.
    // The comparison is exact, including case, and a product without a match gets 0, the default
    // entry.
    if (aBrandProduct == u"Palvoro Tallyfern")
        return 1;
    if (aBrandProduct == u"Palvoro Tallyline")
        return 2;
    if (aBrandProduct == u"Zintro")
        return 3;
    if (aBrandProduct == u"Ollix CTI")
        return 4;
    if (aBrandProduct == u"Marcavel")
        return 5;
    // Two product names share one background: both give 6, the last entry of the table.
    if (aBrandProduct == u"Tallyline" || aBrandProduct == u"Tallyline Connector")
        return 6;
    return 0;
}

QPixmap DrawBackground(const TBrandBackground& aBrand) {
    return DrawnImage(cClientWidth, cClientHeight, [&aBrand](QPainter& aPainter) {
        // The gradient runs from the top left corner to (111.6, 313), so the colours change at a
        // slight slant instead of straight down.
        QLinearGradient gradient(0, 0, cClientWidth * 0.3, cClientHeight);
        gradient.setColorAt(0, aBrand.Top);
        gradient.setColorAt(1, aBrand.Bottom);
        aPainter.fillRect(0, 0, cClientWidth, cClientHeight, gradient);
        // Two soft rings behind the header give each brand its mark without competing with the fields.
        QColor ring = aBrand.Accent;
        ring.setAlpha(60);
        aPainter.setPen(QPen(ring, 18));
        // The centre is (342, 40), near the top right corner. With radii of 110 and 150 both rings
        // run past the top and right edges, so only arcs of them show.
        aPainter.drawEllipse(QPointF(cClientWidth - 30, 40), 110, 110);
        ring.setAlpha(30);
        aPainter.setPen(QPen(ring, 10));
        aPainter.drawEllipse(QPointF(cClientWidth - 30, 40), 150, 150);
        aPainter.fillRect(QRect(0, cClientHeight - 4, cClientWidth, 4), aBrand.Accent);
    });
}

// A brand's background image, drawn when first painted rather than when made: the window appears without waiting
// for it, as drawing the first large picture of a run also starts the painter's worker threads.
class TBrandBackgroundImage final : public QLabel {
public:
    // The entry is kept by reference and not copied, so it must outlive the widget. Entries of
    // cBrandBackgrounds do; a temporary would leave a dangling reference.
    TBrandBackgroundImage(QWidget* aParent, const TBrandBackground& aBrand) : QLabel(aParent), mBrand(aBrand) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // A null image means not drawn yet; later paints reuse the stored one. QLabel's own
        // painting is not called, so a text or pixmap set on this label would not appear.
        if (mImage.isNull())
            mImage = DrawBackground(mBrand);
        QPainter(this).drawPixmap(0, 0, mImage);
    }

private:
    const TBrandBackground& mBrand;
    QPixmap mImage;
};

QPixmap DrawEditFrame() {
    return DrawnImage(338, 44, [](QPainter& aPainter) {
        aPainter.setPen(QPen(QColor(0xB8, 0xB8, 0xB8), 1));
        aPainter.setBrush(Qt::white);
        // The half-pixel offset puts the one-pixel pen on pixel centres: the outline runs from 0.5
        // to 337.5 and so covers columns 0 to 337 of the 338 without blurring.
        aPainter.drawRoundedRect(QRectF(0.5, 0.5, 337, 43), 4, 4);
    });
}

QPixmap DrawGear() {
    return DrawnImage(16, 16, [](QPainter& aPainter) {
        aPainter.translate(8, 8);
        aPainter.setPen(Qt::NoPen);
        aPainter.setBrush(QColor(0x40, 0x40, 0x40));
        // Eight turns of 45 degrees add up to 360, so the painter is back at its first angle
        // afterwards. Each tooth reaches from radius 8 in to 4, under the wheel's edge at 5.5, so
        // no gap shows between them.
        for (int tooth = 0; tooth < 8; ++tooth) {
            aPainter.drawRect(QRectF(-1.5, -8, 3, 4));
            aPainter.rotate(45);
        }
        // A painter path fills by the odd-even rule unless told otherwise, so the inner circle
        // becomes a hole in the wheel.
        QPainterPath wheel;
        wheel.addEllipse(QPointF(0, 0), 5.5, 5.5);
        wheel.addEllipse(QPointF(0, 0), 2.2, 2.2);
        aPainter.drawPath(wheel);
    });
}

// The eye beside the password, 18 x 11.
QPixmap DrawPasswordEye() {
    return DrawnImage(18, 11, [](QPainter& aPainter) {
        aPainter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.4));
        QPainterPath lids;
        lids.moveTo(1, 5.5);
        // A quadratic curve reaches only halfway to its control point. The upper lid peaks at (5.5
        // - 3.5) / 2 = 1 and the lower one at (5.5 + 14.5) / 2 = 10, so both stay inside the 11
        // rows although the control points do not.
        lids.quadTo(9, -3.5, 17, 5.5);
        lids.quadTo(9, 14.5, 1, 5.5);
        aPainter.drawPath(lids);
        aPainter.setBrush(QColor(0x60, 0x60, 0x60));
        aPainter.drawEllipse(QPointF(9, 5.5), 2.4, 2.4);
    });
}

// A borderless edit on its frame image, with the white placeholder panel over it.
QLineEdit* MakeEdit(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(QStringLiteral("Edit_") + aName);
    edit->setGeometry(aBounds);
    edit->setFrame(false);
    edit->setFont(PixelFont(BrandFontRegular, 16));
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    edit->setPalette(colours);
    return edit;
}

QLabel* MakePlaceholder(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* panel = new QLabel(aParent);
    panel->setObjectName(QStringLiteral("Panel_") + aName);
    panel->setGeometry(aBounds);
    panel->setTextFormat(Qt::PlainText);
    panel->setFont(PixelFont(BrandFontRegular, 16));
    // The opaque white fill hides the edit below, including its caret, until the panel is hidden.
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    panel->setPalette(colours);
    panel->setCursor(Qt::IBeamCursor);
    return panel;
}

// Works on UTF-16 units, so a character stored as a surrogate pair loses both halves: "a" followed
// by an emoji is three units and comes back as "a". The result is never longer than the input, and
// the kept units stay in order.
QString PrintableAsciiOnly(const QString& aText) {
    QString result;
    result.reserve(aText.size());
    for (const QChar unit : aText)
        if (unit.unicode() >= 32 && unit.unicode() < 128)
            result += unit;
    return result;
}

bool IsEnterKey(const QEvent* aEvent) {
    if (aEvent->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the type was checked first. Key_Return is the main key,
    // Key_Enter the one on the numeric keypad.
    const int key = static_cast<const QKeyEvent*>(aEvent)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TQuorvaneConfiguration2014LoginForm::TQuorvaneConfiguration2014LoginForm(QWidget* aOwner)
    : QWidget(aOwner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("QuorvaneConfiguration2014LoginForm"));
    setFixedSize(cClientWidth, cClientHeight);
    setFont(PixelFont(BrandFontRegular, 13));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, WindowsColorToQColor(BrandColorSignInBackground));
    setPalette(colours);

    const size_t brand = BrandBackgroundIndex(BrandProduct);
    // The backgrounds are made before the other controls because Qt stacks later siblings on top;
    // made last, the visible one would cover the fields.
    for (size_t i = 0; i < cBrandBackgrounds.size(); ++i) {
        // Only the chosen brand's image is ever painted, so drawn; the others stay empty and hidden.
        auto* background = new TBrandBackgroundImage(this, cBrandBackgrounds[i]);
        background->setObjectName(QStringLiteral("Image_Background") + cBrandBackgrounds[i].Name.toString());
        background->setGeometry(0, 0, cClientWidth, cClientHeight);
        background->setVisible(i == brand);
    }

    new TBorderlessFormMover(this);

    mLabelHeader = MakeSignInHeader(this);
    mPanelSubHeader = MakeSignInStatusLine(this);

    mButtonSettings = new QPushButton(this);
    mButtonSettings->setObjectName(QStringLiteral("Button_Settings"));
    mButtonSettings->setGeometry(323, 56, 32, 25);
    mButtonSettings->setIcon(QIcon(DrawGear()));
    // Without focus on click, the caret stays in the edit the user was filling in.
    mButtonSettings->setFocusPolicy(Qt::NoFocus);
    // The menu is created further down. The lambda reads the member when the button is clicked, so
    // it finds the finished menu and opens it at the button's lower left corner.
    connect(mButtonSettings, &QPushButton::clicked, this,
            [this] { mPopupMenuSettings->popup(mButtonSettings->mapToGlobal(QPoint(0, mButtonSettings->height()))); });

    mPopupMenuSettings = new QMenu(this);
    mPopupMenuSettings->setObjectName(QStringLiteral("PopupMenu_Settings"));
    mMenuItemClearSignInData = mPopupMenuSettings->addAction(QString());
    mMenuItemClearSignInData->setObjectName(QStringLiteral("MenuItem_ClearSignInData"));
    mPopupMenuSettings->addSeparator();
    mMenuItemCheckForUpdates = mPopupMenuSettings->addAction(QString());
    mMenuItemCheckForUpdates->setObjectName(QStringLiteral("MenuItem_CheckForUpdates"));
    connect(mMenuItemClearSignInData, &QAction::triggered, this, [this] { Fire(mClearSignInDataEvent); });
    connect(mMenuItemCheckForUpdates, &QAction::triggered, this, [this] { Fire(mCheckForUpdatesEvent); });

    const QPixmap frame = DrawEditFrame();
    MakeImage(this, QStringLiteral("Image_Email"), frame, QRect(17, 94, 338, 44));
    mEditEmail = MakeEdit(this, QStringLiteral("Email"), QRect(29, 104, 314, 24));
    mPanelEmail = MakePlaceholder(this, QStringLiteral("Email"), mEditEmail->geometry());
    MakeImage(this, QStringLiteral("Image_Password"), frame, QRect(17, 152, 338, 44));
    // This edit is 28 narrower than the one for the user name. It ends at 29 + 286 = 315, which
    // leaves room for the eye from 320 to 338 inside the same frame.
    mEditPassword = MakeEdit(this, QStringLiteral("Password"), QRect(29, 162, 286, 24));
    mEditPassword->setEchoMode(QLineEdit::Password);
    mPanelPassword = MakePlaceholder(this, QStringLiteral("Password"), mEditPassword->geometry());
    // Key presses arrive at the edits and mouse presses at the panels above them, so all four are
    // watched by eventFilter.
    for (QObject* control : {static_cast<QObject*>(mEditEmail), static_cast<QObject*>(mPanelEmail),
                             static_cast<QObject*>(mEditPassword), static_cast<QObject*>(mPanelPassword)})
        control->installEventFilter(this);
    connect(mEditEmail, &QLineEdit::textChanged, this, [this] { EditEmailChange(); });
    connect(mEditPassword, &QLineEdit::textChanged, this, [this] { EditPasswordChange(); });

    mPasswordEyePanel = new TPanelEx(this);
    mPasswordEyePanel->setObjectName(QStringLiteral("PasswordEyePanel"));
    mPasswordEyePanel->setGeometry(320, 168, 18, 11);
    mPasswordEyePanel->setCursor(Qt::PointingHandCursor);
    mPasswordEyePanel->SetOnPaint([this](QObject* aSender, QPixmap& aBitmap, bool aSelected, bool aMouseOver) {
        PasswordEyePanelPaint(aSender, aBitmap, aSelected, aMouseOver);
    });
    mPasswordEyePanel->installEventFilter(this);
    mPasswordEyePanel->hide();

    mCheckBoxRememberMe = new QCheckBox(this);
    mCheckBoxRememberMe->setObjectName(QStringLiteral("CheckBox_RememberMe"));
    mCheckBoxRememberMe->setGeometry(18, 208, 300, 22);
    mCheckBoxRememberMe->setFont(PixelFont(BrandFontRegular, 13));
    mCheckBoxRememberMe->setChecked(true);
    SetTextColor(mCheckBoxRememberMe, Qt::white);

    mButtonSignIn = new QPushButton(this);
    mButtonSignIn->setObjectName(QStringLiteral("Button_SignIn"));
    mButtonSignIn->setGeometry(18, 242, 337, 55);
    mButtonSignIn->setFont(PixelFont(BrandFontRegular, 19));
    connect(mButtonSignIn, &QPushButton::clicked, this, [this] { Fire(mSignInEvent); });

    setTabOrder(mEditEmail, mEditPassword);
    setTabOrder(mEditPassword, mCheckBoxRememberMe);
    setTabOrder(mCheckBoxRememberMe, mButtonSignIn);
    // Has to come after the controls are made, as it writes to the header, status line,
    // placeholders, menu items, check box and button through their pointers.
    LanguageChanged();
    CenterOnScreen(*this);
}

void TQuorvaneConfiguration2014LoginForm::LanguageChanged() {
    setWindowTitle(Translate(QStringLiteral("$BrandApplication")));
    mLabelHeader->setText(Translate(QStringLiteral("Sign in")));
    // This puts the standard prompt back, so a status the owner showed earlier is lost and has to
    // be shown again after a language change.
    ShowState(Translate(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);
    mPanelEmail->setText(Translate(BrandUsernameIdentifier));
    mPanelPassword->setText(Translate(QStringLiteral("Password")));
    mCheckBoxRememberMe->setText(Translate(QStringLiteral("Remember my credentials")));
    mMenuItemClearSignInData->setText(Translate(QStringLiteral("Clear stored credentials")));
    mMenuItemCheckForUpdates->setText(Translate(QStringLiteral("Check for updates")));
    mButtonSignIn->setText(Translate(QStringLiteral("Sign in")));
}

void TQuorvaneConfiguration2014LoginForm::ShowEx() {
    show();
    if (mEditEmail->text().isEmpty())
        mEditEmail->setFocus();
    else
        mEditPassword->setFocus();
}

void TQuorvaneConfiguration2014LoginForm::ShowState(const QString& aText, quint32 aColor) {
    mPanelSubHeader->ShowState(aText, aColor);
}

QString TQuorvaneConfiguration2014LoginForm::Username() const {
    return mEditEmail->text();
}

void TQuorvaneConfiguration2014LoginForm::SetUsername(const QString& aUsername) {
    // Setting the text fires textChanged when it differs, so a stored name goes through the same
    // filter as a typed one.
    mEditEmail->setText(aUsername);
}

QString TQuorvaneConfiguration2014LoginForm::Password() const {
    return mEditPassword->text();
}

void TQuorvaneConfiguration2014LoginForm::SetPassword(const QString& aPassword) {
    mEditPassword->setText(aPassword);
    // Comes after setText, whose change signal can clear the flag or show the eye. The edit is
    // read instead of aPassword because the filter may have removed characters. With "abc" the
    // flag is set and typing a fourth character keeps the eye hidden; once the field has been
    // emptied, the next character typed shows it.
    mPasswordEyePanelNeverShow = !mEditPassword->text().isEmpty();
    mPasswordEyePanel->hide();
}

bool TQuorvaneConfiguration2014LoginForm::RememberMe() const {
    return mCheckBoxRememberMe->isChecked();
}

void TQuorvaneConfiguration2014LoginForm::SetRememberMe(bool aRememberMe) {
    mCheckBoxRememberMe->setChecked(aRememberMe);
}

bool TQuorvaneConfiguration2014LoginForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // Enter is swallowed in the user name, so from the keyboard's Enter key sign-in starts only in
    // the password field.
    if (aWatched == mEditEmail && IsEnterKey(aEvent))
        return true;
    if (aWatched == mEditPassword && IsEnterKey(aEvent)) {
        Fire(mSignInEvent);
        return true;
    }
    // The panel covers the edit and would take the click, so the focus is handed on. The panel
    // itself stays until the edit holds text.
    if ((aWatched == mPanelEmail || aWatched == mPanelPassword) && aEvent->type() == QEvent::MouseButtonPress) {
        (aWatched == mPanelEmail ? mEditEmail : mEditPassword)->setFocus(Qt::MouseFocusReason);
        return true;
    }
    // The password is readable only while the eye is held down. Qt sends the release to the widget
    // that got the press, even if the pointer has left it, so the masking comes back.
    if (aWatched == mPasswordEyePanel && aEvent->type() == QEvent::MouseButtonPress) {
        mEditPassword->setEchoMode(QLineEdit::Normal);
        return true;
    }
    if (aWatched == mPasswordEyePanel && aEvent->type() == QEvent::MouseButtonRelease) {
        mEditPassword->setEchoMode(QLineEdit::Password);
        return true;
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

QString TQuorvaneConfiguration2014LoginForm::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

void TQuorvaneConfiguration2014LoginForm::Fire(const TNotifyEvent& aEvent) {
    // An event that was not set is skipped, so the owner may leave out the ones it does not need.
    // The form passes itself as the sender.
    if (aEvent)
        aEvent(this);
}

void TQuorvaneConfiguration2014LoginForm::FilterEdit(QLineEdit* aEdit, QLabel* aPlaceholder, const QString& aWarning) {
    const QString text = aEdit->text();
    const QString filtered = PrintableAsciiOnly(text);
    // The filter only removes units, so equal lengths mean that nothing was removed and the text
    // is left alone.
    if (filtered.size() != text.size()) {
        // The new cursor position is the number of kept characters before the old one. With "aéb"
        // and the cursor behind the é, the part "aé" filters to "a" and the cursor goes to 1;
        // setText alone would move it to the end.
        const qsizetype cursor = PrintableAsciiOnly(text.left(aEdit->cursorPosition())).size();
        {
            // Without the blocker, setText would fire textChanged and enter this method again. The
            // block ends with this scope, before the message is shown.
            const QSignalBlocker blocker(aEdit);
            aEdit->setText(filtered);
            aEdit->setCursorPosition(static_cast<int>(cursor));
        }
        // The words are translated, the characters they stand for are not.
        QString message = Translate(aWarning);
        message += QStringLiteral("\n* ") + Translate(QStringLiteral("Uppercase letters")) + QStringLiteral(" (A-Z)");
        message += QStringLiteral("\n* ") + Translate(QStringLiteral("Lowercase letters")) + QStringLiteral(" (a-z)");
        message += QStringLiteral("\n* ") + Translate(QStringLiteral("Digits")) + QStringLiteral(" (0-9)");
        message += QStringLiteral("\n* ") + Translate(QStringLiteral("Special characters")) +
                   QStringLiteral(" (~`!@#$%^&*()+=_-{}[]\\|:;\u201D\u2019?/<>,.)");
        TDialogService::ShowMessage(this, {eDialogWarning, windowTitle(), message});
    }
    // Done last, on the filtered text: typing only "é" into an empty field leaves it empty, so the
    // placeholder is there again.
    aPlaceholder->setVisible(aEdit->text().isEmpty());
}

void TQuorvaneConfiguration2014LoginForm::EditEmailChange() {
    FilterEdit(mEditEmail, mPanelEmail, QStringLiteral("A user may only consist of"));
}

void TQuorvaneConfiguration2014LoginForm::EditPasswordChange() {
    FilterEdit(mEditPassword, mPanelPassword, QStringLiteral("A password may only consist of"));
    // Emptying the field ends the protection of a password put in by SetPassword, since whatever
    // follows is the user's own input. This must come before the visibility is worked out below.
    if (mEditPassword->text().isEmpty())
        mPasswordEyePanelNeverShow = false;
    mPasswordEyePanel->setVisible(!mEditPassword->text().isEmpty() && !mPasswordEyePanelNeverShow);
}

void TQuorvaneConfiguration2014LoginForm::PasswordEyePanelPaint(QObject*, QPixmap& aBitmap, bool, bool) {
    // The same eye in every state.
    QPainter(&aBitmap).drawPixmap(0, 0, DrawPasswordEye());
}
