// A 16-block firmware upload to the simulated sensor served on a pseudo terminal with pacing at 19200 baud,
// against the ideal: every byte both ways at ten bits, plus the 3000 ms preparation, the 100 ms start wait
// and the update delays. Prints both and their ratio; the goal is at most 1.15.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/sleep_pump.h"
#include "firmware/firmware_upload.h"
#include "link/serial_link.h"
#include "sim/pty_server.h"
#include "sim/simulated_sensor.h"

namespace {

// Serves as the link's opening speed, as the speed Host reports as checked, and as the divisor
// that turns the counted bytes into line time in main.
constexpr int kBaud = 19200;
// The image holds this many 256-byte blocks, addressed 0x100 apart from 0xA0000, so the last one
// starts at 0xA0F00.
constexpr int kBlocks = 16;

// The line as the upload uses it, counting the bytes that cross it.
class CountingPort : public avz::Port {
public:
    // Every call is forwarded to the inner port unchanged; only write and read add to the totals,
    // and the inner port must outlive this wrapper.
    explicit CountingPort(avz::Port& inner) : m_inner(inner) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    void write(std::string_view bytes) override {
        sent += bytes.size();
        m_inner.write(bytes);
    }
    int available() override { return m_inner.available(); }
    int read(char* buf, int n) override {
        const int got = m_inner.read(buf, n);
        // Only positive results are added, so a read that returns zero or a negative value leaves
        // the count as it was.
        if (got > 0) received += static_cast<std::size_t>(got);
        return got;
    }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }

    // These totals run from construction, so they include the preparation exchanges as well as the
    // blocks; main turns their sum into line time.
    std::size_t sent = 0;
    std::size_t received = 0;

private:
    avz::Port& m_inner;
};

class Dialogs : public avz::Dialogs {
public:
    // Answers every prompt at once so the update runs unattended.
    explicit Dialogs(std::string image) : m_image(std::move(image)) {}
    avz::Answer message(const std::string& text, const std::string&, avz::Buttons buttons,
                        avz::Icon) override {
        // The rfind at position 0 is a prefix test: any message beginning with kUpdateComplete
        // marks success, and main requires it together with the Complete outcome.
        if (text.rfind(avz::kUpdateComplete, 0) == 0) complete = true;
        return buttons == avz::Buttons::YesNo ? avz::Answer::Yes : avz::Answer::Ok;
    }
    // The file prompt always yields the generated image, while any save prompt behaves as if
    // cancelled.
    std::optional<std::string> openFile(const avz::FileDialogSpec&) override { return m_image; }
    std::optional<std::string> saveFile(const avz::FileDialogSpec&) override { return std::nullopt; }
    bool complete = false;

private:
    std::string m_image;
};

// The window side reduced to nothing: the link stays at 19200 and nothing is reconnected.
class Host : public avz::FirmwareUpdateHost {
public:
    bool disconnectChecked() const override { return false; }
    bool standardUpdateChecked() const override { return m_checked; }
    void setStandardUpdateChecked(bool checked) override { m_checked = checked; }
    bool japanese() const override { return false; }
    std::string modelName() const override { return "KVR-38PT"; }
    // Returning zero makes the update delays zero, which is why the ideal in main adds nothing for
    // them.
    int updateDelayMs() const override { return 0; }
    avz::UpdateOptionsState updateOptions() const override { return {}; }
    void selectStandardInOptions() override {}
    int checkedBaud() const override { return kBaud; }
    void selectSpeed(int) override {}
    std::string checkedPort() const override { return {}; }
    void closePort() override {}
    void reopenPort(const std::string&) override {}
    void comClose() override {}
    void reconnect() override {}
    void clearConnected() override {}
    void leaveReaderPaused() override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void setStatusText(const std::string&) override {}
    void showUpdatingPicture() override {}
    void checkFiveMeterBox() override {}
    void setWindowsEnabled(bool) override {}
    bool receiveLogShown() const override { return false; }
    void receiveLog(const std::string&) override {}
    void errorLog(const std::string& title, const std::string&, const std::string&) override {
        std::fprintf(stderr, "%s\n", title.c_str());
    }

private:
    // Starts checked, so the standard update is selected from the outset.
    bool m_checked = true;
};

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path image =
        fs::temp_directory_path() / ("avz-upload-bench-" + std::to_string(::getpid()) + ".kvr");
    {
        // The inner scope closes the stream, flushing the image to disk before the upload reads
        // it.
        std::ofstream out(image, std::ios::binary);
        for (int k = 0; k < kBlocks; ++k) {
            std::uint8_t data[256];
            // The byte values wrap to 8 bits; for example, block 1, byte 1 gives 1*31 + 1*7 = 38.
            for (int i = 0; i < 256; ++i) data[i] = static_cast<std::uint8_t>(k * 31 + i * 7);
            const auto block = avz::makeImageBlock(0xA0000 + 0x100u * static_cast<std::uint32_t>(k), data);
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
        }
    }
    avz::sim::SimulatedSensor sensor;
    avz::sim::PtyOptions pty;
    // Pacing is on so the replies arrive at line speed, which is what the ten-bits-a-byte ideal
    // assumes.
    pty.pace = true;
    avz::sim::PtyServer server(sensor, pty);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "simulated sensor: %s\n", error.c_str());
        return 1;
    }
    avz::SerialLink link;
    if (!link.open(server.path(), kBaud)) {
        std::fprintf(stderr, "%s\n", link.lastError().c_str());
        return 1;
    }
    CountingPort port(link);
    avz::SleepPump pump;
    Dialogs dialogs(image.string());
    Host host;
    avz::NoReader reader;
    avz::ExchangeLock lock;
    // The context holds references to these locals, so all of them must live until standardUpdate
    // returns.
    avz::FirmwareUpdateContext ctx{port, pump, dialogs, reader, lock, host};

    const auto start = std::chrono::steady_clock::now();
    const avz::UpdateOutcome outcome = avz::standardUpdate(ctx);
    const double tookMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The server is stopped and the image removed before the outcome is checked, so both are
    // cleaned up on failure as well.
    server.stop();
    fs::remove(image);
    if (outcome != avz::UpdateOutcome::Complete || !dialogs.complete) {
        std::fprintf(stderr, "the upload did not complete\n");
        return 1;
    }
    // Ten bits a byte at kBaud; for example, 4000 bytes give 4000 * 10 * 1000 / 19200 ≈ 2083 ms.
    const double lineMs = static_cast<double>(port.sent + port.received) * 10.0 * 1000.0 / kBaud;
    const double idealMs = lineMs + avz::kPreparationTurns * avz::kPreparationTurnMs + 100.0;
    std::printf("%d blocks: %zu bytes sent, %zu received (%.0f ms on the line)\n", kBlocks, port.sent,
                port.received, lineMs);
    // The goal is only printed; the exit status is 0 whatever the ratio.
    std::printf("upload: %.0f ms, ideal: %.0f ms, ratio %.3f (goal <= 1.15)\n", tookMs, idealMs,
                tookMs / idealMs);
    return 0;
}
