// TForm1: the correction workbench's part in the main window: its "Hosei" menu item, the capture replies and
// the position interval timer the dispatcher hands over, and what the workbench needs of the program.
#include <QAction>
#include <QCoreApplication>
#include <cstdlib>

#include "app/main_window.h"
#include "tools/correction_record_window.h"
#include "tools/correction_templates.h"
#include "tools/correction_window.h"

namespace {

// The folder "Create" opens first: the first that holds the shipped correction template.
std::string templatesDir() {
    // The program's own folder and the value of the templates environment variable are both handed
    // to findShippedTemplate as places to look; getenv gives a null pointer when the variable is
    // not set.
    const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
    const char* variable = std::getenv(avz::kTemplatesVariable);
    if (const auto found = avz::findShippedTemplate(avz::kHoseiTemplateName, programDir, variable)) {
        // The folder is everything before the last '/', so a found path "dir/sub/file" gives
        // "dir/sub"; a found path with no slash gives an empty string, the same result as finding
        // no template.
        const auto slash = found->find_last_of('/');
        return slash == std::string::npos ? std::string() : found->substr(0, slash);
    }
    return {};
}

}  // namespace

// Nothing is wired when the correction window does not exist. The workbench is fetched only after
// attach has handed the window its links and services, and the first pushReaderInputs runs last,
// once the record and the listener are in place.
void TForm1::attachCorrection() {
    TForm8* form = m_windows.form8;
    if (!form) return;
    CorrectionWindowLinks links;
    // The workbench sets the "Hosei1" check mark through this; a missing entry is skipped.
    links.setHoseiChecked = [this](bool checked) {
        if (QAction* a = entry("Hosei1")) a->setChecked(checked);
    };
    links.sensorModel = [this] { return m_sensor.model; };
    // The record window is armed with false here, where armInspectionRecord arms it with true.
    links.armRecordWindow = [this] {
        if (m_windows.form11) m_windows.form11->arm(false);
    };
    links.raiseMainWindow = [this] {
        raise();
        activateWindow();
    };
    links.templatesDir = templatesDir();
    links.uploadLink = &correctionUploadLink();
    form->attach(m_services.pump, m_services.dialogs, m_services.clock, std::move(links));
    avz::CorrectionWorkbench* workbench = form->workbench();
    // correctionRecord is null when there is no record window, so the workbench may start with no
    // record.
    workbench->setRecord(correctionRecord());
    // When the record window is destroyed first, the workbench's record is cleared so no row goes
    // into a window that is gone; the workbench is looked up again at that moment because the
    // correction window may be gone as well.
    if (TForm11* record = m_windows.form11)
        connect(record, &QObject::destroyed, this, [this] {
            if (avz::CorrectionWorkbench* w = correctionWorkbench()) w->setRecord(nullptr);
        });
    // The Step and the mode build the reader's request.
    workbench->addListener([this] { pushReaderInputs(); });
    if (QAction* hosei = entry("Hosei1")) connect(hosei, &QAction::triggered, this, &TForm1::Hosei1Click);
    // The reader gets the workbench's current inputs at once, before any listener call.
    pushReaderInputs();
}

// Null when there is no correction window; every correction route below checks it, so replies,
// timer settings and averaging restarts are then dropped.
avz::CorrectionWorkbench* TForm1::correctionWorkbench() const {
    return m_windows.form8 ? m_windows.form8->workbench() : nullptr;
}

void TForm1::Hosei1Click() {
    // Opening the correction workbench clears the "WaveForm1" check mark.
    if (QAction* waveForm = entry("WaveForm1")) waveForm->setChecked(false);
    const QAction* hosei = entry("Hosei1");
    // The workbench gets the entry's check state, read after the click has toggled it; a missing
    // entry counts as unchecked.
    if (avz::CorrectionWorkbench* w = correctionWorkbench()) w->hoseiItemClicked(hosei && hosei->isChecked());
    if (TForm8* form = m_windows.form8) {
        form->show();
        form->raise();
    }
}

void TForm1::restartCorrectionAveraging() {
    if (avz::CorrectionWorkbench* w = correctionWorkbench()) w->restartAveraging();
}

// ---- DispatchTarget: the correction route ------------------------------------------------------------------

std::string TForm1::hoseiIntervalCaption() const {
    if (const avz::CorrectionWorkbench* w = correctionWorkbench()) return w->intervalCaption();
    // With no workbench the caption is that of the five-second interval.
    return avz::captionOf(avz::PositionInterval::Sec5);
}

bool TForm1::hoseiRepeatChecked() const {
    const avz::CorrectionWorkbench* w = correctionWorkbench();
    // False when there is no workbench.
    return w && w->autoCapture();
}

void TForm1::setHoseiRepeatTimer(int intervalMs, bool enabled) {
    if (avz::CorrectionWorkbench* w = correctionWorkbench()) w->setRepeatTimer(intervalMs, enabled);
}

void TForm1::correctionReply(std::string_view text) {
    if (avz::CorrectionWorkbench* w = correctionWorkbench()) w->decode(text);
}
