// The main window's waveform window with the sensor on a simulated port: the "WaveForm" item opening it and
// switching the inspection request the reader loop sends, the replies decoded into its grid, its buttons
// pausing the request, the FRAM editor's Write restarting its statistics, and Set FRAM filling the editor's
// grid. The reader loop runs on virtual time, stepped between the exchanges' turns.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <optional>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "tools/correction_record.h"
#include "tools/correction_record_window.h"
#include "tools/fram_editor_window.h"
#include "tools/waveform_window.h"

namespace avz {
namespace {

// The reader loop's host: the window's inputs and outputs, and Timer1 on the virtual clock, so a batch that
// never gets all its replies ends at the watchdog as in the program.
class LoopHost : public ReaderHost {
public:
    explicit LoopHost(TForm1& form) : m_form(form) {}
    std::optional<std::int64_t> timer1DueMs;
    std::int64_t nowMs = 0;
    ReaderInputs inputs() override { return m_form.readerInputs().get(); }
    void setLamp(Lamp l) override { m_form.setLamp(l); }
    void showConnectionPicture(ConnectionPicture p) override { m_form.showConnectionPicture(p); }
    void startTimer1(int ms) override { timer1DueMs = nowMs + ms; }
    void stopTimer1() override { timer1DueMs.reset(); }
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
    void suspend() override { suspended = true; }
    void resume() override { suspended = false; }
    bool suspended = false;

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
        pump.onEvents([this, &f] {
            host->nowMs = pump.nowMs();
            if (host->timer1DueMs && pump.nowMs() >= *host->timer1DueMs)
                watchdogExpiry(f.linkState().flags, *host);
            if (inStep || gate->suspended) return;
            inStep = true;
            loop->step();
            inStep = false;
        });
        dialogs.shown.clear();
    }
    TForm1& main() { return *windows.form1; }
    TForm6& fram() { return *windows.form6; }
    TForm7& wave() { return *windows.form7; }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    bool runUntil(const std::function<bool()>& done, int limitMs = 10000) {
        const std::int64_t end = pump.nowMs() + limitMs;
        while (!done() && pump.nowMs() < end) {
            pump.processEvents();
            pump.sleepMs(1);
        }
        return done();
    }
    // Runs the loop until the sensor received what (a batch takes close to a second at 19200 baud).
    bool sends(const std::string& what) {
        const std::size_t from = port.written().size();
        return runUntil([&] { return port.written().find(what, from) != std::string::npos; });
    }
    // Runs the loop for a while and returns what the sensor received meanwhile.
    std::string sentDuring(int ms) {
        const std::size_t from = port.written().size();
        runUntil([] { return false; }, ms);
        return port.written().substr(from);
    }
};

TEST(MainWindowWaveform, TheMenuItemOpensTheWindowAndSwitchesTheRequest) {
    Rig rig;
    ASSERT_TRUE(rig.main().linkState().flags.connected);
    EXPECT_EQ(rig.sentDuring(3000).find('H'), std::string::npos);

    QAction* item = rig.action("WaveForm1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(rig.wave().isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(rig.wave().labeledEdit(1)->text(), "256");
    EXPECT_EQ(rig.main().waveformStep(), 256);  // the view's ray points there
    EXPECT_TRUE(rig.sends("H2564000\n"));
    ASSERT_TRUE(rig.runUntil([&] { return rig.main().inspection().stats.count >= 3; }));
    EXPECT_FALSE(rig.wave().waveform().state().grid.cell(1, 2).empty());

    // Opened for the KVR-38PT: "3.4m" chosen, which starts its statistics and enables "Stop".
    EXPECT_TRUE(rig.wave().radioButton(10)->isChecked());
    ASSERT_TRUE(rig.wave().button(3)->isEnabled());
    // Stop: unchecked, no request; the item clicked again checks it again and brings the window back.
    QTest::mouseClick(rig.wave().button(3), Qt::LeftButton);
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(rig.wave().button(4)->isEnabled());
    rig.sentDuring(1000);  // a batch under way may still carry the request
    EXPECT_EQ(rig.sentDuring(3000).find('H'), std::string::npos);
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(rig.sends("H2564000\n"));

    // "Record": the correction data record window shown and armed, its "Record" checked.
    QTest::mouseClick(rig.wave().button(9), Qt::LeftButton);
    EXPECT_TRUE(rig.windows.form11->isVisible());
    ASSERT_NE(rig.main().correctionRecord(), nullptr);
    EXPECT_TRUE(rig.main().correctionRecord()->state().record1Checked);

    // The kind and the step reach the request.
    QTest::mouseClick(rig.wave().radioButton(15), Qt::LeftButton);
    EXPECT_TRUE(rig.sends("H2561000\n"));

    // Closing the window unchecks the item and stops the request.
    rig.wave().close();
    EXPECT_FALSE(item->isChecked());
    rig.sentDuring(1000);  // a batch under way may still carry the request
    EXPECT_EQ(rig.sentDuring(3000).find('H'), std::string::npos);
}

TEST(MainWindowWaveform, TheFramEditorsWriteRestartsTheStatisticsAndSetFramFillsItsGrid) {
    Rig rig;
    rig.action("WaveForm1")->trigger();
    ASSERT_TRUE(rig.runUntil([&] { return rig.main().inspection().stats.count >= 5; }));
    // Stopped and Transmit used (the editor closed: nothing else happens): "Stop" disabled, no requests.
    QTest::mouseClick(rig.wave().button(3), Qt::LeftButton);
    QTest::mouseClick(rig.wave().button(4), Qt::LeftButton);
    EXPECT_FALSE(rig.wave().button(3)->isEnabled());
    rig.action("FRAMEditor1")->trigger();
    ASSERT_TRUE(rig.runUntil([&] { return rig.fram().writeButton()->isEnabled(); }));
    ASSERT_GE(rig.main().inspection().stats.count, 5);
    QTest::mouseClick(rig.fram().writeButton(), Qt::LeftButton);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // The reflector "Start" ran: statistics started afresh, "Stop" enabled.
    EXPECT_EQ(rig.main().inspection().stats.count, 0);
    EXPECT_TRUE(rig.wave().button(3)->isEnabled());

    // Set FRAM of the KVR-38PT from a sheet of zeros: e and g are -50, f and h 50, the AGC words 0.
    for (int k = 1; k <= ReflectorSheet::kCells; ++k) rig.wave().waveform().setSheetText(k, "0");
    QTest::mouseClick(rig.wave().button(5), Qt::LeftButton);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_TRUE(rig.fram().isVisible());
    for (const auto& [word, text] : std::vector<std::pair<int, const char*>>{{43, "0000"},
                                                                             {45, "0000"},
                                                                             {46, "0000"},
                                                                             {47, "ffce"},
                                                                             {48, "0032"},
                                                                             {49, "0000"},
                                                                             {50, "ffce"},
                                                                             {51, "0032"}})
        EXPECT_EQ(rig.fram().editor().word(word), text) << word;
    int shown = 0;
    for (int r = 0; r < rig.fram().grid()->rowCount(); ++r)
        for (int c = 0; c < rig.fram().grid()->columnCount(); ++c)
            if (rig.fram().grid()->item(r, c) && rig.fram().grid()->item(r, c)->text() == "ffce") ++shown;
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(rig.wave().labeledEdit(5)->text(), "FFCE/-50");
}

}  // namespace
}  // namespace avz
