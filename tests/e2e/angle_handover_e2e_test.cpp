// The angle read-out takes the port from the real reader thread at the end of a batch and gives it back:
// TRead and SerialLink against avuzevi-sim, paced at 115200 baud, with what the sensor received logged.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/qt_pump.h"
#include "link/serial_link.h"
#include "link/tread.h"
#include "sim/sim_angle.h"
#include "support/fake_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"
#include "tools/angle_export.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::size_t countOf(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The window side the reader drives; Timer1 is a real timer, as in the program.
class Gui : public QObject, public ReaderOutputs {
public:
    explicit Gui(LinkFlags& flags) : m_flags(flags) {
        m_timer1.setSingleShot(true);
        QObject::connect(&m_timer1, &QTimer::timeout, this, [this] { watchdogExpiry(m_flags, *this); });
    }
    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int ms) override { m_timer1.start(ms); }
    void stopTimer1() override { m_timer1.stop(); }
    void startTimer4() override {}
    void stopTimer4() override {}
    void resetAfterWatchdog() override {}
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& r) override {
        if (r.text.find("$G") != std::string_view::npos) ++scans;
    }
    int scans = 0;

private:
    LinkFlags& m_flags;
    QTimer m_timer1;
};

class Host : public AngleExportHost {
public:
    bool connected() const override { return true; }
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    TextGrid& showRecordTable(int rows) override {
        table.resize(kAngleTableColumns, rows);
        return table;
    }
    void refreshRecordTable() override {}
    void putOnClipboard(const std::string&) override {}
    std::optional<std::string> angleTemplate(std::string&) override {
        return std::string("M0000_ANGLE.xlsx");
    }
    std::unique_ptr<Spreadsheet> newSpreadsheet() override {
        return std::make_unique<test::FakeSpreadsheet>();
    }
    TextGrid table;
};

TEST(AngleHandOverE2E, TheReadOutHasThePortToItselfAndPollingGoesOnAfterIt) {
    const fs::path dir = fs::current_path() / "angle_handover";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "sent";
    // Short records keep the paced run short; the exchange is told their length.
    test::SimProcess sim({"--model", "LDM-PT", "--baud", "115200", "--pace", "--log", log.string(),
                          "--angle-words", "10", "--angle-silent", "1", "2"});
    ASSERT_TRUE(sim.ok());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.path(), 115200)) << link.lastError();
    LinkFlags flags;
    flags.connected = true;
    flags.pollingEnabled = true;
    SharedReaderInputs inputs;
    Gui gui(flags);
    TRead reader(link, flags, inputs, gui);
    reader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui.scans >= 5; }, 10000));

    QtPump pump;
    test::ScriptedDialogs dialogs;
    ExchangeLock lock;
    Host host;
    AngleExportContext ctx{link, pump, dialogs, reader, lock, host};
    const int parksBefore = reader.batchEndParks();
    const auto started = std::chrono::steady_clock::now();
    const AngleExportResult result = exportAngles(ctx, AngleRecordSpec{30, 10});
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    std::cout << "angle read-out: " << tookMs << " ms\n";

    // Record 2 of the first series never came: one message after Timer7's 3000 ms, and the run went on.
    EXPECT_EQ(dialogs.shown,
              (std::vector<test::Shown>{{"TIMEOUT ERROR", "FRAM READ", Buttons::Ok, Icon::Error}}));
    EXPECT_GE(tookMs, 3000);
    EXPECT_EQ(result.firstRead(), 99);
    EXPECT_EQ(result.secondRead(), 100);
    EXPECT_EQ(result.end, AngleExportEnd::NotSaved);
    for (const int r : {1, 3, 100})
        EXPECT_EQ(host.table.cell(r, 10), std::to_string(sim::simAngleWord(1, r, 9)));
    EXPECT_EQ(host.table.cell(2, 1), "");
    EXPECT_EQ(host.table.cell(77, 781), std::to_string(sim::simAngleWord(2, 77, 0)));

    // The reader parked because it was asked to, at the end of a batch; from "$A1" to "$A0" the sensor heard
    // nothing but the read-out.
    EXPECT_EQ(reader.batchEndParks(), parksBefore + 1);
    std::string sent = readFile(log);
    const std::size_t first = sent.find("$A1\n");
    const std::size_t last = sent.find("$A0\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    const std::string_view exchange = std::string_view(sent).substr(first, last + 4 - first);
    EXPECT_EQ(countOf(exchange, "\n"), 202u) << exchange;
    EXPECT_EQ(countOf(exchange, "$A2\n"), 100u);
    EXPECT_EQ(countOf(exchange, "$A3\n"), 100u);

    // Polling goes on afterwards.
    const int scans = gui.scans;
    EXPECT_TRUE(QTest::qWaitFor([&] { return gui.scans >= scans + 3; }, 5000));
    sent = readFile(log);
    EXPECT_NE(sent.find("$G\n", sent.find("$A0\n")), std::string::npos);
    flags.shuttingDown = true;
}

}  // namespace
}  // namespace avz
