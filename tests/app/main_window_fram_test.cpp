// The main window's FRAM editor and mode select window with the sensor on a simulated port: opening and
// reading through the reader loop and the dispatcher, Write with the reader parked, "No block" on a port
// change, the mode select window fed by the reads and its "Apply", and the editor's channel boxes reaching
// the scan decoder. The reader loop runs on virtual time, stepped between the exchanges' turns.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "link/codings.h"
#include "sim/sim_fram.h"
#include "tools/fram_editor_window.h"
#include "tools/mode_select_window.h"

namespace avz {
namespace {

using test::Shown;

// The reader loop's host: the window's inputs and outputs.
class LoopHost : public ReaderHost {
public:
    explicit LoopHost(TForm1& form) : m_form(form) {}
    ReaderInputs inputs() override { return m_form.readerInputs().get(); }
    void setLamp(Lamp l) override { m_form.setLamp(l); }
    void showConnectionPicture(ConnectionPicture p) override { m_form.showConnectionPicture(p); }
    void startTimer1(int) override {}
    void stopTimer1() override {}
    void startTimer4() override {}
    void stopTimer4() override {}
    void resetAfterWatchdog() override { m_form.resetAfterWatchdog(); }
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& r) override { m_form.handOver(r); }

private:
    TForm1& m_form;
};

// The reader as the exchanges see it: parked means not stepped.
class StepGate : public ReaderGate {
public:
    explicit StepGate(LinkFlags& flags) : m_flags(flags) {}
    bool pollReady() const override { return m_flags.pollReady; }
    void setPollReady(bool ready) override { m_flags.pollReady = ready; }
    bool running() const override { return !suspended; }
    void suspend() override {
        suspended = true;
        ++suspends;
    }
    void resume() override {
        suspended = false;
        ++resumes;
    }
    bool suspended = false;
    int suspends = 0, resumes = 0;

private:
    LinkFlags& m_flags;
};

struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services;
    AppWindows windows;
    std::unique_ptr<LoopHost> host;
    std::unique_ptr<ReaderLoop> loop;
    std::unique_ptr<StepGate> gate;
    bool inStep = false;

    Rig() : services{port, pump, dialogs, clock, settings, StartOptions{}, {"/dev/sim0"}} {
        services.readerThread = false;
        services.options.develop = true;
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        TForm1& f = *windows.form1;
        host = std::make_unique<LoopHost>(f);
        loop = std::make_unique<ReaderLoop>(port, pump, f.linkState().flags, *host);
        gate = std::make_unique<StepGate>(f.linkState().flags);
        f.setReaderGate(gate.get());
        pump.onEvents([this] {
            if (inStep || gate->suspended) return;
            inStep = true;
            loop->step();
            inStep = false;
        });
        dialogs.shown.clear();
    }
    TForm1& main() { return *windows.form1; }
    TForm6& fram() { return *windows.form6; }
    TForm12& mode() { return *windows.form12; }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    bool runUntil(const std::function<bool()>& done, int limitMs = 10000) {
        const std::int64_t end = pump.nowMs() + limitMs;
        while (!done() && pump.nowMs() < end) {
            pump.processEvents();
            pump.sleepMs(1);
        }
        return done();
    }
    std::vector<std::string> sensorWords() {
        std::vector<std::string> out;
        for (const std::uint16_t w : sensor.fram().block(sensor.options().model))
            out.push_back(framCellText(w));
        return out;
    }
    void control(const std::vector<std::string>& words) {
        ASSERT_EQ(sim::applyFramControl(words, sensor), std::string());
    }
};

TEST(MainWindowFram, TheMenuOpensTheEditorAndReadsTheBlockThroughTheDispatcher) {
    Rig rig;
    ASSERT_TRUE(rig.main().linkState().flags.connected);
    rig.action("FRAMEditor1")->trigger();
    EXPECT_TRUE(rig.fram().isVisible());
    EXPECT_FALSE(rig.fram().readButton()->isEnabled());
    EXPECT_TRUE(rig.main().linkState().flags.framReadRequested);
    ASSERT_TRUE(rig.runUntil([&] { return rig.fram().writeButton()->isEnabled(); }));
    EXPECT_EQ(rig.fram().editor().words(), rig.sensorWords());
    EXPECT_FALSE(rig.main().linkState().flags.framReadRequested);
    EXPECT_TRUE(rig.fram().readButton()->isEnabled());
    EXPECT_EQ(rig.fram().grid()->item(10, 3)->text(), "33cd");  // word 41

    // Write from the window: the reader is parked for it and the block read back.
    rig.fram().grid()->item(1, 1)->setText("BEEF");
    rig.port.clearWritten();
    QTest::mouseClick(rig.fram().writeButton(), Qt::LeftButton);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_NE(rig.port.written().find("$FC0\n"), std::string::npos);
    EXPECT_EQ(rig.gate->suspends, 1);
    EXPECT_EQ(rig.gate->resumes, 1);
    EXPECT_EQ(rig.sensor.fram().block("KVR-38PT")[0], 0xbeef);
    ASSERT_TRUE(rig.runUntil([&] { return rig.fram().writeButton()->isEnabled(); }));
    EXPECT_EQ(rig.fram().grid()->item(1, 1)->text(), "beef");

    // Closing the port leaves no block: Write disabled.
    rig.main().SpeedButton4Click();
    EXPECT_FALSE(rig.fram().writeButton()->isEnabled());
    EXPECT_FALSE(rig.fram().editor().blockLoaded());
}

TEST(MainWindowFram, WriteWhileDisconnectedOnlySaysSo) {
    Rig rig;
    rig.action("FRAMEditor1")->trigger();
    ASSERT_TRUE(rig.runUntil([&] { return rig.fram().writeButton()->isEnabled(); }));
    rig.main().checkDisconnect();
    rig.port.clearWritten();
    rig.fram().Button2Click();
    EXPECT_EQ(
        rig.dialogs.shown,
        (std::vector<Shown>{{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error}}));
    EXPECT_EQ(rig.port.written().find("$FW"), std::string::npos);
}

TEST(MainWindowFram, ModeSelectReadsAppliesAndReadsTheAreas) {
    Rig rig;
    rig.main().KVRW611Click();
    rig.control({"fram-word", "41", "e0a3"});
    rig.control({"fram-word", "60", "800b"});
    rig.action("NModeSelect")->trigger();
    TForm12& m = rig.mode();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.pages()->currentIndex(), 0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.fram().editor().blockLoaded(); }));
    EXPECT_TRUE(m.radioItem(1, 0)->isChecked());
    EXPECT_TRUE(m.radioItem(2, 1)->isChecked());
    EXPECT_TRUE(m.radioItem(3, 1)->isChecked());
    EXPECT_FALSE(rig.fram().isVisible());  // the editor's core carries the block unseen

    QTest::mouseClick(m.radioItem(2, 2), Qt::LeftButton);
    QTest::mouseClick(m.button(1), Qt::LeftButton);
    rig.dialogs.answer(Answer::Ok);  // "AREA WILL BE READ."
    QTest::mouseClick(m.button(2), Qt::LeftButton);
    const auto& block = rig.sensor.fram().block("KVR-38PT");
    EXPECT_EQ(block[41], 0xe0a3);
    EXPECT_EQ(block[60], 0x800c);
    EXPECT_EQ(block[63], 0x0000);  // the sensor's error code for "50df"
    ASSERT_EQ(rig.dialogs.shown.size(), 2u);
    EXPECT_EQ(rig.dialogs.shown[0].text, "AREA WILL BE READ.");
    EXPECT_EQ(rig.dialogs.shown[1].text, "AREA READING COMPLETE.");
    EXPECT_EQ(m.button(1)->text(), "Next >>");
    EXPECT_TRUE(m.radioItem(2, 2)->isChecked());  // the re-read shows what was written

    // Error Check: the error code page alone.
    rig.action("ErrorCheck1")->trigger();
    EXPECT_FALSE(m.pages()->isTabVisible(0));
    EXPECT_EQ(m.pages()->currentIndex(), 1);
}

TEST(MainWindowFram, TheChannelBoxesReachTheScanDecoder) {
    Rig rig;
    rig.main().LDM2Click();  // a model whose scans are decoded
    rig.sensor.setModel("LDM-PT", false);
    const std::string plain = rig.sensor.scanReply(0);
    std::string joined;
    for (const char c : plain)
        if (c != '\n') joined += c;
    joined += '\n';
    std::string level = joined;
    level[3] = '1';  // area state 1
    rig.main().handleScanReply(joined);
    rig.main().handleScanReply(level);
    EXPECT_TRUE(rig.main().scanRepaint().multiChannelView);  // "Level" and "AGC" are checked at start
    QTest::mouseClick(rig.fram().levelBox(), Qt::LeftButton);
    QTest::mouseClick(rig.fram().agcBox(), Qt::LeftButton);
    EXPECT_FALSE(rig.main().framChannels().level);
    EXPECT_FALSE(rig.main().framChannels().agc);
    EXPECT_TRUE(rig.main().framChannels().dist);
    rig.main().handleScanReply(joined);
    rig.main().scanRepaint().multiChannelView = false;
    rig.main().handleScanReply(level);
    EXPECT_FALSE(rig.main().scanRepaint().multiChannelView);
}

}  // namespace
}  // namespace avz
