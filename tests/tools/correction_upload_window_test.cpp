// The workbench's upload controls offscreen, clicked with the mouse, over the simulated sensor on virtual
// time: Label6, ProgressBar1, "Deg." and "Upload " through a whole upload and a failure, a step button after
// it, and closing the workbench while the workbook is read.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/clock.h"
#include "tools/correction_upload_rig.h"
#include "tools/correction_window.h"

namespace avz {
namespace {

using test::Shown;

// Hands every call to the rig's recording spreadsheet.
class SheetRef : public Spreadsheet {
public:
    // Each call is forwarded unchanged to the wrapped spreadsheet, so every call the window makes
    // shows up in that spreadsheet's own record.
    explicit SheetRef(Spreadsheet& s) : m_s(s) {}
    SheetStatus create() override { return m_s.create(); }
    SheetStatus setVisible(bool v) override { return m_s.setVisible(v); }
    SheetStatus addWorkbook() override { return m_s.addWorkbook(); }
    SheetStatus openWorkbook(const std::string& p) override { return m_s.openWorkbook(p); }
    SheetStatus paste(const std::string& t) override { return m_s.paste(t); }
    SheetCell cell(int r, int c) override { return m_s.cell(r, c); }
    SheetStatus saveAs(const std::string& p, ExistingFile e) override { return m_s.saveAs(p, e); }
    void quit() override { m_s.quit(); }

private:
    // Held by reference, so the rig's spreadsheet must outlive every SheetRef handed to the
    // window.
    Spreadsheet& m_s;
};

// Builds a TForm8 over the rig's pump, dialogs and a system clock and shows it. Every link is a
// no-op stub except the spreadsheet factory and the upload link.
struct WindowRig : test::UploadRig {
    WindowRig() {
        CorrectionWindowLinks links;
        links.setHoseiChecked = [](bool) {};
        links.sensorModel = [] { return SensorModel{}; };
        links.armRecordWindow = [] {};
        links.raiseMainWindow = [] {};
        // Each request returns a new SheetRef that the window owns, while all readings still land
        // in the one `rig.sheet`.
        links.spreadsheet = [this] { return std::make_unique<SheetRef>(sheet); };
        links.uploadLink = &link;
        form.attach(pump, dialogs, clock, std::move(links));
        form.show();
    }
    // `form` is declared after `clock`, so it is destroyed first and never outlives the clock it
    // was attached to.
    SystemClock clock;
    TForm8 form;
};

// These two boxes appear, in this order, after a successful upload.
const Shown kRestart{kRestartSensorText, kRestartCaption, Buttons::Ok, Icon::Warning};
const Shown kConfirmRestart{kConfirmRestartText, kRestartCaption, Buttons::Ok, Icon::Warning};

TEST(CorrectionUploadWindow, ControlsFollowAWholeUploadAFailureAndAStepButton) {
    WindowRig rig;
    TForm8& form = rig.form;
    EXPECT_EQ(form.uploadLabel()->text(), "Reading Data");
    EXPECT_EQ(form.uploadLabel()->objectName(), "Label6");
    EXPECT_EQ(form.uploadProgress()->objectName(), "ProgressBar1");
    EXPECT_EQ(form.degreeField()->objectName(), "LabeledEdit3");
    // Step buttons 1 to 4 carry the names Button8 to Button11, since the name number is s + 7.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(form.uploadStepButton(s)->objectName(), QString("Button%1").arg(s + 7));

    test::UploadWorkbook{{{2, 0}}}.fill(rig.sheet);
    std::vector<int> maxima;
    // Runs on every pump pass and keeps each new progress maximum once. This skips repeats, so the
    // vector shows the ranges the bar went through, in order.
    rig.pump.onEvents([&] {
        if (maxima.empty() || maxima.back() != form.uploadProgress()->maximum())
            maxima.push_back(form.uploadProgress()->maximum());
    });
    // The whole upload runs inside this click, because its outcome is checked right after it.
    QTest::mouseClick(form.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(rig.upload.lastOutcome(),
              CorrectionUploadOutcome::NoImage);  // the rig's own upload is untouched
    ASSERT_NE(form.upload(), nullptr);
    EXPECT_EQ(form.upload()->lastOutcome(), CorrectionUploadOutcome::Complete);
    EXPECT_EQ(form.degreeField()->text(), "8");
    // The bar took two ranges: 5760 first, then 154.
    EXPECT_EQ(maxima, (std::vector<int>{5760, 154}));
    EXPECT_EQ(form.uploadProgress()->value(), 0);
    EXPECT_EQ(form.uploadLabel()->text(), "");
    EXPECT_TRUE(form.uploadButton()->isEnabled());
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kRestart, kConfirmRestart}));

    // A rejected write in "Dist F1": its box, the block's address in Label6, "Upload " off; "3" writes again.
    rig.dialogs.shown.clear();
    // The simulated firmware refuses a write at block 0xC8E00. Label6 then shows that address in
    // hex without a prefix, "C8E00".
    rig.sensor.firmwareFaults().rejectWrite = sim::SimFlashFault{true, 0xC8E00, false};
    // The second upload asks for a workbook, and this queues the name the open dialog will return.
    rig.dialogs.nextOpen(std::string("computed.xlsx"));
    QTest::mouseClick(form.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{{kWriteCommandError, "Dist F1 : ERROR", Buttons::Ok, Icon::Error}}));
    EXPECT_EQ(form.uploadLabel()->text(), "C8E00");
    // "Upload " stays disabled after the failure until a step button finishes the upload.
    EXPECT_FALSE(form.uploadButton()->isEnabled());
    rig.dialogs.shown.clear();
    QTest::mouseClick(form.uploadStepButton(3), Qt::LeftButton);
    EXPECT_EQ(form.upload()->lastOutcome(), CorrectionUploadOutcome::Complete);
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kRestart, kConfirmRestart}));
    EXPECT_TRUE(form.uploadButton()->isEnabled());
}

TEST(CorrectionUploadWindow, ClosingTheWorkbenchStopsTheReading) {
    WindowRig rig;
    TForm8& form = rig.form;
    test::UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
    // Closes the window from inside the pump once the bar reaches 100, which is in the middle of
    // the reading.
    rig.pump.onEvents([&] {
        if (form.isVisible() && form.uploadProgress()->value() == 100) form.close();
    });
    QTest::mouseClick(form.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(form.upload()->lastOutcome(), CorrectionUploadOutcome::Aborted);
    EXPECT_FALSE(form.isVisible());
    // After the abort is handled the workbench's abort flag is clear again.
    EXPECT_FALSE(form.workbench()->abortRequested());
    EXPECT_EQ(form.uploadProgress()->value(), 0);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // Nothing was written to the sensor.
    EXPECT_TRUE(rig.tap.written.empty());
    // The spreadsheet is still quit when the reading is aborted.
    EXPECT_EQ(rig.sheet.calls.back(), "quit");
    // The reading stopped at the row the window closed on.
    EXPECT_LT(rig.sheet.calls.size(), 17u + 5u * 101u);
}

}  // namespace
}  // namespace avz
