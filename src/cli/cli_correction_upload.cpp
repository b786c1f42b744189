// avuzevi-cli "correction upload" over the upload core, the program's spreadsheet and the serial link.
#include "cli/cli_correction_upload.h"

#include "link/command_catalogue.h"
#include "link/serial_link.h"
#include "link/speed_change.h"
#include "sheet/xlsx_spreadsheet.h"
#include "tools/correction_upload.h"

namespace avz::cli {

namespace {

// The workbook named on the command line is the file chosen; messages go to the console.
class WorkbookDialogs : public Dialogs {
public:
    // Keeps a reference to the console dialogs, which must outlive this object, and its own copy
    // of the workbook path.
    WorkbookDialogs(Dialogs& console, std::string workbook)
        : m_console(console), m_workbook(std::move(workbook)) {}
    // Every message is passed on unchanged, so the upload's questions are asked and answered on
    // the console.
    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        return m_console.message(text, caption, buttons, icon);
    }
    // Any open-file request gets the workbook path, whatever its spec asks for. The upload
    // therefore reads the workbook named on the command line without a prompt.
    std::optional<std::string> openFile(const FileDialogSpec&) override { return m_workbook; }
    // No save path is ever given.
    std::optional<std::string> saveFile(const FileDialogSpec&) override { return std::nullopt; }

private:
    Dialogs& m_console;
    std::string m_workbook;
};

// The program's side in a shell: the one link, no reader thread, the speed changed by the speed command and a
// reopen, "Reconnect" as a detection on the same port.
class CliUploadLink : public CorrectionUploadLink {
public:
    // The port and baud are copied from the session when this object is built. selectSpeed and
    // reconnect use these copies, so later changes in the session do not reach them.
    CliUploadLink(SerialLink& link, Pump& pump, CliSession& session, std::string model, std::FILE* out,
                  std::FILE* err)
        : m_link(link),
          m_pump(pump),
          m_session(session),
          m_model(std::move(model)),
          m_port(session.port()),
          m_baud(session.baud()),
          m_out(out),
          m_err(err) {}

    Port& port() override { return m_link; }
    ReaderGate& reader() override { return m_reader; }
    ExchangeLock& lock() override { return m_lock; }
    std::string modelName() const override { return m_model; }
    // Reports a disconnect once the link is closed, for example after comClose.
    bool disconnectChecked() const override { return !m_link.isOpen(); }
    int checkedBaud() const override { return m_baud; }
    // The speed request goes out on the link as it is open now, at the old rate. Only after that
    // is the new rate recorded and the same port opened again at it.
    void selectSpeed(int baud) override {
        requestSpeedChange(m_link, m_pump, CommandCatalogue{}, baud);
        m_baud = baud;
        m_link.open(m_port, m_baud);
    }
    void comClose() override { m_link.close(); }
    // Detection is retried on the captured port only. The result is printed, to stdout as the
    // model or to stderr as a failure, and nothing is returned to the upload.
    void reconnect() override {
        if (m_session.detectOne(m_port))
            std::fprintf(m_out, "model: %s\n", m_session.identity().model.name.c_str());
        else
            std::fprintf(m_err, "Reconnect: no sensor answered on %s\n", m_port.c_str());
    }
    // Both are empty because the reader is a NoReader and no polling thread runs.
    void enablePolling() override {}
    void leaveReaderPaused() override {}

private:
    SerialLink& m_link;
    Pump& m_pump;
    CliSession& m_session;
    std::string m_model;
    std::string m_port;
    int m_baud;
    std::FILE* m_out;
    std::FILE* m_err;
    NoReader m_reader;
    ExchangeLock m_lock;
};

// The window's side: the degree printed when it is chosen, "hCom=NULL" reported; nothing closes it.
class CliUploadWindow : public CorrectionUploadWindow {
public:
    // The sensor text is split by position. For example, "S0500000" gives the letter "S", the lot
    // "050" and the serial "0000".
    CliUploadWindow(std::string sensor, std::FILE* out, std::FILE* err)
        : m_sensor(std::move(sensor)), m_out(out), m_err(err) {}
    // Only the no-port label is printed, to stderr; every other status text is dropped.
    void setStatusLabel(const std::string& text) override {
        if (text == kUploadLabelNoPort) std::fprintf(m_err, "%s\n", text.c_str());
    }
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    // Flushed so the chosen degree shows at once while the upload goes on.
    void setDegree(int degree) override {
        std::fprintf(m_out, "degree: %d\n", degree);
        std::fflush(m_out);
    }
    void setUploadEnabled(bool) override {}
    void bringToFront() override {}
    void focusGrid() override {}
    // An abort is never requested, so the upload runs until it ends by itself.
    bool abortRequested() const override { return false; }
    void clearAbortRequest() override {}
    std::string sensorLetter() const override { return m_sensor.substr(0, 1); }
    // Characters 1 to 3, or fewer when the text is short: "S05" gives "05", and a one-character
    // text gives an empty lot.
    std::string sensorLot() const override {
        return m_sensor.size() > 1 ? m_sensor.substr(1, 3) : std::string();
    }
    // Everything from index 4 on; a text of four characters or fewer gives an empty serial.
    std::string sensorSerial() const override {
        return m_sensor.size() > 4 ? m_sensor.substr(4) : std::string();
    }

private:
    std::string m_sensor;
    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace

// args[0] is the subcommand word and is skipped. Exit codes are 2 for usage, 1 for a detection,
// model or upload failure, and 0 when the upload completes.
int correctionUpload(const std::vector<std::string>& args, FirmwareCli& cli, std::string& why) {
    const char* kUsage = "correction upload takes WORKBOOK.xlsx [--sensor S0500000]";
    std::string workbook;
    std::string sensor = "S0500000";
    // A second positional argument, an empty argument, an unknown option or a "--sensor" with no
    // value after it all end in the usage message.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--sensor" && i + 1 < args.size()) {
            sensor = args[++i];
        } else if (workbook.empty() && !args[i].empty() && args[i].rfind("--", 0) != 0) {
            workbook = args[i];
        } else {
            why = kUsage;
            return 2;
        }
    }
    if (workbook.empty()) {
        why = kUsage;
        return 2;
    }
    SerialLink link;
    CliSession session(link, cli.pump, cli.dialogs, cli.searchPorts);
    SensorModel model;
    // A failed detection exits with 1 without any message printed here.
    if (!cli.detect(session, model)) return 1;
    // The model is checked before any adapter is built or the workbook is touched.
    if (!correctionUploadAvailable(model.name)) {
        std::fprintf(cli.io.out, "not available for %s\n", model.name.c_str());
        return 1;
    }
    // These adapters hold references to the link, the session and the console streams, all of
    // which live in this frame for as long as the upload runs.
    WorkbookDialogs dialogs(cli.dialogs, workbook);
    CliUploadLink uploadLink(link, cli.pump, session, model.name, cli.io.out, cli.io.err);
    CliUploadWindow window(sensor, cli.io.out, cli.io.err);
    CorrectionUpload upload(cli.pump, dialogs, uploadLink, window);
    XlsxOptions options;
    options.pump = &cli.pump;
    XlsxSpreadsheet sheet(options);
    // Button2Click drives the whole upload against the sheet. Any outcome other than Complete
    // gives exit 1.
    if (upload.Button2Click(sheet) != CorrectionUploadOutcome::Complete) return 1;
    std::fprintf(cli.io.out, "blocks: %d\n", upload.blocksWritten());
    return 0;
}

}  // namespace avz::cli
