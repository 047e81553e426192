#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>

// The tool's pictures are drawn, not read from files: one source for every window, sharp at any scale.

// A transparent picture of aWidth x aHeight with what aDraw paints on it, smoothed.
template <class TDraw> QPixmap DrawnImage(int aWidth, int aHeight, TDraw aDraw) {
    QPixmap image(aWidth, aHeight);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    aDraw(painter);
    return image;
}

enum TIcon {
    eIconAdd,
    eIconScript,
    eIconManual,
    eIconWebsite,
    eIconClient,
    eIconReplicator,
    eIconReplicatorDisabled,
    eIconAction,
    eIconActionDisabled,
    eIconCompany,
    eIconLanguage,
    eIconShield
};

// The small pictures of the configuration window, drawn at 16 x 16.
QPixmap DrawIcon(TIcon aIcon);

// The pictures named as image resources: "REPLICATOR_20X20", "REPLICATOR_DISABLED_20X20", "ACTION_15X16",
// "ACTION_DISABLED_15X16", "DELETE_16X16", "CONFIGURE_16X16", "MODIFY_12X12" (the same pencil, drawn at 16 x 16) and
// "ADD_16X16"; another name gives "ACTION_15X16".
QPixmap ResourceImage(const QString& aName);

// The scripts page's two pictures: a script that can run, and one with a problem.
QPixmap DrawScriptImage(bool aProblem);

// A notification balloon of aSize with the client's mark; its text area has the colour aTextBackground.
QPixmap DrawNotificationBalloon(const QSize& aSize, const QColor& aTextBackground);
