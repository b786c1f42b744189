// The reader thread hands the port to a blocking exchange at the end of a batch: Area Read through the real
// TRead and SerialLink against avuzevi-sim, paced at 115200 baud, with what the sensor received logged.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/qt_pump.h"
#include "areas/area_transfer.h"
#include "link/serial_link.h"
#include "link/tread.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"

namespace avz {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

long msBetween(Clock::time_point a, Clock::time_point b) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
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

class Host : public AreaTransferHost {
public:
    explicit Host(LinkFlags& flags) : m_flags(flags) {}
    bool connected() const override { return true; }
    bool japanese() const override { return false; }
    void closeIoCheckWindow() override {}
    bool setArea() override { return true; }
    void refreshCurrentArea() override {}
    void setWatchdogExpired() override { m_flags.watchdogExpired = true; }
    void setProgressMax(int) override {}
    void setProgress(int) override {}

private:
    LinkFlags& m_flags;
};

// Answers OK and notes when, and how much the sensor had received by then.
class TimedDialogs : public test::ScriptedDialogs {
public:
    explicit TimedDialogs(fs::path log) : m_log(std::move(log)) {}
    Answer message(const std::string& text, const std::string& caption, Buttons b, Icon i) override {
        const Answer a = ScriptedDialogs::message(text, caption, b, i);
        at.push_back(Clock::now());
        logSize.push_back(readFile(m_log).size());
        return a;
    }
    std::vector<Clock::time_point> at;
    std::vector<std::size_t> logSize;

private:
    fs::path m_log;
};

// Watches the sensor's log from another thread for the moment a text first arrives.
class LogWatch {
public:
    LogWatch(fs::path log, std::string what) : m_log(std::move(log)), m_what(std::move(what)) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (readFile(m_log).find(m_what) != std::string::npos) {
                    m_seenAt = Clock::now();
                    m_seen = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    ~LogWatch() {
        m_stop = true;
        m_thread.join();
    }
    bool seen() const { return m_seen; }
    Clock::time_point seenAt() const { return m_seenAt; }

private:
    fs::path m_log;
    std::string m_what;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    Clock::time_point m_seenAt{};
    std::thread m_thread;
};

TEST(ReaderHandOverE2E, AreaReadTakesThePortAtTheEndOfABatch) {
    const fs::path dir = fs::temp_directory_path() / "handover_e2e";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "sent";
    test::SimProcess sim({"--baud", "115200", "--pace", "--log", log.string()});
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
    TimedDialogs dialogs(log);
    ExchangeLock lock;
    Host host(flags);
    AreaTransferContext ctx{link, pump, dialogs, reader, lock, host};
    SensorModel model;
    model.name = "KVR-38PT";
    model.areaCount = 31;
    model.scanAngle = 270;
    AreaTable table;
    table.count = 31;

    // The times are real: on a loaded machine one attempt may be slowed down by others, so the best of up to
    // three counts. Every attempt keeps the port rules.
    long bestFirstMs = 1 << 30, bestReadMs = 1 << 30;
    for (int attempt = 0; attempt < 3 && (bestFirstMs > 300 || bestReadMs > 1000); ++attempt) {
        fs::remove(log);
        dialogs.shown.clear();
        dialogs.at.clear();
        dialogs.logSize.clear();
        dialogs.answer(Answer::Ok);
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(log).find("$G\n") != std::string::npos; }, 5000));
        const int parksBefore = reader.batchEndParks();
        LogWatch firstRead(log, "$FR11\n");
        const AreaTransferResult result = areaRead(ctx, table, model);
        ASSERT_TRUE(firstRead.seen());
        ASSERT_EQ(dialogs.at.size(), 2u);
        const long toFirstMs = msBetween(dialogs.at[0], firstRead.seenAt());
        const long readMs = msBetween(dialogs.at[0], dialogs.at[1]);
        const std::string sent = readFile(log);
        const std::size_t first = sent.find("$FR11\n");
        const std::size_t last = sent.find("$FR18\n");
        ASSERT_NE(last, std::string::npos);
        const std::string_view beforeExchange =
            std::string_view(sent).substr(dialogs.logSize[0], first - dialogs.logSize[0]);
        const std::string_view exchange = std::string_view(sent).substr(first, last + 6 - first);
        std::cout << "OK to first $FR11: " << toFirstMs << " ms; Area Read: " << readMs
                  << " ms; polls after OK: " << countOf(beforeExchange, "$G\n")
                  << "; polls during the exchange: " << countOf(exchange, "$G\n") << "\n";
        EXPECT_EQ(result, AreaTransferResult::Complete);
        EXPECT_EQ(dialogs.shown.back(),
                  (test::Shown{"AREA READING COMPLETE.", "AREA", Buttons::Ok, Icon::Information}));
        // The exchange waited for at most the one batch that was in flight when OK was answered, and the reader
        // parked because it was asked to, not because a time-out ran out.
        EXPECT_LE(countOf(beforeExchange, "$G\n"), 1u) << beforeExchange;
        EXPECT_EQ(reader.batchEndParks(), parksBefore + 1);
        // From the first block to the last, the sensor heard nothing but the exchange.
        EXPECT_EQ(countOf(exchange, "\n"), 8u) << exchange;
        bestFirstMs = std::min(bestFirstMs, toFirstMs);
        bestReadMs = std::min(bestReadMs, readMs);
    }
    EXPECT_LE(bestFirstMs, 300);
    EXPECT_LE(bestReadMs, 1000);

    // Polling goes on afterwards, with a fresh version request.
    const int scans = gui.scans;
    EXPECT_TRUE(QTest::qWaitFor([&] { return gui.scans >= scans + 3; }, 5000));
    const std::string sent = readFile(log);
    EXPECT_NE(sent.find("V\n", sent.find("$FR18\n")), std::string::npos);
    flags.shuttingDown = true;
}

}  // namespace
}  // namespace avz
