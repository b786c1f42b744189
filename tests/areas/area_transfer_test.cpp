// Area Read and Area Write against the simulated sensor on virtual time.
#include "areas/area_transfer.h"

#include <gtest/gtest.h>

#include <functional>

#include "area_print.h"
#include "sim/simulated_port.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz {
namespace {

using test::Shown;

// Every write with the time it went out.
class TapPort : public Port {
public:
    // Holds references only, so the wrapped port and the pump must outlive the tap. In Rig both
    // are declared before the tap, so they are built before it and destroyed after it.
    TapPort(Port& inner, const Pump& pump) : m_inner(inner), m_pump(pump) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    // Each write is stamped with the pump's virtual time before it is forwarded, so the stamp
    // marks when the command left. The timeout test measures its wait from this stamp, as the
    // message time minus the last write's atMs.
    void write(std::string_view bytes) override {
        writes.push_back({m_pump.nowMs(), std::string(bytes)});
        m_inner.write(bytes);
    }
    // Reads and purges pass straight through and are not logged; only outgoing bytes are recorded.
    int available() override { return m_inner.available(); }
    int read(char* buf, int n) override { return m_inner.read(buf, n); }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }

    // There is one entry per write call. commands() later names each entry by its first five
    // bytes.
    struct Write {
        std::int64_t atMs;
        std::string bytes;
    };
    std::vector<Write> writes;

private:
    Port& m_inner;
    const Pump& m_pump;
};

// Dialogs that also note when each message was shown.
class TimedDialogs : public test::ScriptedDialogs {
public:
    explicit TimedDialogs(const Pump& pump) : m_pump(pump) {}
    // Takes the stamp before the scripted base class supplies the answer, so shownAtMs[i] is the
    // time of the i-th message this class saw.
    Answer message(const std::string& text, const std::string& caption, Buttons b, Icon i) override {
        shownAtMs.push_back(m_pump.nowMs());
        return ScriptedDialogs::message(text, caption, b, i);
    }
    std::vector<std::int64_t> shownAtMs;

private:
    const Pump& m_pump;
};

// A reader thread that finishes its batch some time after the exchange starts waiting for it.
class FakeReader : public ReaderGate {
public:
    // The ready flag is a plain bool that the exchange sets through setPollReady and Rig's event
    // hook sets directly.
    bool pollReady() const override { return m_ready; }
    void setPollReady(bool ready) override { m_ready = ready; }
    // A reader that does not exist, or that is parked, counts as not running. The last test clears
    // m_exists to check that the exchange then neither suspends nor resumes it.
    bool running() const override { return m_exists && !m_suspended; }
    // Snapshots m_ready at the moment of suspension. This lets the first write test prove the
    // reader was parked only after its batch had ended.
    void suspend() override {
        ++suspends;
        readyWhenSuspended = m_ready;
        m_suspended = true;
    }
    // Only the suspended flag is cleared; m_ready stays as the exchange left it, and tests read it
    // back through pollReady.
    void resume() override {
        ++resumes;
        m_suspended = false;
    }

    // The fields are public so that Rig's event hook and the tests can drive and inspect the
    // reader directly.
    bool m_exists = true;
    bool m_ready = false;
    bool m_suspended = false;
    bool readyWhenSuspended = false;
    int suspends = 0;
    int resumes = 0;
};

// Every host callback only counts or records, so tests can check how often the exchange closed the
// I/O check window, validated input, refreshed, set the watchdog and moved the progress bar.
class FakeHost : public AreaTransferHost {
public:
    bool connected() const override { return isConnected; }
    bool japanese() const override { return isJapanese; }
    void closeIoCheckWindow() override { ++ioCheckClosed; }
    // Returning setAreaValid lets a test make the pre-write validation fail, which gives
    // InvalidInput, while the call is still counted.
    bool setArea() override {
        ++setAreaRuns;
        return setAreaValid;
    }
    void refreshCurrentArea() override { ++refreshes; }
    void setWatchdogExpired() override { ++watchdogs; }
    void setProgressMax(int max) override { progressMax = max; }
    // Every position is appended, so tests can check the first value, a middle one and the final
    // reset to 0.
    void setProgress(int position) override { progress.push_back(position); }

    bool isConnected = true;
    bool isJapanese = false;
    bool setAreaValid = true;
    // progressMax starts at -1 so a test can tell whether the exchange ever set a maximum.
    int ioCheckClosed = 0, setAreaRuns = 0, refreshes = 0, watchdogs = 0, progressMax = -1;
    std::vector<int> progress;
};

// Sets only the name, area count and scan angle; every other SensorModel member keeps its default.
SensorModel model(const std::string& name, int areas, int angle) {
    SensorModel m;
    m.name = name;
    m.areaCount = areas;
    m.scanAngle = angle;
    return m;
}

// Puts a simulated sensor behind a simulated port clocked by the virtual pump and taps that port.
// It bundles the fakes into the context both transfers take. The default is a 31-area, 180-degree
// model.
struct Rig {
    explicit Rig(sim::SimOptions options = {}, SensorModel m = model("KVR-38PT", 31, 180))
        : sensor(std::move(options)), sensorModel(std::move(m)) {
        // The sensor is attached under the path first, so the open that follows reaches it.
        port.attach("/dev/sim0", &sensor);
        port.open("/dev/sim0", 19200);
        // Simulates the reader's batch ending 40 ms into virtual time. The suspends == 0 guard
        // limits this to the time before the first suspension, so once the exchange parks the
        // reader, this hook never sets it ready again.
        pump.onEvents([this] {
            // The reader's batch ends 40 ms into the wait.
            if (pump.nowMs() >= 40 && reader.m_suspended == false && reader.suspends == 0)
                reader.m_ready = true;
        });
        // The table's count follows the model, for example 31 for the default rig.
        table.count = sensorModel.areaCount;
    }

    // Both transfers share one context, so the tap log, dialogs, reader counters and host counters
    // all accumulate across calls on the same Rig.
    AreaTransferResult read() { return areaRead(ctx, table, sensorModel); }
    AreaTransferResult write() { return areaWrite(ctx, table, sensorModel); }
    // Cuts each write to at most five bytes. "$FW13..." becomes "$FW13", and the confirm "$FC0\n"
    // fits whole, newline included.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& w : tap.writes)
            out.push_back(w.bytes.substr(0, std::min<std::size_t>(w.bytes.size(), 5)));
        return out;
    }
    // The areas the sensor holds, decoded as a read would.
    AreaPattern sensorRecord(int r) {
        // Record r lives in block r/4 + 1 at position r%4; for example, r = 31 is block 8,
        // position 3. It is decoded with angle 270, which the negative-Y test shows keeps negative
        // y.
        const auto block = decodeBlock(sensor.areas().block(sensor.options().model, r / 4 + 1));
        AreaPattern a;
        decodeRecord(block[static_cast<std::size_t>(r % 4)], 270, a);
        return a;
    }

    // The pump comes first because the port's clock lambda, the tap and the dialogs all refer to
    // it when they are built.
    test::VirtualPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    TapPort tap{port, pump};
    TimedDialogs dialogs{pump};
    FakeReader reader;
    ExchangeLock lock;
    FakeHost host;
    // Binds references to the members declared above it, so it must stay after them in declaration
    // order.
    AreaTransferContext ctx{tap, pump, dialogs, reader, lock, host};
    SensorModel sensorModel;
    AreaTable table;
};

// These are the English-only texts, matching the default host with isJapanese false; the Japanese
// tests spell out their own texts.
const Shown kReadQuestion{"AREA WILL BE READ.", "AREA", Buttons::OkCancel, Icon::Information};
const Shown kWriteQuestion{"AREA WILL BE WRITTEN.", "AREA", Buttons::OkCancel, Icon::Information};
const Shown kTimeout{"TIMEOUT ERROR::TRY AGAIN", "PORT ERROR", Buttons::Ok, Icon::Error};
const Shown kReadError{"READ ERROR.\n\nTRY AGAIN", "AREA", Buttons::Ok, Icon::Error};
const Shown kWriteFailed{"AREA UPDATE FAILED.TRY AGAIN.", "AREA", Buttons::Ok, Icon::Error};

// A table with something distinct in every record the transfer carries.
void fill(AreaTable& t, int records) {
    // Record r gets a scale s = 200 + 10r. For r = 3 that gives points (230,0), (0,460),
    // (-230,230), output2 690, output3 230, PartitionShape 0 and HalfHysteresis 1. Points from
    // index 3 on are left as they were.
    for (int r = 0; r < records; ++r) {
        AreaPattern& a = t.slots[static_cast<std::size_t>(r)];
        const std::int32_t s = 200 + 10 * r;
        a.points[0] = {s, 0};
        a.points[1] = {0, 2 * s};
        a.points[2] = {-s, s};
        a.output2 = 3 * s;
        a.output3 = s;
        a.PartitionShape = r % 3;
        a.HalfHysteresis = (r / 3) % 2;
    }
}

// 31 areas plus the extra record make 32 records. At four per block that is eight blocks, each
// sent as "$FW1k" followed by a "$FC0" confirm. Every block write is 198 bytes and ends in a
// newline.
TEST(AreaWrite, ThirtyOneAreasGoInEightBlocksWithTheExtraRecordLast) {
    Rig rig;
    fill(rig.table, 32);
    rig.dialogs.answer(Answer::Ok);
    ASSERT_EQ(rig.write(), AreaTransferResult::Complete);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{kWriteQuestion,
                                  {"AREA UPDATE COMPLETE.", "AREA", Buttons::Ok, Icon::Information}}));
    std::vector<std::string> want;
    for (int k = 1; k <= 8; ++k) {
        want.push_back("$FW1" + std::to_string(k));
        want.push_back("$FC0\n");
    }
    ASSERT_EQ(rig.commands(), want);
    for (std::size_t i = 0; i < rig.tap.writes.size(); i += 2) {
        EXPECT_EQ(rig.tap.writes[i].bytes.size(), 198u);
        EXPECT_EQ(rig.tap.writes[i].bytes.back(), '\n');
    }
    EXPECT_EQ(rig.sensor.areas().committed(), 8);
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(rig.sensorRecord(r), rig.table.slots[static_cast<std::size_t>(r)]) << r;
    // Slot 31, the extra record, is the last of block 8.
    const std::string& block8 = rig.tap.writes[14].bytes;
    // Within a block write, record 3 begins 5 + 144 characters in. Encoding a block where only
    // position 3 is set isolates the extra record's encoding for comparison.
    const auto extra = encodeRecord(rig.table.slots[31]);
    std::array<AreaRecordWords, 4> tail{};
    tail[3] = extra;
    EXPECT_EQ(block8.substr(5 + 144, 48), encodeBlock(tail).substr(144, 48));
    EXPECT_EQ(rig.host.setAreaRuns, 1);
    EXPECT_EQ(rig.host.ioCheckClosed, 1);
    EXPECT_EQ(rig.host.watchdogs, 1);
    EXPECT_EQ(rig.host.progressMax, 155);
    ASSERT_GE(rig.host.progress.size(), 3u);
    EXPECT_EQ(rig.host.progress.front(), 1);
    EXPECT_EQ(rig.host.progress[64], 65);  // after both record passes
    EXPECT_EQ(rig.host.progress[65], 77);  // first block
    EXPECT_EQ(rig.host.progress.back(), 0);
    // One suspend and one resume: the reader is parked once for the whole write.
    EXPECT_EQ(rig.reader.suspends, 1);
    EXPECT_EQ(rig.reader.resumes, 1);
    // This holds only if the suspend came after the hook marked the batch done at 40 ms. The next
    // check confirms that no write went out before that time.
    EXPECT_TRUE(rig.reader.readyWhenSuspended) << "the reader's batch had ended";
    EXPECT_GE(rig.tap.writes.front().atMs, 40);
    EXPECT_TRUE(rig.reader.pollReady());
}

TEST(AreaWrite, PointsTravelInSensorOrderAndTheTableKeepsItsOwn) {
    // Points 1 to 3 are set while point 0 stays at its default. The sensor should receive a
    // reordered copy: (1000,0), (0,2000), (-1000,0), then an empty point. The table itself should
    // keep its own order.
    Rig rig;
    AreaPattern& a = rig.table.slots[0];
    a.points[1] = {0, 2000};
    a.points[2] = {-1000, 0};
    a.points[3] = {1000, 0};
    const AreaPattern before = a;
    rig.dialogs.answer(Answer::Ok);
    ASSERT_EQ(rig.write(), AreaTransferResult::Complete);
    EXPECT_EQ(a, before);
    const AreaPattern sent = rig.sensorRecord(0);
    EXPECT_EQ(sent.points[0], (AreaPoint{1000, 0}));
    EXPECT_EQ(sent.points[1], (AreaPoint{0, 2000}));
    EXPECT_EQ(sent.points[2], (AreaPoint{-1000, 0}));
    EXPECT_EQ(sent.points[3], AreaPoint{});
}

TEST(AreaRead, ReadsTheSensorsAreasAndGivesThePortBack) {
    // With a Japanese host, each message adds a Japanese line after a blank line. Progress rises 4
    // per block up to 32 and then resets to 0. Slot 33 lies beyond the 32 records carried, so it
    // stays untouched.
    Rig rig;
    rig.host.isJapanese = true;
    rig.dialogs.answer(Answer::Ok);
    rig.table.slots[33].output2 = 9;  // beyond the transfer: untouched
    ASSERT_EQ(rig.read(), AreaTransferResult::Complete);
    EXPECT_EQ(
        rig.dialogs.shown,
        (std::vector<Shown>{
            {"AREA WILL BE READ.\n\nエリアを読み込みますか。", "AREA", Buttons::OkCancel, Icon::Information},
            {"AREA READING COMPLETE.\n\nエリア読み込み終了。", "AREA", Buttons::Ok, Icon::Information}}));
    std::vector<std::string> want;
    for (int k = 1; k <= 8; ++k) want.push_back("$FR1" + std::to_string(k));
    EXPECT_EQ(rig.commands(), want);
    // Each read command is six bytes, "$FR1k" plus a newline, with no data.
    EXPECT_EQ(rig.tap.writes[0].bytes, "$FR11\n");
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(rig.table.slots[static_cast<std::size_t>(r)], rig.sensorRecord(r)) << r;
    EXPECT_NE(rig.table.slots[0], AreaPattern{});
    EXPECT_EQ(rig.table.slots[31].points[0], (AreaPoint{123, 456}));  // the sensor's extra record
    EXPECT_EQ(rig.table.slots[33].output2, 9);
    EXPECT_EQ(rig.host.progressMax, 31);
    EXPECT_EQ(rig.host.progress, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 0}));
    EXPECT_EQ(rig.host.refreshes, 1);
    EXPECT_EQ(rig.host.watchdogs, 1);
    EXPECT_EQ(rig.reader.suspends, 1);
    EXPECT_EQ(rig.reader.resumes, 1);
    EXPECT_TRUE(rig.reader.pollReady());
    EXPECT_FALSE(rig.reader.m_suspended);
}

TEST(AreaRead, WriteThenReadGivesTheSameAreas) {
    // Each model writes areaCount + 1 records and reads them back into an emptied table. Two
    // commands go per block: 7 areas give 8 records, 2 blocks and 4 writes; 15 areas give 8
    // writes. Point 4 of slot 1 gets a negative y only on the 270-degree model.
    for (const auto& m : {model("KVR-38PT", 31, 180), model("LDM-PT", 7, 270), model("KVR-W61", 15, 180)}) {
        sim::SimOptions o;
        o.model = m.name;
        Rig rig(o, m);
        fill(rig.table, m.areaCount + 1);
        rig.table.slots[1].points[4] = {-700, m.scanAngle == 180 ? 0 : -300};
        const AreaTable written = rig.table;
        rig.dialogs.answer(Answer::Ok);
        ASSERT_EQ(rig.write(), AreaTransferResult::Complete) << m.name;
        EXPECT_EQ(rig.commands().size(), 2u * static_cast<std::size_t>((m.areaCount + 1) / 4)) << m.name;
        rig.table = AreaTable{};
        rig.dialogs.answer(Answer::Ok);
        ASSERT_EQ(rig.read(), AreaTransferResult::Complete) << m.name;
        for (int r = 0; r <= m.areaCount; ++r) {
            AreaPattern want = written.slots[static_cast<std::size_t>(r)];
            // The sensor holds points in sensorPointOrder, so the expected record is the written
            // one with its points rearranged that way.
            const auto order = sensorPointOrder(want);
            std::copy(order.begin(), order.end(), want.points.begin());
            EXPECT_EQ(rig.table.slots[static_cast<std::size_t>(r)], want) << m.name << " " << r;
        }
    }
}

TEST(AreaRead, NegativeYIsKeptOnlyForWideModels) {
    // The same raw block is decoded at both angles. At 270 the y of -10 survives, at 180 it
    // becomes 0. At both, the x of -16384 is kept and the out-of-range output2 reads as 0.
    for (const int angle : {270, 180}) {
        Rig rig({}, model("KVR-38PT", 31, angle));
        std::array<AreaRecordWords, 4> block{};
        block[0][1] = 0x7FF6;   // y of point 1: -10
        block[0][14] = 0x4000;  // output2 beyond 16383
        block[0][2] = 0x4000;   // x of point 2: -16384
        rig.sensor.areas().setBlock("KVR-38PT", 1, encodeBlock(block));
        rig.dialogs.answer(Answer::Ok);
        ASSERT_EQ(rig.read(), AreaTransferResult::Complete);
        EXPECT_EQ(rig.table.slots[0].points[0], (AreaPoint{0, angle == 270 ? -10 : 0})) << angle;
        EXPECT_EQ(rig.table.slots[0].points[1], (AreaPoint{-16384, 0}));
        EXPECT_EQ(rig.table.slots[0].output2, 0);
    }
}

TEST(AreaRead, BadRepliesStopWithReadErrorAndKeepEarlierBlocks) {
    struct Case {
        const char* what;
        // A pointer to an int member lets each case name which fault counter the loop sets, so one
        // body covers both faults.
        int sim::SimAreaFaults::*fault;
    };
    for (const Case c : {Case{"status 1", &sim::SimAreaFaults::readStatusBlock},
                         Case{"short", &sim::SimAreaFaults::shortReadBlock}}) {
        // Setting the chosen fault to 3 makes the third block's reply bad.
        sim::SimOptions o;
        o.areaFaults.*c.fault = 3;
        Rig rig(o);
        rig.table.slots[8].output2 = 4242;
        rig.dialogs.answer(Answer::Ok);
        EXPECT_EQ(rig.read(), AreaTransferResult::ReadError) << c.what;
        EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kReadQuestion, kReadError})) << c.what;
        EXPECT_EQ(rig.commands(), (std::vector<std::string>{"$FR11", "$FR12", "$FR13"})) << c.what;
        // Blocks 1 and 2 were applied: slot 7 is the last record of block 2. Slot 8, the first
        // record of block 3, keeps its marker, and no refresh follows.
        EXPECT_EQ(rig.table.slots[7], rig.sensorRecord(7));
        EXPECT_EQ(rig.table.slots[8].output2, 4242);
        EXPECT_EQ(rig.host.progress.back(), 0);
        EXPECT_EQ(rig.host.refreshes, 0);
        EXPECT_EQ(rig.reader.resumes, 1);
        // The reader was parked between batches, so no watchdog would ever free it: it polls again at once.
        EXPECT_TRUE(rig.reader.pollReady());
    }
}

TEST(AreaTransfer, SilenceEndsInTimeoutAfterTheCommandsTimer) {
    struct Case {
        bool write;
        const char* silent;
        int after;
        std::size_t commandsSent;
        int timeoutMs;
    };
    // Silencing "$FR13" leaves 3 reads sent and "$FR11" leaves 1, each followed by a 2000 ms wait.
    // A silent "$FW12" comes after "$FW11" and "$FC0", so 3 writes. "$FC0" silent after 2 answers
    // means the third confirm gets no reply: 6 writes and a 500 ms wait.
    for (const Case c : {Case{false, "$FR13", 0, 3, 2000}, Case{false, "$FR11", 0, 1, 2000},
                         Case{true, "$FW12", 0, 3, 2000}, Case{true, "$FC0", 2, 6, 500}}) {
        sim::SimOptions o;
        o.silentCommand = c.silent;
        o.silentAfter = c.after;
        Rig rig(o);
        rig.dialogs.answer(Answer::Ok);
        EXPECT_EQ(c.write ? rig.write() : rig.read(), AreaTransferResult::TimedOut) << c.silent;
        ASSERT_EQ(rig.dialogs.shown.size(), 2u);
        EXPECT_EQ(rig.dialogs.shown[1], kTimeout) << c.silent;
        ASSERT_EQ(rig.tap.writes.size(), c.commandsSent) << c.silent;
        // Measures from the last command sent to the moment the timeout message appeared; it must
        // land within 50 ms after the timer.
        const std::int64_t waited = rig.dialogs.shownAtMs[1] - rig.tap.writes.back().atMs;
        EXPECT_GE(waited, c.timeoutMs) << c.silent;
        EXPECT_LT(waited, c.timeoutMs + 50) << c.silent;
        EXPECT_EQ(rig.host.progress.back(), 0);
        EXPECT_EQ(rig.reader.resumes, 1);
        EXPECT_TRUE(rig.reader.pollReady()) << "every way out lets the reader poll again";
    }
}

TEST(AreaWrite, ARejectedOrUnconfirmedBlockFailsTheUpdate) {
    struct Case {
        int sim::SimAreaFaults::*fault;
        const char* confirm;
    };
    // The sixth command differs by fault: "$FC1\n" follows the rejected third block, and "$FC0\n"
    // is sent when its confirmation fails.
    for (const Case c : {Case{&sim::SimAreaFaults::rejectBlock, "$FC1\n"},
                         Case{&sim::SimAreaFaults::confirmFailBlock, "$FC0\n"}}) {
        sim::SimOptions o;
        o.areaFaults.*c.fault = 3;
        Rig rig(o);
        rig.host.isJapanese = true;
        fill(rig.table, 32);
        const std::string block3 = rig.sensor.areas().block("KVR-38PT", 3);
        rig.dialogs.answer(Answer::Ok);
        EXPECT_EQ(rig.write(), AreaTransferResult::WriteFailed);
        ASSERT_EQ(rig.dialogs.shown.size(), 2u);
        EXPECT_EQ(rig.dialogs.shown[1],
                  (Shown{"AREA UPDATE FAILED.TRY AGAIN.\n\nエリア書き込み失敗。再実行して下さい。", "AREA",
                         Buttons::Ok, Icon::Error}));
        EXPECT_EQ(rig.commands(),
                  (std::vector<std::string>{"$FW11", "$FC0\n", "$FW12", "$FC0\n", "$FW13", c.confirm}));
        // Only blocks 1 and 2 were committed. Block 3 on the sensor matches its content from
        // before the write, and no watchdog is set on failure.
        EXPECT_EQ(rig.sensor.areas().committed(), 2);
        EXPECT_EQ(rig.sensorRecord(7), rig.table.slots[7]);
        EXPECT_EQ(rig.sensor.areas().block("KVR-38PT", 3), block3);
        EXPECT_EQ(rig.reader.resumes, 1);
        EXPECT_EQ(rig.host.watchdogs, 0);
    }
}

TEST(AreaTransfer, NothingIsSentWithoutConsentConnectionOrValidInput) {
    // Cancel on either question: nothing sent, the reader keeps running.
    for (const bool write : {false, true}) {
        // Cancel stops before anything is suspended, validated or sent.
        Rig rig;
        rig.dialogs.answer(Answer::Cancel);
        EXPECT_EQ(write ? rig.write() : rig.read(), AreaTransferResult::Cancelled);
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{write ? kWriteQuestion : kReadQuestion});
        EXPECT_TRUE(rig.tap.writes.empty());
        EXPECT_EQ(rig.reader.suspends, 0);
        EXPECT_EQ(rig.host.ioCheckClosed, 0);
        EXPECT_EQ(rig.host.setAreaRuns, 0);
    }
    // Fewer than two areas: nothing at all.
    for (const int areas : {0, 1}) {
        // With fewer than two areas, both calls return NotApplicable even though the host is
        // disconnected and no question is shown. The area count is therefore checked before the
        // connection.
        Rig rig({}, model("KVR-17HC", areas, 180));
        rig.host.isConnected = false;
        EXPECT_EQ(rig.read(), AreaTransferResult::NotApplicable);
        EXPECT_EQ(rig.write(), AreaTransferResult::NotApplicable);
        EXPECT_TRUE(rig.dialogs.shown.empty());
        EXPECT_TRUE(rig.tap.writes.empty());
    }
    // Not connected.
    {
        // A disconnected host gets only the error message; no question is asked first.
        Rig rig;
        rig.host.isConnected = false;
        EXPECT_EQ(rig.write(), AreaTransferResult::NotConnected);
        const Shown notConnected{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error};
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{notConnected});
        EXPECT_TRUE(rig.tap.writes.empty());
    }
    // An invalid numeric field: "Set Area" showed its own message; nothing more is shown or sent.
    {
        // The question is answered Ok and setArea runs once, but its failure stops the write
        // before the reader is suspended.
        Rig rig;
        rig.host.setAreaValid = false;
        rig.dialogs.answer(Answer::Ok);
        EXPECT_EQ(rig.write(), AreaTransferResult::InvalidInput);
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kWriteQuestion});
        EXPECT_TRUE(rig.tap.writes.empty());
        EXPECT_EQ(rig.reader.suspends, 0);
        EXPECT_EQ(rig.host.setAreaRuns, 1);
    }
}

TEST(AreaTransfer, ASecondExchangeFromInsideTheWaitIsRefused) {
    // The hook fires once, when exactly two writes are out; inner.empty() keeps it from repeating.
    // Both nested calls must return Busy without showing or sending anything, and the lock must be
    // free afterwards.
    Rig rig;
    std::vector<AreaTransferResult> inner;
    rig.pump.onEvents([&] {
        if (rig.tap.writes.size() == 2 && inner.empty()) {
            inner.push_back(areaWrite(rig.ctx, rig.table, rig.sensorModel));
            inner.push_back(areaRead(rig.ctx, rig.table, rig.sensorModel));
        }
    });
    rig.dialogs.answer(Answer::Ok);
    EXPECT_EQ(rig.read(), AreaTransferResult::Complete);
    EXPECT_EQ(inner, (std::vector<AreaTransferResult>{AreaTransferResult::Busy, AreaTransferResult::Busy}));
    EXPECT_EQ(rig.dialogs.shown.size(), 2u);
    EXPECT_EQ(rig.commands().size(), 8u);
    EXPECT_EQ(rig.reader.suspends, 1);
    EXPECT_FALSE(rig.lock.busy());
    // Once it is over the port is free again.
    rig.dialogs.answer(Answer::Ok);
    EXPECT_EQ(rig.read(), AreaTransferResult::Complete);
}

TEST(AreaTransfer, ClosingTheProgramEndsTheExchangeWithoutAMessage) {
    struct Case {
        bool write;
        const char* silent;
        int after;
    };
    // Each case silences one command, so the exchange is left waiting. The hook then raises
    // shutdown 300 ms after the last write, before the 500 and 2000 ms timers seen in the timeout
    // test could expire.
    for (const Case c : {Case{false, "$FR13", 0}, Case{true, "$FW12", 0}, Case{true, "$FC0", 2}}) {
        sim::SimOptions o;
        o.silentCommand = c.silent;
        o.silentAfter = c.after;
        Rig rig(o);
        rig.pump.onEvents([&] {
            if (!rig.tap.writes.empty() && rig.pump.nowMs() >= rig.tap.writes.back().atMs + 300)
                rig.pump.setShuttingDown(true);
        });
        rig.dialogs.answer(Answer::Ok);
        EXPECT_EQ(c.write ? rig.write() : rig.read(), AreaTransferResult::Closing) << c.silent;
        EXPECT_EQ(rig.dialogs.shown.size(), 1u) << "only the question, nothing after the close began";
        // Under 400 ms shows that shutdown, not a timer, ended the wait.
        EXPECT_LT(rig.pump.nowMs() - rig.tap.writes.back().atMs, 400) << c.silent;
        EXPECT_EQ(rig.reader.resumes, 1);
        EXPECT_EQ(rig.host.progress.back(), 0);
        EXPECT_FALSE(rig.lock.busy());
    }
    // Closing while the exchange waits for the reader's batch: nothing is sent at all.
    Rig rig;
    // Shutdown begins at 20 ms, before the 40 ms batch end, so the exchange leaves while still
    // waiting for the reader and sends nothing.
    rig.reader.m_ready = false;
    rig.pump.onEvents([&] {
        if (rig.pump.nowMs() >= 20) rig.pump.setShuttingDown(true);
    });
    rig.dialogs.answer(Answer::Ok);
    EXPECT_EQ(rig.read(), AreaTransferResult::Closing);
    EXPECT_TRUE(rig.tap.writes.empty());
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
}

TEST(AreaTransfer, WithoutAReaderThreadNothingIsSuspended) {
    // With no reader thread, running() is false, so nothing is suspended and the first command
    // goes out before the 40 ms batch end.
    Rig rig;
    rig.reader.m_exists = false;
    rig.dialogs.answer(Answer::Ok);
    EXPECT_EQ(rig.read(), AreaTransferResult::Complete);
    EXPECT_EQ(rig.reader.suspends, 0);
    EXPECT_EQ(rig.reader.resumes, 0);
    EXPECT_LT(rig.tap.writes.front().atMs, 40) << "no batch to wait for";
}

}  // namespace
}  // namespace avz
