// avuzevi-cli "firmware" commands.
#include "cli/cli_firmware.h"

#include <cstdlib>
#include <sstream>

#include "firmware/firmware_upload.h"
#include "firmware/srec_convert.h"
#include "link/command_catalogue.h"
#include "link/serial_link.h"
#include "link/speed_change.h"

namespace avz::cli {

namespace {

// The only values --delay accepts, in milliseconds.
constexpr int kDelays[] = {0, 5, 10, 20, 30, 40, 50};

// The upload's dialogs from a shell: the image named on the command line is the file chosen, and the
// completion message is noticed.
class UploadDialogs : public Dialogs {
public:
    // Holds the inner dialogs by reference and its own copy of the image path.
    UploadDialogs(Dialogs& inner, std::string image) : m_inner(inner), m_image(std::move(image)) {}

    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        // Completion is noticed only when the caption is exactly "FIRMWARE UPDATE" and the text
        // begins with kUpdateComplete. The message is still forwarded, and upload() turns
        // completeShown into its exit code.
        if (caption == "FIRMWARE UPDATE" && text.rfind(kUpdateComplete, 0) == 0) completeShown = true;
        return m_inner.message(text, caption, buttons, icon);
    }
    // Any open-file request gets the image path named on the command line.
    std::optional<std::string> openFile(const FileDialogSpec&) override { return m_image; }
    std::optional<std::string> saveFile(const FileDialogSpec&) override { return std::nullopt; }

    bool completeShown = false;

private:
    Dialogs& m_inner;
    std::string m_image;
};

// The window side of the upload for a shell: the options window as --advanced describes it, the speed changed
// by the speed command and a reopen, status texts and error entries as lines on stderr.
class CliUpdateHost : public FirmwareUpdateHost {
public:
    // The port and baud are captured from the session at construction. selectSpeed and reconnect
    // use these copies, while reopenPort uses the port it is given.
    CliUpdateHost(SerialLink& link, Pump& pump, CliSession& session, const SensorModel& model, int delayMs,
                  UpdateOptionsState options, std::FILE* out, std::FILE* err)
        : m_link(link),
          m_pump(pump),
          m_session(session),
          m_model(model),
          m_delayMs(delayMs),
          m_options(options),
          m_port(session.port()),
          m_baud(session.baud()),
          m_out(out),
          m_err(err) {}

    // A port closed by closePort is not reported as a disconnect until reopenPort clears the
    // restart flag.
    bool disconnectChecked() const override { return !m_link.isOpen() && !m_restarting; }
    bool standardUpdateChecked() const override { return m_checked; }
    void setStandardUpdateChecked(bool checked) override { m_checked = checked; }
    bool japanese() const override { return false; }
    std::string modelName() const override { return m_model.name; }
    int updateDelayMs() const override { return m_delayMs; }
    UpdateOptionsState updateOptions() const override { return m_options; }
    // Only the local copy changes, so updateOptions reports the standard update from then on.
    void selectStandardInOptions() override { m_options.advanced = false; }

    int checkedBaud() const override { return m_baud; }
    // The request is sent at the current rate, and only after that is the port reopened at the new
    // one.
    void selectSpeed(int baud) override {
        const CommandCatalogue commands;
        requestSpeedChange(m_link, m_pump, commands, baud);
        m_baud = baud;
        m_link.open(m_port, m_baud);
    }
    std::string checkedPort() const override { return m_port; }
    void closePort() override {
        m_restarting = true;
        m_link.close();
    }
    // Opens the given port, which may differ from the captured one, at the last selected baud, and
    // ends the restart.
    void reopenPort(const std::string& port) override {
        m_restarting = false;
        m_link.open(port, m_baud);
    }
    void comClose() override { m_link.close(); }
    void reconnect() override {
        if (m_session.detectOne(m_port))
            std::fprintf(m_out, "model: %s\n", m_session.identity().model.name.c_str());
        else
            std::fprintf(m_err, "Reconnect: no sensor answered on %s\n", m_port.c_str());
    }
    void clearConnected() override {}
    void leaveReaderPaused() override {}

    void setProgressMax(int) override {}
    void setProgress(int) override {}
    // A text equal to the last one is skipped. An empty text is stored but not printed, so the
    // same text sent again after an empty one prints again.
    void setStatusText(const std::string& text) override {
        if (text == m_status) return;
        m_status = text;
        if (!text.empty()) std::fprintf(m_err, "%s\n", text.c_str());
    }
    void showUpdatingPicture() override {}
    void checkFiveMeterBox() override {}
    void setWindowsEnabled(bool) override {}

    bool receiveLogShown() const override { return false; }
    void receiveLog(const std::string&) override {}
    // Trailing newlines are stripped from the command. A title "T", command "X\n" and reply "R"
    // print as "T command: X reply: R"; with an empty command only the title is printed.
    void errorLog(const std::string& title, const std::string& command, const std::string& reply) override {
        std::string line = title;
        if (!command.empty()) {
            std::string c = command;
            while (!c.empty() && c.back() == '\n') c.pop_back();
            line += " command: " + c + " reply: " + reply;
        }
        std::fprintf(m_err, "%s\n", line.c_str());
    }

private:
    SerialLink& m_link;
    Pump& m_pump;
    CliSession& m_session;
    const SensorModel& m_model;
    int m_delayMs;
    UpdateOptionsState m_options;
    std::string m_port;
    int m_baud;
    std::FILE* m_out;
    std::FILE* m_err;
    std::string m_status;
    bool m_checked = true;  // the click on the menu item put the check mark
    bool m_restarting = false;
};

// The four area flags are cleared first, then set for each name in the list. Empty items such as
// "C0000,,FE000" or a trailing comma are skipped, and an empty list leaves advanced on with all
// four flags off.
bool parseAdvanced(const std::string& list, UpdateOptionsState& options, std::string& why) {
    options.shown = true;
    options.advanced = true;
    // Started from the window's "Update": its button is off while the upload runs.
    options.updateButtonEnabled = false;
    options.c0000 = options.d0000 = options.fa000 = options.fe000 = false;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        if (item == "C0000")
            options.c0000 = true;
        else if (item == "D0000")
            options.d0000 = true;
        else if (item == "FA000")
            options.fa000 = true;
        else if (item == "FE000")
            options.fe000 = true;
        else if (!item.empty()) {
            why = "--advanced takes a comma list of C0000, D0000, FA000 and FE000";
            return false;
        }
    }
    return true;
}

// args[0] is "upload". Exit codes are 2 for usage, 1 when detection fails or the completion
// message never appears, and 0 otherwise.
int upload(const std::vector<std::string>& args, FirmwareCli& cli, std::string& why) {
    std::string image;
    int delayMs = 0;
    UpdateOptionsState options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--advanced" && i + 1 < args.size()) {
            if (!parseAdvanced(args[++i], options, why)) return 2;
        } else if (args[i] == "--delay" && i + 1 < args.size()) {
            char* end = nullptr;
            const std::string& v = args[++i];
            const long ms = std::strtol(v.c_str(), &end, 10);
            bool known = false;
            // The value must be non-empty, read to its end by strtol and equal to one entry of
            // kDelays. "5" passes, while "5ms" stops at 'm' and is rejected.
            for (const int d : kDelays) known = known || (!v.empty() && *end == '\0' && ms == d);
            if (!known) {
                why = "--delay takes 0, 5, 10, 20, 30, 40 or 50";
                return 2;
            }
            delayMs = static_cast<int>(ms);
        } else if (image.empty() && args[i].rfind("--", 0) != 0) {
            image = args[i];
        } else {
            why = "firmware upload takes IMAGE.kvr [--advanced LIST] [--delay MS]";
            return 2;
        }
    }
    if (image.empty()) {
        why = "firmware upload needs IMAGE.kvr";
        return 2;
    }
    SerialLink link;
    CliSession session(link, cli.pump, cli.dialogs, cli.searchPorts);
    SensorModel model;
    if (!cli.detect(session, model)) return 1;
    UploadDialogs dialogs(cli.dialogs, image);
    CliUpdateHost host(link, cli.pump, session, model, delayMs, options, cli.io.out, cli.io.err);
    NoReader reader;
    ExchangeLock lock;
    FirmwareUpdateContext ctx{link, cli.pump, dialogs, reader, lock, host};
    // The exit code comes only from whether the completion message was shown.
    standardUpdate(ctx);
    return dialogs.completeShown ? 0 : 1;
}

// A read failure or an image fault is shown as a message box and gives exit 1. Otherwise the block
// count is printed and, when there are blocks, the range from the first block's address to 0xFF
// past the last one: a last block at 0x1F000 ends the range at 0x1F0FF.
int check(const std::string& path, FirmwareCli& cli) {
    FileBytes file = readWholeFile(path);
    std::optional<std::string> fault;
    if (!file.message.empty())
        fault = file.message;
    else
        fault = checkImage(file.bytes);
    if (fault) {
        cli.dialogs.message(*fault, kPlainCaption, Buttons::Ok, Icon::None);
        return 1;
    }
    const FirmwareImage image(std::move(file.bytes));
    std::fprintf(cli.io.out, "blocks: %zu\n", image.blockCount());
    if (image.blockCount() > 0)
        std::fprintf(cli.io.out, "range: 0x%s..0x%s\n", hex5(image.address(0)).c_str(),
                     hex5(image.address(image.blockCount() - 1) + 0xFF).c_str());
    return 0;
}

// Needs an explicit port; an empty one is a usage error.
int cancel(FirmwareCli& cli, std::string& why) {
    if (cli.port.empty()) {
        why = "firmware cancel needs --port PATH";
        return 2;
    }
    SerialLink link;
    // Opens at the session baud, 19200 unless set otherwise.
    if (!link.open(cli.port, cli.baud)) {
        std::fprintf(cli.io.err, "COM ERROR 3:: COULD NOT OPEN PORT (%s)\n", link.lastError().c_str());
        return 1;
    }
    cancelUpdate(link);
    // The three characters leave the line before the port closes.
    cli.pump.sleepMs(50);
    return 0;
}

}  // namespace

// convert, check and cancel need exact argument counts, while upload parses its own options.
// convert exits with 0 only when the message it gets back is exactly kMotConverted.
int runFirmware(const std::vector<std::string>& args, FirmwareCli& cli, std::string& why) {
    const std::string sub = args.empty() ? std::string() : args[0];
    if (sub == "convert" && args.size() == 2) {
        const std::string message = convertMotFile(args[1]);
        cli.dialogs.message(message, kPlainCaption, Buttons::Ok, Icon::None);
        return message == kMotConverted ? 0 : 1;
    }
    if (sub == "check" && args.size() == 2) return check(args[1], cli);
    if (sub == "upload") return upload(args, cli, why);
    if (sub == "cancel" && args.size() == 1) return cancel(cli, why);
    why =
        "firmware takes convert IN.mot, check IMAGE.kvr, upload IMAGE.kvr [--advanced LIST] [--delay MS] "
        "or cancel";
    return 2;
}

}  // namespace avz::cli
