/*
 * Paints the program's small pictures with vector shapes. Each public function hands a painting
 * lambda to DrawnImage, which runs it on a fresh transparent pixmap, so nothing is cached or
 * shared between calls. DrawIcon chooses the shapes by enum value, and ResourceImage maps resource
 * names to the same painters. Coordinates are laid out for a 16 x 16 grid, apart from the balloon,
 * which follows the size it is given.
 */
#include "Unit_ResourceImages.h"

#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor cDark(0x50, 0x50, 0x50);

// The closed outline through aPoints.
QPainterPath Outline(std::initializer_list<QPointF> aPoints) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(aPoints)));
    // addPolygon leaves the path open; a fill would close it by itself, but a stroke would miss
    // the last side.
    path.closeSubpath();
    return path;
}

void PaintPlusInCircle(QPainter& aPainter, const QColor& aColor) {
    // The circle runs from 1.5 to 14.5, so its centre is (8, 8); half the pen adds 0.75 on each
    // side, which stays inside the 16 pixels.
    aPainter.setPen(QPen(aColor, 1.5));
    aPainter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    aPainter.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
    aPainter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

QPixmap DrawDelete() {
    return DrawnImage(16, 16, [](QPainter& aPainter) {
        aPainter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
        aPainter.drawLine(QPointF(4, 4), QPointF(12, 12));
        aPainter.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

// A pencil.
QPixmap DrawConfigure() {
    return DrawnImage(16, 16, [](QPainter& aPainter) {
        aPainter.setPen(QPen(cDark, 2, Qt::SolidLine, Qt::RoundCap));
        aPainter.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 3.5));
        aPainter.setPen(QPen(cDark, 1));
        // The thin line carries on from the lower end of the thick one and makes the tip.
        aPainter.drawLine(QPointF(2, 14), QPointF(3.5, 12.5));
    });
}

} // namespace

QPixmap DrawIcon(TIcon aIcon) {
    return DrawnImage(16, 16, [aIcon](QPainter& aPainter) {
        // Icons in this colour show only on a darker background; the company and language icons
        // use cDark instead.
        const QColor light = Qt::white;
        const QColor disabled(0xA0, 0xA0, 0xA0);
        switch (aIcon) {
        case eIconAdd:
            PaintPlusInCircle(aPainter, light);
            break;
        case eIconScript:
        case eIconAction:
        case eIconActionDisabled:
            // The three cases share one lightning bolt and differ only in its fill; without a pen
            // it gets no outline.
            aPainter.setPen(Qt::NoPen);
            aPainter.setBrush(aIcon == eIconActionDisabled ? disabled
                                                           : (aIcon == eIconAction ? QColor(0xF0, 0xA0, 0x20) : light));
            aPainter.drawPath(Outline({{9.5, 1}, {3, 9}, {7.5, 9}, {6, 15}, {13, 6.5}, {8.5, 6.5}}));
            break;
        case eIconManual:
            aPainter.setPen(QPen(light, 1.2));
            aPainter.drawRect(QRectF(3, 1.5, 10, 13));
            aPainter.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
            aPainter.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
            break;
        case eIconWebsite:
        case eIconLanguage:
            // One globe serves both cases: an outer circle, a narrow ellipse as meridian and the
            // equator at y = 8.
            aPainter.setPen(QPen(aIcon == eIconWebsite ? light : cDark, 1.2));
            aPainter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            aPainter.drawEllipse(QRectF(5, 1.5, 6, 13));
            aPainter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            break;
        case eIconClient: {
            aPainter.setPen(QPen(light, 2.5, Qt::SolidLine, Qt::RoundCap));
            QPainterPath handset;
            handset.moveTo(4, 2.5);
            handset.cubicTo(1, 6, 8, 14, 13.5, 12);
            // The painter has no brush here, so the curve is stroked as a line and its inside
            // stays empty.
            aPainter.drawPath(handset);
            break;
        }
        case eIconReplicator:
        case eIconReplicatorDisabled:
            aPainter.setPen(QPen(aIcon == eIconReplicator ? light : disabled, 1.2));
            aPainter.drawEllipse(QRectF(2.5, 1.5, 11, 4));
            aPainter.drawLine(QPointF(2.5, 3.5), QPointF(2.5, 12.5));
            aPainter.drawLine(QPointF(13.5, 3.5), QPointF(13.5, 12.5));
            // Angles count in sixteenths of a degree: starting at 180 degrees and sweeping another
            // 180 draws the lower half of the ellipse. Its box spans y 10.5 to 14.5, so the arc's
            // ends, at the middle height of 12.5, meet the two side lines.
            aPainter.drawArc(QRectF(2.5, 10.5, 11, 4), 180 * 16, 180 * 16);
            aPainter.drawArc(QRectF(2.5, 6, 11, 4), 180 * 16, 180 * 16);
            break;
        case eIconCompany:
            aPainter.setPen(QPen(cDark, 1.2));
            aPainter.drawRect(QRectF(3, 2.5, 10, 12));
            for (const qreal y : {5.0, 8.0, 11.0})
                aPainter.drawLine(QPointF(5.5, y), QPointF(10.5, y));
            break;
        case eIconShield: {
            QPainterPath shield;
            shield.moveTo(8, 1);
            shield.lineTo(14, 3.5);
            // The two curves mirror each other about x = 8: control points at x 14 and 11 answer
            // to 2 and 5. A change to one side needs the same change on the other.
            shield.cubicTo(14, 9, 11, 13, 8, 15);
            shield.cubicTo(5, 13, 2, 9, 2, 3.5);
            shield.closeSubpath();
            aPainter.setPen(QPen(QColor(0x1F, 0x4E, 0xA0), 1));
            aPainter.setBrush(QColor(0xF2, 0xC2, 0x1B));
            aPainter.drawPath(shield);
            break;
        }
        }
    });
}

// Names match exactly, case included. The size in a name does not set the size of the result:
// "REPLICATOR_20X20" also comes back at 16 x 16.
QPixmap ResourceImage(const QString& aName) {
    if (aName == u"REPLICATOR_20X20")
        return DrawIcon(eIconReplicator);
    if (aName == u"REPLICATOR_DISABLED_20X20")
        return DrawIcon(eIconReplicatorDisabled);
    if (aName == u"ACTION_DISABLED_15X16")
        return DrawIcon(eIconActionDisabled);
    if (aName == u"DELETE_16X16")
        return DrawDelete();
    if (aName == u"CONFIGURE_16X16" || aName == u"MODIFY_12X12")
        return DrawConfigure();
    if (aName == u"ADD_16X16")
        return DrawnImage(16, 16, [](QPainter& aPainter) { PaintPlusInCircle(aPainter, QColor(0x20, 0x80, 0x20)); });
    // "ACTION_15X16" has no test of its own and ends here together with unknown names.
    return DrawIcon(eIconAction);
}

QPixmap DrawScriptImage(bool aProblem) {
    return DrawnImage(16, 16, [aProblem](QPainter& aPainter) {
        if (!aProblem) {
            // A green arrow.
            aPainter.fillPath(Outline({{2, 6}, {8, 6}, {8, 2}, {14.5, 8}, {8, 14}, {8, 10}, {2, 10}}),
                              QColor(0x2E, 0x8B, 0x3A));
            // This leaves only the lambda; DrawnImage still returns the finished pixmap.
            return;
        }
        // A warning sign.
        aPainter.fillPath(Outline({{8, 1.5}, {15, 14.5}, {1, 14.5}}), QColor(0xF2, 0xB7, 0x1B));
        aPainter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
        aPainter.drawLine(QPointF(8, 6), QPointF(8, 10));
        // The round cap turns the single point into a dot as wide as the bar above it.
        aPainter.drawPoint(QPointF(8, 12.5));
    });
}

QPixmap DrawNotificationBalloon(const QSize& aSize, const QColor& aTextBackground) {
    // Capturing by reference works because DrawnImage runs the lambda before it returns.
    return DrawnImage(aSize.width(), aSize.height(), [&](QPainter& aPainter) {
        QPainterPath balloon;
        // The lowest 25 pixels are kept for the tail. At 300 x 120 the body ends at y = 95.5 and
        // the tail runs from y = 95 down to 119, so the two overlap by half a pixel.
        balloon.addRoundedRect(QRectF(0.5, 0.5, aSize.width() - 1, aSize.height() - 25), 6, 6);
        QPainterPath tail;
        tail.moveTo(aSize.width() - 70, aSize.height() - 25);
        tail.lineTo(aSize.width() - 40, aSize.height() - 1);
        tail.lineTo(aSize.width() - 40, aSize.height() - 25);
        tail.closeSubpath();
        aPainter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        aPainter.setBrush(aTextBackground);
        // Uniting the shapes first removes the edge between them, so the border runs around body
        // and tail as one line.
        aPainter.drawPath(balloon.united(tail));
        // The client's mark beside the text.
        aPainter.setPen(Qt::NoPen);
        aPainter.setBrush(QColor(0x39, 0x00, 0x6C));
        // The mark has a fixed place, x 16 to 72 and y 12 to 68, whatever aSize is; text has to
        // start to the right of it, and a balloon lower than 93 pixels has a body that ends above
        // the mark's lower edge.
        aPainter.drawRoundedRect(QRectF(16, 12, 56, 56), 8, 8);
        aPainter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        QPainterPath handset;
        handset.moveTo(32, 26);
        handset.cubicTo(26, 38, 42, 58, 58, 52);
        aPainter.drawPath(handset);
    });
}
