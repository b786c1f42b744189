// The check marks of the Port and Speed menus through clicks on the menus themselves: "Disconnect", clicks
// refused while an exchange owns the port, entries that cannot be selected.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

using test::Shown;

const Shown kCannotChange{"CANNOT CHANGE SPEED WHEN DISCONNECTED", "COM ERROR", Buttons::Ok, Icon::Error};
const Shown kNotConnected{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error};
const Shown kReadQuestion{"AREA WILL BE READ.", "AREA", Buttons::OkCancel, Icon::Information};
const Shown kReadDone{"AREA READING COMPLETE.", "AREA", Buttons::Ok, Icon::Information};

struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services;
    AppWindows windows;
    TForm1* form = nullptr;

    explicit Rig(std::vector<std::string> ports = {"/dev/sim0"})
        : services{port, pump, dialogs, clock, settings, StartOptions{}, std::move(ports)} {
        services.readerThread = false;
        // The sensor is unplugged during the start-up search, which then finds nothing.
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        port.attach("/dev/sim0", &sensor);
        dialogs.shown.clear();
        form = windows.form1.get();
    }
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }
    // The sensor answered on the first entry at 19200 baud.
    void connect() {
        ASSERT_TRUE(port.open("/dev/sim0", 19200));
        form->connectedOn(1);
        port.clearWritten();
    }
    // Opens the entry's menu and clicks the entry.
    static void click(QAction* entry) {
        auto* menu = qobject_cast<QMenu*>(entry->parent());
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QRect at = menu->actionGeometry(entry);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
        ASSERT_FALSE(menu->isVisible());
    }
    // Which entries carry a mark: "Com11".."COM91" and "COM101", then "N11".."N31".
    std::string marks() const {
        std::string m;
        for (const char* name : {"Com11", "Com21", "COM101", "N11", "N21", "N31"})
            if (action(name)->isChecked()) m += std::string(m.empty() ? "" : " ") + name;
        return m;
    }
};

TEST(PortMarks, DisconnectKeepsItsMarkAndTheClosedPort) {
    Rig rig;
    TForm1& f = *rig.form;
    rig.connect();
    ASSERT_EQ(rig.marks(), "Com11 N11");

    Rig::click(rig.action("COM101"));
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_EQ(f.linkState().lastPort, 1);  // Reconnect tries this port first
    EXPECT_EQ(rig.marks(), "COM101 N11");

    // Clicked again while closed: nothing changes, the mark stays.
    Rig::click(rig.action("COM101"));
    EXPECT_EQ(rig.marks(), "COM101 N11");
    EXPECT_EQ(f.linkState().lastPort, 1);

    // So the speed and area commands still know that nothing is connected.
    Rig::click(rig.action("N21"));
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kCannotChange});
    EXPECT_EQ(rig.marks(), "COM101 N11");
    rig.dialogs.shown.clear();
    rig.action("AreaRead1")->trigger();
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kNotConnected});
    EXPECT_TRUE(rig.port.written().empty());
}

TEST(PortMarks, ClicksRefusedDuringAnExchangeLeaveTheMarks) {
    Rig rig;
    TForm1& f = *rig.form;
    rig.connect();
    bool clicked = false;
    std::string during;
    rig.pump.onEvents([&] {
        if (!clicked && rig.port.written().find("$FR11") != std::string::npos) {
            clicked = true;
            // Let through by the exchange's wait: the selected speed and port (which a click unchecks),
            // another speed and "Disconnect". The exchange owns the port; every one of them is refused.
            for (const char* name : {"N11", "Com11", "N31", "COM101"}) rig.action(name)->trigger();
            during = rig.marks();
        }
    });
    rig.dialogs.answer(Answer::Ok);
    rig.action("AreaRead1")->trigger();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kReadQuestion, kReadDone}));
    EXPECT_EQ(during, "Com11 N11");
    EXPECT_EQ(rig.marks(), "Com11 N11");
    EXPECT_EQ(f.checkedBaud(), 19200);
    EXPECT_TRUE(rig.port.isOpen());

    // A speed chosen afterwards reopens the port at that speed.
    Rig::click(rig.action("N21"));
    EXPECT_EQ(rig.marks(), "Com11 N21");
    EXPECT_EQ(rig.port.baud(), 57600);
}

TEST(PortMarks, EntriesThatCannotBeSelectedKeepNoMark) {
    std::vector<std::string> ports{"/dev/sim0"};
    for (int i = 1; i < 12; ++i) ports.push_back("/dev/ttyUSB" + std::to_string(i));
    Rig rig(ports);
    TForm1& f = *rig.form;
    rig.connect();
    Rig::click(f.portEntry(10));
    EXPECT_FALSE(f.portEntry(10)->isChecked());
    EXPECT_EQ(f.checkedPortEntry(), 1);
    EXPECT_TRUE(rig.port.isOpen());
    // The selected entry clicked again stays selected.
    Rig::click(rig.action("Com11"));
    Rig::click(rig.action("N11"));
    EXPECT_EQ(rig.marks(), "Com11 N11");
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

}  // namespace
}  // namespace avz
