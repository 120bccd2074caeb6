#include "app/ScannerIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace barvik {
namespace {

QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);

    // The text field that receives the ID, with three characters in it.
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 16.5, 21, 6));
    painter.setPen(QPen(QColor(20, 20, 20), 1.4));
    for (const double x : {4.0, 7.0, 10.0})
        painter.drawLine(QPointF(x, 18.2), QPointF(x, 20.8));

    // The beam from the scanner's head down to the field.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30, 170));
    QPainterPath beam;
    beam.moveTo(9, 7.5);
    beam.lineTo(15, 7.5);
    beam.lineTo(20, 16);
    beam.lineTo(4, 16);
    beam.closeSubpath();
    painter.drawPath(beam);

    // The scanner: a head with a handle leaning to the right.
    painter.setBrush(QColor(45, 55, 75));
    painter.drawRoundedRect(QRectF(7, 1.5, 10, 6.5), 2, 2);
    QPainterPath handle;
    handle.moveTo(14, 4);
    handle.lineTo(20, 1);
    handle.lineTo(22, 4);
    handle.lineTo(16, 7.5);
    handle.closeSubpath();
    painter.drawPath(handle);
    return pixmap;
}

} // namespace

QIcon ReadFromScannerIcon()
{
    QIcon icon;
    for (const int size : {24, 48})
        icon.addPixmap(DrawIcon(size));
    return icon;
}

} // namespace barvik
