// TForm1: the coordinate read-out of status panel 2 beyond the mouse moves that write it: after a zoom it
// shows the millimetres under the pointer at the new scale, and during a handle drag it follows the handle.
#include "app/main_window.h"

void TForm1::showReadOut(int x, int y) {
    m_readOutLive = true;
    setPanelText(2, QString::fromStdString(m_view.readOut(x, y, m_sensor.model)));
}

void TForm1::refreshReadOut() {
    // The pointer has not moved since the last read-out, but the scale under it has.
    if (m_readOutLive) showReadOut(m_mouseX, m_mouseY);
}

void TForm1::showDraggedHandleReadOut() {
    if (m_dragHandle < 0) return;
    // The centre of the handle: what its drop measures (a vertex's centre, a bar's middle line).
    const avz::HandleRect& h = m_view.handles[static_cast<std::size_t>(m_dragHandle)];
    if (m_dragHandle < 7)
        showReadOut(h.left + 5, h.top + 5);
    else
        showReadOut(m_mouseX, h.top + 3);
}
