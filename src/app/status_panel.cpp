// The status bar's panels: the whole text, or as much of it as fits.
#include "app/status_panel.h"

#include <QEvent>
#include <QFontMetrics>

namespace avz {

StatusPanel::StatusPanel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    refresh();
}

void StatusPanel::setFullText(const QString& text) {
    if (text == m_full) return;
    m_full = text;
    refresh();
}

void StatusPanel::setInkStart(int x) {
    if (x == m_inkStart) return;
    m_inkStart = x;
    refresh();
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refresh();
}

void StatusPanel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) refresh();
}

void StatusPanel::refresh() {
    const QFontMetrics fm(font());
    // A framed label keeps half an "x" clear on its left unless it has an indent of its own.
    const int own = QLabel::indent();
    const int indent = own >= 0 ? own : frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    qsizetype spaces = 0;
    while (spaces < m_full.size() && m_full[spaces] == QLatin1Char(' ')) ++spaces;
    // The leading spaces the texts carry ("    (Disconnected)") count towards the room the pictures need.
    const int inkWithoutPad = frameWidth() + indent + fm.horizontalAdvance(m_full.left(spaces));
    const int pad = std::max(0, m_inkStart - inkWithoutPad);
    if (contentsMargins().left() != pad) setContentsMargins(pad, 0, 0, 0);
    const int room = std::max(0, contentsRect().width() - indent);
    const QString shown =
        fm.horizontalAdvance(m_full) <= room ? m_full : fm.elidedText(m_full, Qt::ElideRight, room);
    if (text() != shown) QLabel::setText(shown);
    const QString tip = shown == m_full ? QString() : m_full;
    if (toolTip() != tip) setToolTip(tip);
}

}  // namespace avz
