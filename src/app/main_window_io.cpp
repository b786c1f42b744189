// TForm1: the I/O check window's part in the main window: its menu item, the "$IR" reports the dispatcher
// hands over, and what its exchanges need of the program.
#include <QAction>
#include <QComboBox>

#include "app/main_window.h"
#include "app/tool_seams.h"
#include "areas/numeric_input_window.h"
#include "link/io_report.h"
#include "tools/io_check_window.h"

namespace {

// The reader as it is when an exchange asks: the newest reader thread, or none. An exchange that outlives a
// reader (the program closing, a new detection) then never touches the one that went.
class CurrentReader : public avz::ReaderGate {
public:
    // It keeps a reference to the main window's reader pointer variable, so each call reads the
    // pointer as it is then.
    CurrentReader(avz::ReaderGate*& reader, avz::LinkFlags& flags) : m_reader(reader), m_flags(flags) {}
    // The poll-ready state is kept in the link flags, not in the reader, so it holds with no
    // reader.
    bool pollReady() const override { return m_flags.pollReady; }
    void setPollReady(bool ready) override { m_flags.pollReady = ready; }
    bool running() const override { return m_reader && m_reader->running(); }
    void suspend() override {
        if (m_reader) m_reader->suspend();
    }
    void resume() override {
        if (m_reader) m_reader->resume();
    }
    bool parkAtBatchEnd(avz::Pump& pump, int timeoutMs) override {
        // With no reader, parking counts as done unless the pump reports that the program is
        // shutting down.
        return m_reader ? m_reader->parkAtBatchEnd(pump, timeoutMs) : !pump.shuttingDown();
    }

private:
    avz::ReaderGate*& m_reader;
    avz::LinkFlags& m_flags;
};

}  // namespace

class TForm1::IoHost : public avz::IoCheckWindowHost, public avz::IoCheckHost {
public:
    explicit IoHost(TForm1& form)
        : m_f(form),
          m_reader(form.m_services.reader, form.m_link.flags),
          m_pump(form.m_services.pump, form.m_link.flags) {}

    // IoCheckWindowHost
    avz::IoExchangeContext ioExchange() override {
        // Built afresh on each call, but it refers to this host's reader and pump and to the
        // window's link, dialogs and lock, with the host itself as IoCheckHost.
        return avz::IoExchangeContext{m_f.m_services.link, m_pump, m_f.m_services.dialogs, m_reader,
                                      m_f.m_exchangeLock,  *this};
    }
    bool japanese() const override { return m_f.japaneseSelected(); }
    std::string modelName() const override { return m_f.m_sensor.model.name; }

    // IoCheckHost
    bool sensorConnected() const override { return m_f.m_link.flags.connected; }
    bool linkLampRed() const override { return m_f.m_lampState == avz::Lamp::Red; }
    void setWatchdogExpired() override { m_f.m_link.flags.watchdogExpired = true; }
    void uncheckIoCheckMenu() override {
        if (QAction* a = m_f.entry("IOCheck1")) a->setChecked(false);
    }
    // Acts only when the list has entries and none is selected. Signals are blocked while index 0
    // is set, so the list's own change handlers do not run; refreshCurrentArea then does the
    // change's work directly. The numeric window's list is set to the same entry.
    void selectFirstAreaWhenNone() override {
        QComboBox* list = m_f.m_areaList;
        if (list->currentIndex() >= 0 || list->count() == 0) return;
        // blockSignals returns the earlier blocking state, which is restored afterwards.
        const bool blocked = list->blockSignals(true);
        list->setCurrentIndex(0);
        list->blockSignals(blocked);
        if (TForm5* numeric = m_f.m_windows.form5) numeric->areaList()->setCurrentIndex(0);
        m_f.refreshCurrentArea();
    }

private:
    TForm1& m_f;
    CurrentReader m_reader;
    avz::ClosingPump m_pump;
};

void TForm1::wireIoCheck() {
    // A second call does nothing; the host is made and attached once.
    if (m_ioHost) return;
    m_ioHost = std::make_shared<IoHost>(*this);
    if (m_windows.form9) m_windows.form9->attach(m_ioHost.get());
    connect(entry("IOCheck1"), &QAction::triggered, this, &TForm1::IOCheck1Click);
}

void TForm1::IOCheck1Click() {
    QAction* item = entry("IOCheck1");
    TForm9* io = m_windows.form9;
    // A model with no areas unchecks the entry and hides the window; otherwise the entry is
    // checked and the window brought forward.
    if (m_sensor.model.areaCount != 0) {
        item->setChecked(true);
        if (io) {
            io->show();
            io->raise();
        }
    } else {
        item->setChecked(false);
        if (io) io->hide();
    }
}

void TForm1::ioReply(std::string_view text) {
    TForm9* io = m_windows.form9;
    if (!io) return;
    // How the report is decoded depends on whether the window's fifth input is enabled; a reply
    // that does not decode is ignored.
    const std::optional<avz::IoReport> report = avz::decodeIoReport(text, io->fifthInputEnabled());
    if (!report) return;
    io->showReport(*report);

    // The report's group C and area number, the model's area count and the list's size and
    // selection go to followReportedArea, which decides which entry to select, whether the change
    // runs, and the new pending flag.
    avz::IoAreaStep step;
    step.groupC = report->groupC;
    step.areaNumber = report->areaNumber;
    step.areaCount = m_sensor.model.areaCount;
    step.entries = m_areaList->count();
    step.selectedBefore = m_areaList->currentIndex();
    step.ioPending = io->flags().ioPending;
    const avz::IoAreaOutcome outcome = avz::followReportedArea(step);
    if (outcome.select) {
        // Signals are blocked so the list's own change handlers do not run for this selection.
        const bool blocked = m_areaList->blockSignals(true);
        m_areaList->setCurrentIndex(*outcome.select);
        m_areaList->blockSignals(blocked);
    }
    // The list's change action without marking the list as in use: zooming stays free while reports arrive.
    if (outcome.runChange) refreshCurrentArea();
    // The pending flag is written back for the next report.
    io->flags().ioPending = outcome.ioPending;

    // A stop clears the waveform inspection flag and the "IOCheck1" check mark.
    if (io->flags().stopFlag) {
        m_misc.waveformInspectionFlag = false;
        if (QAction* item = entry("IOCheck1")) item->setChecked(false);
    }
}
