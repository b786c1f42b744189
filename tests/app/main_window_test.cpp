// The main window shell: start-up without ports, switches, menus, language, port and speed handlers, closing.
#include <gtest/gtest.h>

#include <QTest>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/sim_bench.h"
#include "app/app_windows.h"
#include "app/memory_settings_store.h"
#include "app/qt_dialogs.h"
#include "sim/simulated_port.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz {
namespace {

using test::Shown;

// A link whose opens can be refused, to see what a failed reopen leaves behind.
class RefusingLink : public Link {
public:
    // Keeps a reference, not a copy, so the wrapped link must outlive this object. In Rig the
    // base's port is constructed before this member, so the binding is valid.
    explicit RefusingLink(Link& inner) : m_inner(inner) {}
    // Public switch read on every open. While it is true each open fails, and every other call
    // still reaches the wrapped link unchanged.
    bool refuseOpens = false;

    // The && short-circuits: with refuseOpens set, the wrapped link's open is never called, so its
    // state stays whatever the last open or close left.
    bool open(const std::string& name, int baud) override { return !refuseOpens && m_inner.open(name, baud); }
    bool configure(int baud) override { return m_inner.configure(baud); }
    void close() override { m_inner.close(); }
    int baud() const override { return m_inner.baud(); }
    const std::string& name() const override { return m_inner.name(); }
    const std::string& lastError() const override { return m_inner.lastError(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    void write(std::string_view bytes) override { m_inner.write(bytes); }
    int available() override { return m_inner.available(); }
    int read(char* buf, int n) override { return m_inner.read(buf, n); }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }

private:
    Link& m_inner;
};

// Member order matters here. link and clock are constructed before services, which binds to them,
// and windows stays empty until start() creates the forms.
struct Rig : test::SimBench {
    RefusingLink link{port};
    SystemClock clock;
    AppServices services;
    AppWindows windows;

    // An empty port list leaves the start-up search and the port menu with nothing to offer. The
    // options arrive already parsed by the caller, as parseStartOptions does in the switch test.
    explicit Rig(std::vector<std::string> ports = {}, StartOptions options = {})
        : services{link, pump, dialogs, clock, settings, std::move(options), std::move(ports)} {
        // Set here, before start() calls createAppWindows, so the forms are built with the flag
        // already cleared.
        services.readerThread = false;
        // The sensor is reached under this name; start() takes it away only while the windows
        // detect.
        port.attach("/dev/sim0", &sensor);
    }
    // Starts with the sensor unplugged, so the start-up search finds nothing; its questions are forgotten.
    TForm1& start() {
        // Detach, create, detect, reattach: this order makes start-up find nothing, while later
        // opens of "/dev/sim0" in the same test reach the sensor again.
        port.detach("/dev/sim0");
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        port.attach("/dev/sim0", &sensor);
        // Dropping the start-up messages lets each test's comparison of dialogs.shown see only
        // what its own actions produced.
        dialogs.shown.clear();
        return *windows.form1;
    }
    // Looks up by object name and returns nullptr for a name the form does not have, so a caller
    // that may meet an absent name checks first, as the caption test does.
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    // The sensor answered on the first entry at 19200 baud.
    void connect() {
        // Opens the inner port directly, not through link, so refuseOpens never affects this first
        // connection. Being an ASSERT inside a void helper, a failed open returns only from
        // connect, and the calling test carries on.
        ASSERT_TRUE(port.open("/dev/sim0", 19200));
        // Entry 1 is the first listed port, which the port tests place at "/dev/sim0". Those tests
        // then rely on panel 4 reading "    /dev/sim0 (19.2 Kbps)".
        windows.form1->connectedOn(1);
    }
};

TEST(MainWindow, StartsWithoutPortsDisconnectedAndUsable) {
    Rig rig;
    TForm1& f = rig.start();
    EXPECT_EQ(f.windowTitle(), "VIZ Avuzevi");
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.detectingPanel()->isVisible());
    EXPECT_EQ(f.detectingPanel()->text(), "DETECTING SENSOR. PLEASE WAIT....");
    // With no port at all nothing is found: the program says it is disconnected.
    EXPECT_EQ(f.panelText(4), "    (Disconnected)");
    EXPECT_EQ(f.connectionPicture(), ConnectionPicture::Disconnected);
    // COM101 is the "Disconnect" entry (see the caption table below), checked because nothing was
    // found.
    EXPECT_TRUE(rig.action("COM101")->isChecked());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // Port entries are numbered from 1 up to and including kPortEntries; with an empty list none
    // of them is shown.
    for (int k = 1; k <= TForm1::kPortEntries; ++k) EXPECT_FALSE(f.portEntry(k)->isVisible());
    EXPECT_FALSE(f.linkState().flags.connected);
    EXPECT_TRUE(f.timer1()->isActive());
    EXPECT_TRUE(f.timer4()->isActive());
    EXPECT_FALSE(f.timer8()->isActive());
    // The reader created after "Sensor not found." started the watchdog at 500 ms.
    EXPECT_EQ(f.timer1()->interval(), 500);
    EXPECT_EQ(f.timer4()->interval(), 5000);
    EXPECT_FALSE(f.timer2().enabled());
    EXPECT_EQ(f.sensor().model.name, "RANGE SENSOR");
    // Index 99 carries "99m", so the labels are indexed by whole metres.
    EXPECT_EQ(f.view().distanceLabels[99], "99m");

    // Usable: the menus answer and a speed change asks nothing of a port menu that is empty.
    rig.action("N21")->trigger();
    EXPECT_TRUE(rig.dialogs.shown.empty());
    rig.action("Points1")->trigger();
    EXPECT_EQ(f.menuState().plot, PlotMode::Points);
    f.SpeedButton12Click();
    EXPECT_EQ(f.panelText(4), "    (Disconnected)");
    EXPECT_FALSE(f.detectingPanel()->isVisible());
}

TEST(MainWindow, FirstRunPlacementAndWindowsInOrder) {
    Rig rig;
    // Of these values the left of 5000 is not kept while the top of 20 is: the data record window
    // is expected at (100, 20) below.
    rig.settings.writeInt("DataRecordLeft", 5000);
    rig.settings.writeInt("DataRecordTop", 20);
    TForm1& f = rig.start();
    // With no stored main-window values the form opens at the origin, 500 by 500.
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.size(), QSize(500, 500));
    EXPECT_FALSE(f.japaneseSelected());
    EXPECT_EQ(f.view().magX, 1.0);
    EXPECT_EQ(f.view().magY, 1.0);
    EXPECT_EQ(rig.windows.form3->pos(), QPoint(100, 20));
    EXPECT_EQ(rig.windows.form7->stdApdField()->text(), "140.0");
    EXPECT_EQ(rig.windows.form7->magRateField()->text(), "100.0");

    const std::pair<QWidget*, const char*> captions[] = {
        {rig.windows.form3.get(), "DATA RECORD"},        {rig.windows.form4.get(), "Version"},
        {rig.windows.form5.get(), "Numeric Input"},      {rig.windows.form6.get(), "FRAM Editor"},
        {rig.windows.form7.get(), "WaveForm"},           {rig.windows.form8.get(), "HOSEI"},
        {rig.windows.form9.get(), "IO Check"},           {rig.windows.form10.get(), "Firmware Update"},
        {rig.windows.form11.get(), "Hosie Data Record"}, {rig.windows.form12.get(), "KVR-W61 Mode Select"},
    };
    for (const auto& [w, caption] : captions) EXPECT_EQ(w->windowTitle(), caption);
}

TEST(MainWindow, MenusAndToolbarAsTheFormHasThem) {
    Rig rig;
    TForm1& f = rig.start();
    const std::pair<const char*, const char*> captions[] = {
        {"Lines1", "Lines"},
        {"Points1", "Points"},
        {"WaveForm1", "WaveForm"},
        {"IOCheck1", "I/0 Check"},
        {"AboutRangeSensor1", "Help"},
        {"N500Scan1", "250x40 Scan"},
        {"N31", "115.2 Kbps"},
        {"COM101", "Disconnect"},
        {"Japanese", "日本語"},
        {"N0deg1", "  0 deg"},
        {"SaveAreaFile1", "Save Area File as.."},
    };
    for (const auto& [name, caption] : captions) {
        // ASSERT_NE ends this test before the next line could dereference a null action.
        ASSERT_NE(rig.action(name), nullptr) << name;
        // fromUtf8 is needed because some expected captions, such as the Japanese entry, are not
        // plain ASCII.
        EXPECT_EQ(rig.action(name)->text(), QString::fromUtf8(caption)) << name;
    }
    // Both entries exist, so action() does not return null, but neither is shown in the menus by
    // default.
    EXPECT_FALSE(rig.action("AboutRangeSensor1")->isVisible());
    EXPECT_FALSE(rig.action("Rotate1")->isVisible());
    EXPECT_TRUE(rig.action("N11")->isChecked());
    EXPECT_TRUE(rig.action("Area2")->isChecked());
    EXPECT_TRUE(rig.action("Visible1")->isChecked());
    EXPECT_TRUE(f.menuState().autoDetect);
    EXPECT_EQ(f.menuState().grid, GridMode::Straight);

    for (const char* name : {"SpeedButton4", "SpeedButton12", "SpeedButton1", "SpeedButton17"})
        EXPECT_NE(f.findChild<QToolButton*>(name), nullptr) << name;
    const struct {
        const char* button;
        const char* hint;
    } hints[] = {{"SpeedButton4", "Com Close"},
                 {"SpeedButton1", "READ AREA PATTERNS IN SENSOR"},
                 {"SpeedButton2", "WRITE AREA PATTERNS TO SENSOR"},
                 {"SpeedButton3", "Area Write On/Off"}};
    for (const auto& h : hints) EXPECT_EQ(f.findChild<QToolButton*>(h.button)->toolTip(), h.hint) << h.button;
    // The area list holds 31 entries and entry 0 is "Area 1", so the names count from one.
    EXPECT_EQ(f.areaList()->count(), 31);
    EXPECT_EQ(f.areaList()->itemText(0), "Area 1");
    EXPECT_EQ(f.shapeList()->itemText(1), "Fan Shape");

    const char* const initial[5] = {"", "", "Coordinate:(x , y)", "Area 1(Straight)",
                                    "    Connection State and Port Number"};
    // A second rig whose windows are created but never shown or detected, so its panels still hold
    // their initial texts. The started form has already replaced panel 4 with "
    // (Disconnected)".
    Rig fresh;
    fresh.windows = createAppWindows(fresh.services);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh.windows.form1->panelText(i), initial[i]);

    // Resizing places the panels by share and the embedded controls on them.
    f.resize(1000, 600);
    // Worked figure: at a window width of 1000, panel 2 takes 250 pixels, a quarter.
    EXPECT_EQ(f.statusPanel(2)->width(), 250);
    EXPECT_EQ(f.progressBar()->x(), 202);
    EXPECT_EQ(f.progressBar()->width(), 198);
    EXPECT_EQ(f.statusLamp()->x(), 805);
    EXPECT_EQ(f.connectionPictureLabel()->x(), 803);

    // Triggering toggles: the toolbar starts shown, so one trigger hides it and clears
    // menuState().toolBar.
    rig.action("ToolBar2")->trigger();
    EXPECT_FALSE(f.findChild<QToolBar*>("ToolBar1")->isVisible());
    EXPECT_FALSE(f.menuState().toolBar);
    rig.action("StatusBar3")->trigger();
    EXPECT_FALSE(f.statusPanel(0)->isVisible());
}

TEST(MainWindow, SwitchesShowTheirMenus) {
    struct Case {
        std::vector<std::string> args;
        bool develop, inspect;
    };
    // Switches match in either case, accept a "-" or "/" prefix and may come in any order, as the
    // four cases show.
    const Case cases[] = {{{}, false, false},
                          {{"-DEVELOP"}, true, false},
                          {{"/inspect"}, false, true},
                          {{"-inspect", "-develop"}, true, true}};
    for (const Case& c : cases) {
        Rig rig({}, parseStartOptions(c.args));
        TForm1& f = rig.start();
        for (const char* name : {"Develop1", "KVRW61Mode1"})
            EXPECT_EQ(rig.action(name)->isVisible(), c.develop);
        for (const char* name : {"Sensor1", "Inspect2", "AdvancedUpdate", "UpdateDelay1"})
            EXPECT_EQ(rig.action(name)->isVisible(), c.inspect) << name;
        // The standard update entry does not depend on either switch.
        EXPECT_TRUE(rig.action("StandardUpdate")->isVisible());
        EXPECT_EQ(f.menuState().developVisible, c.develop);
        EXPECT_EQ(f.menuState().inspectVisible, c.inspect);
    }
}

TEST(MainWindow, LanguageSwitchKeepsSelectionAndRenamesBothWindows) {
    Rig rig;
    TForm1& f = rig.start();
    TForm5& numeric = *rig.windows.form5;
    // Index 4 is the fifth area. Index 2 in the shape list reads "割合" in Japanese and "Ratio" in
    // English.
    f.areaList()->setCurrentIndex(4);
    f.shapeList()->setCurrentIndex(2);

    rig.action("Japanese")->trigger();
    EXPECT_TRUE(f.japaneseSelected());
    EXPECT_TRUE(f.menuState().japanese);
    EXPECT_EQ(f.areaList()->currentIndex(), 4);
    EXPECT_EQ(f.areaList()->itemText(4), "エリア5");
    EXPECT_EQ(f.shapeList()->currentText(), "割合");
    // The numeric input window's list follows the main one: all 31 entries are renamed and it
    // keeps the same index 4.
    EXPECT_EQ(numeric.areaList()->itemText(30), "エリア31");
    EXPECT_EQ(numeric.areaList()->currentIndex(), 4);
    EXPECT_EQ(numeric.shapeList()->currentText(), "割合");
    const std::pair<const char*, const char*> japanese[] = {
        {"File1", "ファイル"},
        {"WaveForm1", "WaveForm"},
        {"StepData", "Step Data"},
        {"FRAMEditor1", "FRAM Editor"},
        {"motfile1", "mot To kvr file"},
        {"IOCheck1", "I/Oチェック"},
        {"Lines1", "線"},
        {"AboutRangeSensor1", "Verav Ivodez Oruruziziziについて"},
    };
    for (const auto& [name, caption] : japanese)
        EXPECT_EQ(rig.action(name)->text(), QString::fromUtf8(caption));
    EXPECT_EQ(rig.windows.form9->noticeLabel(1)->text(), "  テスト用  ");

    // A typed area name that is not in the list counts as the first entry.
    f.areaList()->setEditText("7");
    rig.action("English1")->trigger();
    EXPECT_EQ(f.areaList()->currentIndex(), 0);
    // After switching back the names read "Area5" with no space, unlike the start-up "Area 1".
    EXPECT_EQ(f.areaList()->itemText(4), "Area5");
    EXPECT_EQ(f.shapeList()->currentText(), "Ratio");
    EXPECT_EQ(rig.action("WaveForm1")->text(), "Waveform");
    EXPECT_EQ(rig.action("Lines1")->text(), "Line");
    EXPECT_EQ(rig.windows.form9->noticeLabel(4)->text(), "when this tool window is closed.");
}

TEST(MainWindow, SavedJapaneseAppliesAtShow) {
    Rig rig;
    // Arguments are left, top, height, width, language. 400 and 600 come back as a size 600 wide
    // by 400 high, and language 1 is Japanese.
    rig.settings.storeMain(30, 40, 400, 600, 1);
    TForm1& f = rig.start();
    EXPECT_EQ(f.pos(), QPoint(30, 40));
    EXPECT_EQ(f.size(), QSize(600, 400));
    EXPECT_EQ(f.view().magY, 2.5);
    EXPECT_TRUE(rig.action("Japanese")->isChecked());
    EXPECT_FALSE(rig.action("English1")->isChecked());
    EXPECT_EQ(rig.action("File1")->text(), "ファイル");
    EXPECT_EQ(f.areaList()->itemText(0), "エリア1");
    EXPECT_EQ(f.shapeList()->itemText(0), "直線");
    EXPECT_EQ(f.areaList()->currentIndex(), 0);
    // The I/O check window's labels wait for a language entry.
    EXPECT_EQ(rig.windows.form9->noticeLabel(1)->text(), "For TEST ONLY ");
}

TEST(MainWindow, HiddenHelpEntryIsQuietWithoutItsFile) {
    Rig rig;
    TForm1& f = rig.start();
    int opened = 0;
    // The counter lives for the whole test, so capturing it by reference stays valid while the
    // form can emit.
    QObject::connect(&f, &TForm1::helpFileOpened, [&opened] { ++opened; });
    rig.action("AboutRangeSensor1")->trigger();
    // With the help file absent, no open is signalled and no message is shown.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

// Fields are text, caption, buttons and icon. Tests compare whole vectors of these, so both the
// order and the count of messages must match.
const Shown kCannotChange{"CANNOT CHANGE SPEED WHEN DISCONNECTED", "COM ERROR", Buttons::Ok, Icon::Error};
const Shown kCouldNotOpen{"COM ERROR 3:: COULD NOT OPEN PORT", "COM ERROR", Buttons::Ok, Icon::Error};

// After connect, N11 (19.2 Kbps) and Com11 (the first port) are already checked. Triggering them
// must keep the tick without reopening, writing or showing a message.
TEST(PortHandlers, AlreadySelectedEntriesChangeNothing) {
    Rig rig({"/dev/sim0"});
    TForm1& f = rig.start();
    rig.connect();
    // Snapshot of the open count, so any reopen caused by the triggers shows up as a difference.
    const int opens = rig.port.opens();
    const QString text = f.panelText(4);
    for (const char* name : {"N11", "Com11"}) {
        rig.action(name)->trigger();
        EXPECT_TRUE(rig.action(name)->isChecked()) << name;
    }
    EXPECT_EQ(rig.port.opens(), opens);
    EXPECT_TRUE(rig.port.written().empty());
    EXPECT_EQ(f.panelText(4), text);
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(PortHandlers, SpeedChangeWhileDisconnected) {
    Rig rig({"/dev/sim0"});
    rig.start();
    // A port is listed but none is open, so the speed change is refused with kCannotChange before
    // anything is written.
    rig.action("N31")->trigger();
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kCannotChange});
    EXPECT_TRUE(rig.port.written().empty());
}

TEST(PortHandlers, SpeedChangeAgainstTheSimulatedSensor) {
    struct Case {
        const char* entry;
        int baud;
        bool reopenFails;
        const char* text;
        std::vector<Shown> shown;
    };
    const Case cases[] = {
        {"N21", 57600, false, "     /dev/sim0 (57.6 Kbps)", {}},
        {"N31", 115200, false, "     /dev/sim0 (115.2 Kbps)", {}},
        // With the reopen refused, the text left is the one the acknowledgement wrote: "S1..." writes none.
        {"N21", 57600, true, "    /dev/sim0 (57.6 Kbps)", {kCouldNotOpen}},
        {"N31", 115200, true, "    /dev/sim0 (19.2 Kbps)", {kCouldNotOpen}},
    };
    for (const Case& c : cases) {
        Rig rig({"/dev/sim0"});
        TForm1& f = rig.start();
        rig.connect();
        EXPECT_EQ(f.panelText(4), "    /dev/sim0 (19.2 Kbps)");
        // Set only after connect, so the refusal hits just the reopen at the new speed.
        rig.link.refuseOpens = c.reopenFails;
        rig.action(c.entry)->trigger();
        // The sensor takes the new baud even when the reopen is refused, so it is told of the
        // change before the port is reopened.
        EXPECT_EQ(rig.sensor.baud(), c.baud) << c.entry;
        EXPECT_EQ(f.panelText(4), c.text) << c.entry;
        EXPECT_EQ(rig.dialogs.shown, c.shown) << c.entry;
        EXPECT_FALSE(f.timer2().enabled());
        if (!c.reopenFails) {
            EXPECT_EQ(rig.port.baud(), c.baud);
            EXPECT_TRUE(rig.action("Com11")->isChecked());
        } else {
            // A refused reopen leaves the link closed, which shows as the Disconnect entry being
            // checked.
            EXPECT_TRUE(rig.action("COM101")->isChecked());
        }
    }
}

TEST(PortHandlers, MissingPortWhileConnected) {
    // Nothing is attached at "/dev/missing", so entry 2 (Com21) cannot be opened.
    Rig rig({"/dev/sim0", "/dev/missing"});
    TForm1& f = rig.start();
    rig.connect();
    rig.action("Com21")->trigger();
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kCouldNotOpen});
    EXPECT_TRUE(rig.action("COM101")->isChecked());
    EXPECT_FALSE(rig.link.isOpen());
    // 0 means that no port entry is checked.
    EXPECT_EQ(f.checkedPortEntry(), 0);
}

TEST(PortHandlers, PortMenuListsUpToTwentyAndClicksNine) {
    std::vector<std::string> ports{"/dev/sim0"};
    // Twenty-five ports in all: entry k from 2 on shows "/dev/ttyUSB(k-1)". So entry 20 is
    // "/dev/ttyUSB19", and COM91, entry 9, is "/dev/ttyUSB8".
    for (int i = 1; i < 25; ++i) ports.push_back("/dev/ttyUSB" + std::to_string(i));
    Rig rig(ports);
    TForm1& f = rig.start();
    // Only the first 20 ports get entries; the other five are not listed.
    EXPECT_EQ(f.portEntryCount(), 20);
    EXPECT_EQ(f.portEntry(20)->text(), "/dev/ttyUSB19");
    EXPECT_TRUE(f.portEntry(20)->isVisible());
    EXPECT_EQ(rig.action("COM91")->text(), "/dev/ttyUSB8");
    rig.connect();
    const int opens = rig.port.opens();
    // Entry 10 is listed and visible, yet triggering it opens nothing, and the connection on
    // "/dev/sim0" stays as it was.
    f.portEntry(10)->trigger();
    EXPECT_EQ(rig.port.opens(), opens);
    EXPECT_EQ(f.panelText(4), "    /dev/sim0 (19.2 Kbps)");
    EXPECT_TRUE(rig.link.isOpen());
}

TEST(FileDialogs, FiltersShowTheirPatternsSoTheirFilesAreListed) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {{"bitmap[*.bmp]|*.bmp", "bitmap[*.bmp] (*.bmp)"},
                 {"Area file (*.ara)|*.ara", "Area file (*.ara)"},
                 {"Data (*.xls)|*.xls|All|*.*", "Data (*.xls);;All (*.*)"},
                 {"", ""}};
    // Pipe-separated description and pattern pairs become "description (pattern)" joined by ";;".
    // A description already ending in "(pattern)" is not given it twice, while "bitmap[*.bmp]" is,
    // since its brackets differ. An empty filter stays empty.
    for (const auto& c : cases) EXPECT_EQ(QtDialogs::qtFilter(c.filter), c.qt) << c.filter;
}

TEST(PortHandlers, ComCloseAndDisconnect) {
    Rig rig({"/dev/sim0"});
    TForm1& f = rig.start();
    rig.connect();
    // Set by hand so the close can be seen to clear it.
    f.linkState().flags.pollingEnabled = true;
    // SpeedButton4 is the "Com Close" button.
    f.SpeedButton4Click();
    EXPECT_FALSE(rig.link.isOpen());
    EXPECT_FALSE(f.linkState().flags.connected);
    EXPECT_FALSE(f.linkState().flags.pollingEnabled);
    // The last port stays 1 after closing; only the connection flags, panel text, picture and menu
    // tick change.
    EXPECT_EQ(f.linkState().lastPort, 1);
    EXPECT_EQ(f.panelText(4), "    (Disconnected)");
    EXPECT_EQ(f.connectionPicture(), ConnectionPicture::Disconnected);
    EXPECT_TRUE(rig.action("COM101")->isChecked());
    // Closing lets at least 100 ms of the pump's virtual time pass.
    EXPECT_GE(rig.pump.nowMs(), 100);

    // Closed already: nothing to do.
    f.linkState().lastPort = 0;
    rig.action("COM101")->trigger();
    EXPECT_EQ(f.linkState().lastPort, 0);
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(Closing, AsksOnlyForWhatIsUnsaved) {
    struct Case {
        bool areasChanged;
        int blockSize;
        const char* cell;
        bool saved;
        std::vector<Shown> shown;
    };
    const Shown area{"Do you want to save the current area?", "CONFIRMATION", Buttons::YesNo, Icon::Question};
    const Shown data{"Do you want to save current data?", "Data", Buttons::YesNo, Icon::Information};
    // No block size, an empty first data cell or data already saved each suppress the data
    // question. Only block size 10 with a non-empty cell (1, 0) and unsaved data asks it. Changed
    // areas ask the area question alone.
    const Case cases[] = {
        {false, 0, "1", false, {}},      {false, 10, "", false, {}},   {false, 10, "1", true, {}},
        {false, 10, "1", false, {data}}, {true, 0, "", false, {area}},
    };
    for (const Case& c : cases) {
        Rig rig;
        TForm1& f = rig.start();
        f.areas().areasChanged = c.areasChanged;
        f.recording().blockSize = c.blockSize;
        rig.windows.form3->setCellText(1, 0, c.cell);
        rig.windows.form3->setDataSaved(c.saved);
        // Whatever is asked, each close sets shuttingDown, clears areasChanged and stops timer4.
        f.close();
        EXPECT_EQ(rig.dialogs.shown, c.shown);
        EXPECT_TRUE(f.linkState().flags.shuttingDown);
        EXPECT_FALSE(f.areas().areasChanged);
        EXPECT_FALSE(f.timer4()->isActive());
    }
}

TEST(Closing, WaitsForARunningExchangeAndWritesTheSettings) {
    Rig rig({"/dev/sim0"});
    TForm1& f = rig.start();
    rig.connect();
    // Text that is not a number is saved as 140.0, the value the first-run test shows; 95.5 is
    // saved as typed.
    rig.windows.form7->stdApdField()->setText("not a number");
    rig.windows.form7->magRateField()->setText("95.5");
    // Japanese is stored as Language 1, the same value storeMain takes in the saved-Japanese test.
    rig.action("Japanese")->trigger();
    f.move(40, 50);
    // An Area Read that waits for a block the sensor never sends; the window closes 300 ms into the wait,
    // from inside the read's event pumping.
    rig.pump.watch(f.linkState().flags.shuttingDown);
    rig.sensor.setSilentCommand("$FR11", 0);
    rig.dialogs.answer(Answer::Ok);
    const auto before = rig.pump.nowMs();
    bool closeAsked = false;
    // The callback runs from within the read's event pumping. closeAsked makes the close happen
    // once, on the first pump at or past 300 ms of virtual time.
    rig.pump.onEvents([&] {
        if (!closeAsked && rig.pump.nowMs() - before >= 300) {
            closeAsked = true;
            f.close();
            // The read runs below this close: the port and the window stay until it has returned.
            EXPECT_TRUE(rig.link.isOpen());
            EXPECT_FALSE(f.closeFinished());
        }
    });
    f.AreaRead1Click();
    // Under 400 ms means the read stopped soon after the close at 300 ms.
    EXPECT_LT(rig.pump.nowMs() - before, 400) << "the read ended at the close, not at its time-out";
    EXPECT_EQ(rig.dialogs.shown.size(), 1u) << "no time-out message";
    // qWaitFor spins the real event loop for up to 2000 ms. The close finishes only after the read
    // has returned to its caller.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.closeFinished(); }, 2000));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(rig.link.isOpen());
    EXPECT_EQ(rig.settings.readDouble("std_APD"), 140.0);
    EXPECT_EQ(rig.settings.readDouble("Mag_Rate"), 95.5);
    EXPECT_EQ(rig.settings.readInt("Language"), 1);
    EXPECT_EQ(rig.settings.readInt("Left"), 40);
    // 500 is the first-run width, since the form was moved but never resized.
    EXPECT_EQ(rig.settings.readInt("Width"), 500);
    EXPECT_EQ(rig.settings.readInt("WaveformWidth"), 400);
}

}  // namespace
}  // namespace avz
