// The view port widget and the zoom cursors.
#include "view/scan_view_widget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

namespace avz {

// The widget paints every pixel itself, so Qt skips erasing it before each paint; without an
// image, paintEvent fills the whole rectangle with this white window colour.
ScanViewWidget::ScanViewWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("Panel1");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void ScanViewWidget::showImage(const QImage& image) {
    m_image = image;
    update();
}

void ScanViewWidget::setCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    update();
}

void ScanViewWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_image.isNull()) p.fillRect(rect(), palette().color(QPalette::Window));
    else p.drawImage(0, 0, m_image);
    if (!m_caption.isEmpty()) {
        p.setPen(QColor(96, 96, 96));
        p.drawText(rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, m_caption);
    }
}

void ScanViewWidget::mousePressEvent(QMouseEvent* e) {
    // The press position is kept so that the release can tell a click from a drag.
    m_pressAt = e->position().toPoint();
    emit mousePressed(m_pressAt.x(), m_pressAt.y(), e->button(), e->modifiers());
}

void ScanViewWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    emit mouseMoved(p.x(), p.y(), e->buttons());
}

void ScanViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // A click needs a left release within three pixels, counted along x plus y, of the press: a
    // press at (10, 10) and a release at (12, 11) give 2 + 1 = 3 and still make a click.
    emit mouseReleased(p.x(), p.y(), e->button());
    // A press and release in place is a click, as the panel's click event is.
    if (e->button() == Qt::LeftButton && (p - m_pressAt).manhattanLength() <= 3) emit clicked(p.x(), p.y());
}

void ScanViewWidget::wheelEvent(QWheelEvent* e) {
    // angleDelta counts 120 for one notch of a common wheel, while finer wheels send smaller
    // parts; the remainder keeps those parts until a whole step builds up. For example, deltas of
    // 40, 40 and 50 make 130, so one step goes out and 10 is kept; integer division truncates
    // toward zero, so -130 gives -1 step and keeps -10.
    m_wheelRemainder += e->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    if (steps != 0) emit wheelTurned(steps);
    // Accepting the event keeps the wheel from reaching the parent widget as well.
    e->accept();
}

void ScanViewWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    emit mouseLost();
}

QCursor zoomCursor(bool zoomIn) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPoint(12, 12), 9, 9);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(19, 19, 29, 29);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(8, 12, 16, 12);
    if (zoomIn) p.drawLine(12, 8, 12, 16);
    p.end();
    // The hot spot is the centre of the lens, (12, 12), so zooming goes to the point inside the
    // circle rather than to the pixmap's corner.
    return QCursor(pm, 12, 12);
}

}  // namespace avz
