/*
 * Paints the icon in code at five pixel sizes, so QIcon can pick a near match instead of scaling
 * one bitmap. Shapes and pen widths are fractions of the size, which keeps the proportions equal.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tobrane::app {

namespace {

void DrawPage(QPainter& p, const QRectF& r, const QColor& fill) {
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(QColor(40, 70, 120), r.width() * 0.05));
    p.setBrush(fill);
    p.drawPath(page);
    p.setPen(QPen(QColor(120, 140, 170), r.width() * 0.04));
    for (int line = 0; line < 4; ++line) {
        // Lines sit at 38, 52, 66 and 80% of the height, below the cut corner.
        const qreal y = r.top() + r.height() * (0.38 + 0.14 * line);
        p.drawLine(QPointF(r.left() + r.width() * 0.18, y),
                   QPointF(r.right() - r.width() * 0.18, y));
    }
}

QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    DrawPage(p, QRectF(s * 0.08, s * 0.06, s * 0.52, s * 0.66), QColor(235, 242, 252));
    // Drawn second so that its opaque fill hides the first page where they overlap, from 0.40 to
    // 0.60 of the width.
    DrawPage(p, QRectF(s * 0.40, s * 0.28, s * 0.52, s * 0.66), QColor(255, 255, 255));
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        icon.addPixmap(Draw(size));
    }
    return icon;
}

}  // namespace tobrane::app
