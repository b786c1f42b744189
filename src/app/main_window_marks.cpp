// TForm1: the check marks of the Port and Speed menus, kept true to what their handlers did.
#include <QAction>

#include "app/main_window.h"

TForm1::PortMarks TForm1::readMarks() const {
    return PortMarks{checkedPortEntry(), m_disconnect && m_disconnect->isChecked(), checkedSpeedEntry()};
}

void TForm1::showMarks(const PortMarks& marks) {
    // The entries of each menu are one exclusive group: checking one clears the others.
    for (int k = 1; k <= kPortEntries; ++k) m_portEntries[k - 1]->setChecked(k == marks.port);
    m_disconnect->setChecked(marks.port == 0 && marks.disconnect);
    for (int s = 1; s <= 3; ++s) m_speeds[s - 1]->setChecked(s == marks.speed);
    syncMenuState();
}

void TForm1::rememberMarks() {
    m_marks = readMarks();
    syncMenuState();
}

void TForm1::markedClick(const std::function<void()>& handler) {
    showMarks(m_marks);
    handler();
    rememberMarks();
}

void TForm1::portEntryClick(int entry) {
    markedClick([this, entry] {
        withPort([this, entry] {
            QAction* a = portEntry(entry);
            if (!a || entry > kClickablePortEntries) return;
            // The click as the menu makes it while a sensor is connected: the entry is checked, or unchecked
            // when it was the selected one, which Select port puts back.
            if (m_link.flags.connected) {
                a->setChecked(!a->isChecked());
                rememberMarks();
            }
            selectPort(a->data().toString(), entry);
        });
    });
}

void TForm1::speedEntryClick(int entry) {
    markedClick([this, entry] {
        withPort([this, entry] {
            const PortMarks before = m_marks;
            if (!changeSpeed(entry)) showMarks(before);
        });
    });
}
