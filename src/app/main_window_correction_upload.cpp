// TForm1: what the workbench's correction data upload needs of the main window: the port, the reader and the
// exchange lock, the speed entries, "Com Close", "Reconnect" and pollingEnabled.
#include <QAction>

#include "app/main_window.h"
#include "app/tool_seams.h"

class TForm1::CorrectionUploadHost : public avz::CorrectionUploadLink {
public:
    explicit CorrectionUploadHost(TForm1& f) : m_f(f), m_reader(f.m_services.reader) {}

    avz::Port& port() override { return m_f.m_services.link; }
    avz::ReaderGate& reader() override { return m_reader; }
    avz::ExchangeLock& lock() override { return m_f.m_exchangeLock; }
    std::string modelName() const override { return m_f.m_sensor.model.name; }
    bool disconnectChecked() const override { return m_f.m_disconnect->isChecked(); }
    int checkedBaud() const override { return m_f.checkedBaud(); }
    void selectSpeed(int baud) override {
        for (int s = 1; s <= 3; ++s)
            if (avz::kSpeeds[s - 1] == baud) m_f.changeSpeed(s);
    }
    void comClose() override { m_f.closeLink(); }
    void reconnect() override { m_f.reconnect(); }
    void enablePolling() override { m_f.m_link.flags.pollingEnabled = true; }
    void leaveReaderPaused() override {
        // The parked reader counts as this window's own suspension: the next port selection resumes it.
        if (m_f.m_services.reader) m_f.m_readerSuspended = true;
        // "Reconnect" selects the remembered port again, and so resumes the reader; with none remembered it
        // would do nothing while the link counts as connected.
        if (m_f.m_link.lastPort == 0) m_f.m_link.lastPort = m_f.checkedPortEntry();
    }

private:
    TForm1& m_f;
    avz::CurrentReaderGate m_reader;
};

avz::CorrectionUploadLink& TForm1::correctionUploadLink() {
    if (!m_correctionUploadLink) m_correctionUploadLink = std::make_shared<CorrectionUploadHost>(*this);
    return *m_correctionUploadLink;
}
