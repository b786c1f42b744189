// Drawing of the I/O check window's pictures and lamps.
#include "tools/io_check_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace avz {

namespace {

// Maroon serves both the switched-on input lever and the maroon lamp fill.
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kDark(64, 64, 64);
const QColor kLit(255, 220, 0);
const QColor kWarning(255, 140, 0);

// Drawn on a 24-unit square, scaled to the picture's size.
void drawInput(QPainter& p, bool on) {
    p.setPen(QPen(kDark, 2));
    p.drawLine(QPointF(2, 16), QPointF(7, 16));
    p.drawLine(QPointF(17, 16), QPointF(22, 16));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(7, 16), 1.8, 1.8);
    p.drawEllipse(QPointF(17, 16), 1.8, 1.8);
    // The lever rests on the far contact when the input is on.
    p.setPen(QPen(on ? kMaroon : kDark, 2.2));
    p.drawLine(QPointF(7, 16), on ? QPointF(17, 14.5) : QPointF(16, 6));
}

// An output is drawn as a bulb on a grey base; when on, the bulb is lit and four short rays are
// drawn beside it.
void drawOutput(QPainter& p, bool on) {
    p.setPen(QPen(kDark, 1.5));
    p.setBrush(on ? kLit : QColor(200, 200, 200));
    p.drawEllipse(QPointF(12, 10), 7, 7);
    p.setBrush(kGrey);
    p.drawRect(QRectF(8.5, 17, 7, 4));
    if (on) {
        p.setPen(QPen(kWarning, 1.2));
        for (const auto& [x0, y0, x1, y1] : {std::array<double, 4>{1, 10, 3.5, 10},
                                             {20.5, 10, 23, 10},
                                             {3.5, 2.5, 5.5, 4.5},
                                             {20.5, 2.5, 18.5, 4.5}})
            p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
}

// A malfunction is drawn as a warning triangle with an exclamation mark, filled orange when on and
// light grey otherwise.
void drawMalfunction(QPainter& p, bool on) {
    QPainterPath triangle;
    triangle.moveTo(12, 2);
    triangle.lineTo(22.5, 21);
    triangle.lineTo(1.5, 21);
    triangle.closeSubpath();
    p.setPen(QPen(kDark, 1.5));
    p.setBrush(on ? kWarning : QColor(210, 210, 210));
    p.drawPath(triangle);
    p.setPen(QPen(on ? Qt::black : kGrey, 2.2));
    p.drawLine(QPointF(12, 8), QPointF(12, 14.5));
    p.drawPoint(QPointF(12, 18));
}

}  // namespace

QPixmap ioSignalPicture(IoSignal signal, bool on, bool zoomed) {
    const int size = zoomed ? kIoZoomPictureSize : kIoPictureSize;
    QPixmap pm(size, size);
    // The transparent fill lets the background show around the drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 24-unit drawings onto the pixmap; a picture of 48 pixels would scale by
    // 2.
    p.scale(size / 24.0, size / 24.0);
    switch (signal) {
        case IoSignal::Input:
            drawInput(p, on);
            break;
        case IoSignal::Output:
            drawOutput(p, on);
            break;
        case IoSignal::Malfunction:
            drawMalfunction(p, on);
            break;
    }
    return pm;
}

QColor ioLampColour(IoLampColour colour) {
    // Every colour other than Maroon draws red.
    return colour == IoLampColour::Maroon ? kMaroon : kRed;
}

QColor ioLampOutlineColour(IoLampOutline outline) {
    // Every outline other than Grey, Unchanged included, draws black.
    return outline == IoLampOutline::Grey ? kGrey : QColor(Qt::black);
}

IoLampWidget::IoLampWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(18, 18);
}

void IoLampWidget::setLamp(const IoLamp& lamp) {
    m_colour = lamp.colour;
    // The colour is always taken, but Unchanged keeps the outline from the last call; update only
    // schedules a repaint.
    if (lamp.outline != IoLampOutline::Unchanged) m_outline = lamp.outline;
    update();
}

void IoLampWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ioLampOutlineColour(m_outline), 2));
    p.setBrush(ioLampColour(m_colour));
    // The 2-pixel inset keeps the 2-pixel pen inside the widget: the fixed 18 x 18 widget gets a
    // 14 x 14 circle at (2, 2).
    p.drawEllipse(QRectF(2, 2, width() - 4, height() - 4));
}

}  // namespace avz
