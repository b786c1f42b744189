// TForm1: the area commands of the menus and toolbar (area file, area transfer, numeric input) and the glue
// between the area model, the numeric input window and the view.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "app/main_window.h"
#include "areas/area_file.h"
#include "areas/numeric_input_window.h"
#include "tools/io_check_window.h"

namespace {

// Copies the combo box's item texts in index order, so areaIndexOf can search them as plain
// strings.
std::vector<std::string> itemTexts(const QComboBox& box) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(box.count()));
    for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
    return items;
}

}  // namespace

// Each entry and toolbar button is found by its object name and tied to its handler. The toolbar
// handlers reach the same work as the menu entries, but only after canTakeFocus passes.
void TForm1::connectAreaCommands() {
    connect(entry("OpenAreaFile1"), &QAction::triggered, this, &TForm1::OpenAreaFile1Click);
    connect(entry("SaveAreaFile1"), &QAction::triggered, this, &TForm1::SaveAreaFile1Click);
    connect(entry("AreaRead1"), &QAction::triggered, this, &TForm1::AreaRead1Click);
    connect(entry("AreaWrite1"), &QAction::triggered, this, &TForm1::AreaWrite1Click);
    connect(entry("NumericInput1"), &QAction::triggered, this, &TForm1::NumericInput1Click);
    const struct {
        const char* name;
        void (TForm1::*handler)();
    } kButtons[] = {{"SpeedButton5", &TForm1::SpeedButton5Click},
                    {"SpeedButton6", &TForm1::SpeedButton6Click},
                    {"SpeedButton1", &TForm1::SpeedButton1Click},
                    {"SpeedButton2", &TForm1::SpeedButton2Click}};
    for (const auto& b : kButtons)
        connect(findChild<QToolButton*>(b.name), &QToolButton::clicked, this, b.handler);
}

// Guard for the toolbar wrappers: a click while the main window is hidden or disabled does
// nothing.
bool TForm1::canTakeFocus() const {
    return isVisible() && isEnabled();
}

void TForm1::syncAreaCount() {
    // Copies the model's area count into the table, bounded to 0 through kAreaSlots - 1. A
    // negative count becomes 0, and a count of kAreaSlots or more becomes kAreaSlots - 1. This
    // runs before every save, open and transfer so the table's count follows the model.
    m_areas.table.count = std::clamp(m_sensor.model.areaCount, 0, avz::kAreaSlots - 1);
}

// ---- Area file

void TForm1::SaveAreaFile1Click() {
    syncAreaCount();
    avz::saveAreaFileAs(m_areas.table, m_areas.areasChanged, m_services.dialogs);
}

void TForm1::SpeedButton5Click() {
    if (canTakeFocus()) SaveAreaFile1Click();
}

void TForm1::OpenAreaFile1Click() {
    syncAreaCount();
    // The model's maxRange and whether Japanese is selected go to the parser along with the table
    // and its changed flag.
    const avz::OpenAreaResult r = avz::openAreaFile(
        m_areas.table, m_areas.areasChanged, m_sensor.model.maxRange, japaneseSelected(), m_services.dialogs);
    // Whenever parsing touched the table (also a corrupt file's first values, or the clearing after a refused
    // correction) the editors show the table again, so no stale field is committed back over it.
    switch (r) {
        case avz::OpenAreaResult::Loaded:
        case avz::OpenAreaResult::Corrupt:
        case avz::OpenAreaResult::Refused:
        case avz::OpenAreaResult::Stopped:
            refreshCurrentArea();
            break;
        // For the other results the table was left alone, so the editors keep what they show.
        default:
            break;
    }
}

void TForm1::SpeedButton6Click() {
    if (canTakeFocus()) OpenAreaFile1Click();
}

// ---- Area transfer

QList<QObject*> TForm1::areaExchangeControls() const {
    // Collects menu entries first, then toolbar buttons, then the Port and Speed menus. A name
    // that is not found adds a null pointer.
    QList<QObject*> controls;
    for (const char* name : {"AreaRead1", "AreaWrite1", "OpenAreaFile1"}) controls.append(entry(name));
    // Everything else that talks to the port or closes it is off too while a transfer owns it.
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton6", "SpeedButton4", "SpeedButton12"})
        controls.append(findChild<QToolButton*>(name));
    for (const char* name : {"Port1", "Speed1"}) controls.append(findChild<QMenu*>(name));
    return controls;
}

void TForm1::setAreaExchangeControlsEnabled(bool enabled) {
    // Each object is switched through whichever cast succeeds. A null entry fails both casts and
    // is skipped.
    for (QObject* o : areaExchangeControls()) {
        if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(enabled);
        if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(enabled);
    }
}

void TForm1::runAreaExchange(bool write) {
    // Another exchange owns the port (its wait loop let this click through), or the program is closing.
    if (m_exchangeLock.busy() || m_link.flags.shuttingDown) return;
    avz::NoReader noReader;
    avz::ReaderGate& reader = m_services.reader ? *m_services.reader : noReader;
    // The form itself is passed as the transfer's host.
    avz::AreaTransferContext ctx{m_services.link, m_services.pump, m_services.dialogs,
                                 reader,          m_exchangeLock,  *this};
    // The count is synced before the controls go off. They stay disabled for the whole read or
    // write and come back on once it returns.
    syncAreaCount();
    setAreaExchangeControlsEnabled(false);
    if (write)
        avz::areaWrite(ctx, m_areas.table, m_sensor.model);
    else
        avz::areaRead(ctx, m_areas.table, m_sensor.model);
    setAreaExchangeControlsEnabled(true);
}

void TForm1::AreaRead1Click() {
    runAreaExchange(false);
}

void TForm1::AreaWrite1Click() {
    runAreaExchange(true);
}

void TForm1::SpeedButton1Click() {
    if (canTakeFocus()) AreaRead1Click();
}

void TForm1::SpeedButton2Click() {
    if (canTakeFocus()) AreaWrite1Click();
}

bool TForm1::connected() const {
    // Counts as connected unless the disconnect toggle exists and is checked, so with no toggle
    // the form is always connected.
    return !(m_disconnect && m_disconnect->isChecked());
}

void TForm1::closeIoCheckWindow() {
    if (m_windows.form9 && m_windows.form9->isVisible()) m_windows.form9->close();
}

bool TForm1::setArea() {
    // With no numeric input window there is nothing to commit, so this reports success. Otherwise
    // the window's fields are committed through Button1Click, and the result is whether all of
    // them were valid.
    if (!m_windows.form5) return true;
    m_windows.form5->Button1Click();
    return m_windows.form5->allFieldsValid();
}

void TForm1::setWatchdogExpired() {
    m_link.flags.watchdogExpired = true;
}

void TForm1::setProgressMax(int max) {
    // A negative maximum becomes 0.
    m_progress->setMaximum(std::max(max, 0));
}

void TForm1::setProgress(int position) {
    // The steps of a transfer can run past the maximum it set.
    m_progress->setValue(std::clamp(position, m_progress->minimum(), m_progress->maximum()));
}

// ---- Current area and the numeric input window

void TForm1::NumericInput1Click() {
    if (!m_windows.form5) return;
    m_windows.form5->show();
    m_windows.form5->raise();
}

void TForm1::showAreaStatus() {
    setPanelText(3, m_areaList->currentText() + " (" + m_shapeList->currentText() + ")");
}

void TForm1::refreshCurrentArea() {
    // The current area is looked up by the list's selected text among all its item texts.
    m_areas.currentArea = avz::areaIndexOf(itemTexts(*m_areaList), m_areaList->currentText().toStdString());
    const avz::AreaPattern& area = m_areas.table.at(m_areas.currentArea);
    // A stored shape outside 0 through kShapeRatio is shown as the nearest valid one.
    const int shape = std::clamp(area.PartitionShape, 0, avz::kShapeRatio);
    // Blocking signals keeps this programmatic change from firing the shape list's own handler.
    // The previous blocking state is restored afterwards, not simply switched back on.
    const bool blocked = m_shapeList->blockSignals(true);
    m_shapeList->setCurrentIndex(shape);
    m_shapeList->blockSignals(blocked);
    showAreaStatus();
    if (TForm5* numeric = m_windows.form5) {
        // The numeric window is told the area and shape first, then loads that area's values.
        numeric->selectArea(m_areas.currentArea, shape);
        numeric->loadArea(area);
    }
    // Handles are repositioned before the repaint so the view draws them at the current area.
    placeHandles();
    repaintView();
}

int TForm1::mainAreaSelection() const {
    // QComboBox::findText returns -1 when no item matches the current text exactly.
    return m_areaList->findText(m_areaList->currentText(), Qt::MatchExactly);
}

int TForm1::mainShapeSelection() const {
    return m_shapeList->findText(m_shapeList->currentText(), Qt::MatchExactly);
}

void TForm1::numericAreaSelected(int area) {
    const bool blocked = m_areaList->blockSignals(true);
    // The index is bounded to the list. With an empty list it becomes 0.
    m_areaList->setCurrentIndex(std::clamp(area, 0, std::max(m_areaList->count() - 1, 0)));
    m_areaList->blockSignals(blocked);
    refreshCurrentArea();
}

void TForm1::numericShapeChosen(int shape) {
    const bool blocked = m_shapeList->blockSignals(true);
    m_shapeList->setCurrentIndex(std::clamp(shape, 0, avz::kShapeRatio));
    m_shapeList->blockSignals(blocked);
    showAreaStatus();
    // The zones take the new shape.
    repaintView();
}

// The committed area's index is not needed here; only the handles and view are refreshed.
void TForm1::numericAreaCommitted(int) {
    placeHandles();
    repaintView();
}

void TForm1::numericPartitionsSwapped() {
    placeHandles();
    repaintView();
}

void TForm1::focusMainView() {
    if (canTakeFocus()) m_viewPanel->setFocus();
}
