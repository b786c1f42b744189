// TForm1: the firmware commands of the menus ("mot To kvr file", "Standard (Recommended)", "Advanced", the
// update delay, "Cancel Update") and the window side of the upload.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCharFormat>
#include <QTextCursor>

#include "app/main_window.h"
#include "app/tool_seams.h"
#include "areas/numeric_input_window.h"
#include "firmware/srec_convert.h"
#include "firmware/update_options_window.h"
#include "record/data_record_window.h"
#include "sensor/version_window.h"
#include "tools/correction_record_window.h"
#include "tools/correction_window.h"
#include "tools/fram_editor_window.h"
#include "tools/io_check_window.h"
#include "tools/waveform_window.h"

// Answers the firmware upload's questions from the main window's entries, link and windows; it
// keeps a reference to the window, which owns it through m_firmwareHost.
class TForm1::FirmwareHost : public avz::FirmwareUpdateHost {
public:
    explicit FirmwareHost(TForm1& f) : m_f(f) {}

    bool disconnectChecked() const override { return m_f.m_disconnect->isChecked(); }
    // The "StandardUpdate" entry is used without a null check, so it must exist whenever the
    // upload asks.
    bool standardUpdateChecked() const override { return m_f.entry("StandardUpdate")->isChecked(); }
    void setStandardUpdateChecked(bool checked) override { m_f.entry("StandardUpdate")->setChecked(checked); }
    bool japanese() const override { return m_f.japaneseSelected(); }
    std::string modelName() const override { return m_f.m_sensor.model.name; }
    int updateDelayMs() const override { return m_f.m_misc.updateDelayMs; }
    avz::UpdateOptionsState updateOptions() const override {
        // Default options when the Advanced options window does not exist.
        return m_f.m_windows.form10 ? m_f.m_windows.form10->optionsState() : avz::UpdateOptionsState{};
    }
    void selectStandardInOptions() override {
        if (m_f.m_windows.form10) m_f.m_windows.form10->selectStandard();
    }

    int checkedBaud() const override { return m_f.checkedBaud(); }
    // The speed entries are numbered 1 to 3, entry s standing for kSpeeds[s - 1]; a baud equal to
    // kSpeeds[1] runs changeSpeed(2), and a baud not in the table changes nothing.
    void selectSpeed(int baud) override {
        for (int s = 1; s <= 3; ++s) {
            // As a click on the entry: the change checks it.
            if (avz::kSpeeds[s - 1] == baud) m_f.changeSpeed(s);
        }
    }
    std::string checkedPort() const override {
        // The port name is kept in the checked port entry's data; with no checked entry the name
        // is empty.
        const QAction* port = m_f.portEntry(m_f.checkedPortEntry());
        return port ? port->data().toString().toStdString() : std::string();
    }
    void closePort() override { m_f.m_services.link.close(); }
    void reopenPort(const std::string& port) override {
        // An empty name leaves the port closed; otherwise it opens at the baud checked at this
        // moment.
        if (!port.empty()) m_f.m_services.link.open(port, m_f.checkedBaud());
    }
    void comClose() override { m_f.closeLink(); }
    void reconnect() override { m_f.reconnect(); }
    // Only the connected flag is cleared; the port itself is not touched.
    void clearConnected() override { m_f.m_link.flags.connected = false; }
    void leaveReaderPaused() override {
        // The parked reader counts as this window's own suspension: the next port selection resumes it.
        if (m_f.m_services.reader) m_f.m_readerSuspended = true;
    }

    void setProgressMax(int max) override { m_f.m_progress->setMaximum(max); }
    void setProgress(int position) override { m_f.m_progress->setValue(position); }
    void setStatusText(const std::string& text) override {
        m_f.setPanelText(0, QString::fromStdString(text));
        // repaint paints the panel at once rather than at the next event loop pass, so the status
        // text shows before control returns to the loop.
        m_f.m_panels[0]->repaint();
    }
    void showUpdatingPicture() override { m_f.showConnectionPicture(avz::ConnectionPicture::Updating); }
    void checkFiveMeterBox() override { m_f.setFiveMeterBox(true); }
    // The main window and each existing secondary window follow the flag; form12, the mode select
    // window, is left out of the list.
    void setWindowsEnabled(bool enabled) override {
        m_f.setEnabled(enabled);
        const SecondaryWindows& w = m_f.m_windows;
        // The mode select window stays usable.
        for (QWidget* window : std::initializer_list<QWidget*>{w.form3, w.form4, w.form5, w.form6, w.form7,
                                                               w.form8, w.form9, w.form10, w.form11})
            if (window) window->setEnabled(enabled);
    }

    // Whether replies are logged follows the "Buffer1" check mark.
    bool receiveLogShown() const override { return m_f.entry("Buffer1")->isChecked(); }
    void receiveLog(const std::string& reply) override {
        // Each reply is followed by a blank line in the log.
        m_f.appendLogReply(QString::fromStdString(reply) + "\r\n\r\n");
    }
    void errorLog(const std::string& title, const std::string& command, const std::string& reply) override {
        m_f.appendErrorLog(QString::fromStdString(avz::errorLogText(title, command, reply)));
    }

private:
    TForm1& m_f;
};

// Built on first use and kept, so every caller shares one host.
avz::FirmwareUpdateHost& TForm1::firmwareHost() {
    if (!m_firmwareHost) m_firmwareHost = std::make_shared<FirmwareHost>(*this);
    return *m_firmwareHost;
}

void TForm1::attachFirmwareWindow() {
    // A second call does nothing: the reader gate created below marks the window as attached.
    if (m_updateReader) return;
    m_updateReader = std::make_shared<avz::CurrentReaderGate>(m_services.reader);
    // The host is created now, before the first upload asks for it.
    firmwareHost();
    using Handler = void (TForm1::*)();
    // Menu entries by object name with their handlers; an entry not found is skipped.
    static const struct {
        const char* name;
        Handler handler;
    } kEntries[] = {{"motfile1", &TForm1::motfile1Click},
                    {"StandardUpdate", &TForm1::StandardUpdateClick},
                    {"AdvancedUpdate", &TForm1::AdvancedUpdateClick},
                    {"N01", &TForm1::N01Click},
                    {"N51", &TForm1::N51Click},
                    {"N101", &TForm1::N101Click},
                    {"N201", &TForm1::N201Click},
                    {"N301", &TForm1::N301Click},
                    {"N401", &TForm1::N401Click},
                    {"N501", &TForm1::N501Click},
                    {"CancelUpdate1", &TForm1::CancelUpdate1Click}};
    for (const auto& e : kEntries)
        if (QAction* a = entry(e.name)) connect(a, &QAction::triggered, this, e.handler);
    if (TForm10* options = m_windows.form10) {
        // "Update" runs the menu item as a click on it would: the check mark toggles, then the upload runs.
        connect(options, &TForm10::updateRequested, this, [this] { entry("StandardUpdate")->trigger(); });
        // The options window reads the shutting-down flag through this at the moment it asks.
        options->setShuttingDownQuery([this] { return m_link.flags.shuttingDown.load(); });
    }
}

// Appends text in red at the end of the memo; a new block is started only when the memo already
// holds text, so the first entry does not begin with an empty line.
void TForm1::appendErrorLog(const QString& text) {
    QTextCursor cursor(m_memo1->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    if (!m_memo1->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text, red);
}

void TForm1::motfile1Click() {
    // The conversion runs through the dialogs; the progress bar is then reset to zero.
    avz::motToKvr(m_services.dialogs);
    m_progress->setValue(0);
}

void TForm1::StandardUpdateClick() {
    // The pump and the context refer to the window's members and live only for this call.
    avz::ClosingPump pump(m_services.pump, m_link.flags);
    avz::FirmwareUpdateContext ctx{m_services.link, pump,           m_services.dialogs,
                                   *m_updateReader, m_exchangeLock, firmwareHost()};
    avz::standardUpdate(ctx);
    // After the upload the reader gets the current inputs again.
    pushReaderInputs();
}

void TForm1::AdvancedUpdateClick() {
    if (!m_windows.form10) return;
    m_windows.form10->show();
    // The options window opens with the standard choice selected.
    m_windows.form10->selectStandard();
}

// Each delay entry only stores its value in milliseconds, from 0 to 50; updateDelayMs hands it to
// the upload.
void TForm1::N01Click() {
    m_misc.updateDelayMs = 0;
}
void TForm1::N51Click() {
    m_misc.updateDelayMs = 5;
}
void TForm1::N101Click() {
    m_misc.updateDelayMs = 10;
}
void TForm1::N201Click() {
    m_misc.updateDelayMs = 20;
}
void TForm1::N301Click() {
    m_misc.updateDelayMs = 30;
}
void TForm1::N401Click() {
    m_misc.updateDelayMs = 40;
}
void TForm1::N501Click() {
    m_misc.updateDelayMs = 50;
}

void TForm1::CancelUpdate1Click() {
    // Cancelling goes through the link only; no window state changes here.
    avz::cancelUpdate(m_services.link);
}
