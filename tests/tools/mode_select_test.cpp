// The mode select window's core over the FRAM editor and the simulated sensor on virtual time: what a read
// selects, the summary page, "Apply" and "Clear" with the writes they make, and "Area Read" after a confirmed
// write only.
#include <gtest/gtest.h>

#include "fram_rig.h"
#include "sim/sim_fram.h"

namespace avz {
namespace {

using test::FramRig;
using test::Shown;

// Every case starts from the "KVR-W61" model with the mode select item visible; a case that needs
// another model overwrites model before the read, since the read is what enables or disables the
// groups.
struct ModeRig : FramRig {
    ModeRig() {
        model = "KVR-W61";
        modeSelectVisible = true;
    }
    // Writes one word of the simulated sensor's FRAM through the "fram-word" control, where an
    // empty reply means it was taken. The ASSERT_EQ inside this void helper returns only from the
    // helper, so a refused word does not stop the calling test by itself.
    void set(int word, const char* value) {
        ASSERT_EQ(sim::applyFramControl({"fram-word", std::to_string(word), value}, sensor), std::string());
    }
    // "Mode Select" from the menu: the window shows, then the read fills it.
    bool open() {
        // FormShow comes before the menu click, as in the menu path, and the read that fills the
        // fields only starts with NModeSelectClick. The result is awaitRead's, which every caller
        // asserts before it checks fields.
        modeSelect.FormShow();
        modeSelect.NModeSelectClick();
        return awaitRead();
    }
    // The words that differ between two images.
    static std::vector<int> changed(const FramImage& a, const FramImage& b) {
        // Walks all kFramWords words in index order, so the list comes out ascending and is empty
        // for equal images. Tests compare it to an exact vector, so any extra changed word fails
        // them.
        std::vector<int> out;
        for (int w = 0; w < kFramWords; ++w)
            if (a.words[static_cast<std::size_t>(w)] != b.words[static_cast<std::size_t>(w)])
                out.push_back(w);
        return out;
    }
};

TEST(ModeSelectRead, TheBlockSelectsRangeMedianAndMode) {
    {
        ModeRig rig;  // word 41 "33cd"
        ASSERT_TRUE(rig.open());
        // From the default block: range 1 keeps the range group enabled and both median groups
        // disabled. Edit1, edit2 and edit3 show words 41, 60 and 63, so edit3 shows the default
        // word 63 as "0000".
        EXPECT_EQ(rig.modeSelect.range(), 1);
        EXPECT_FALSE(rig.modeSelect.medianEnabled());
        EXPECT_FALSE(rig.modeSelect.medianModeEnabled());
        EXPECT_TRUE(rig.modeSelect.rangeEnabled());
        EXPECT_EQ(rig.modeSelect.edit1(), "33cd");
        EXPECT_EQ(rig.modeSelect.edit3(), "0000");
    }
    {
        ModeRig rig;
        // This block gives range 0 with median and median mode both at index 1, enabling both
        // groups. The three edits echo words 41, 60 and 63 exactly as they were written.
        rig.set(41, "e0a3");
        rig.set(60, "800b");
        rig.set(63, "12ab");
        ASSERT_TRUE(rig.open());
        EXPECT_EQ(rig.modeSelect.range(), 0);
        EXPECT_EQ(rig.modeSelect.median(), 1);
        EXPECT_EQ(rig.modeSelect.medianMode(), 1);
        EXPECT_EQ(rig.modeSelect.edit1(), "e0a3");
        EXPECT_EQ(rig.modeSelect.edit2(), "800b");
        EXPECT_EQ(rig.modeSelect.edit3(), "12ab");
        EXPECT_TRUE(rig.modeSelect.medianEnabled());
        EXPECT_TRUE(rig.modeSelect.medianModeEnabled());
    }
    {
        // Another model: the groups stay disabled whatever the block says.
        ModeRig rig;
        // The model is changed after the rig is built but before open(), so the read already sees
        // the other model, and range 0 alone does not enable the median groups.
        rig.model = "KVR-38PT";
        rig.set(41, "e0a3");
        ASSERT_TRUE(rig.open());
        EXPECT_EQ(rig.modeSelect.range(), 0);
        EXPECT_FALSE(rig.modeSelect.rangeEnabled());
        EXPECT_FALSE(rig.modeSelect.medianEnabled());
        EXPECT_FALSE(rig.modeSelect.medianModeEnabled());
    }
    {
        // Error Check shows the "Error Info" page alone; its "Read" fills the error code.
        ModeRig rig;
        rig.set(63, "0042");
        // ErrorCheck1Click before FormShow gives the error-only layout: the mode tab is hidden and
        // page 1 is in front. Button3 is that page's Read, and awaitRead waits for it before edit3
        // is checked.
        rig.modeSelect.ErrorCheck1Click();
        rig.modeSelect.FormShow();
        EXPECT_FALSE(rig.modeSelect.modeTabVisible());
        EXPECT_EQ(rig.modeSelect.activePage(), 1);
        rig.modeSelect.Button3Click();
        ASSERT_TRUE(rig.awaitRead());
        EXPECT_EQ(rig.modeSelect.edit3(), "0042");
    }
}

// With no read at all, FormShow sets range from the model's scan angle. An angle of 90 gives range
// 0 with median enabled; 180 gives range 1 with range enabled, median disabled and page 0 in
// front.
TEST(ModeSelectRead, FormShowFollowsTheModelsAngle) {
    ModeRig rig;
    rig.scanAngle = 90;
    rig.modeSelect.FormShow();
    EXPECT_EQ(rig.modeSelect.range(), 0);
    EXPECT_TRUE(rig.modeSelect.medianEnabled());
    rig.scanAngle = 180;
    rig.modeSelect.FormShow();
    EXPECT_EQ(rig.modeSelect.range(), 1);
    EXPECT_TRUE(rig.modeSelect.rangeEnabled());
    EXPECT_FALSE(rig.modeSelect.medianEnabled());
    EXPECT_EQ(rig.modeSelect.activePage(), 0);
}

TEST(ModeSelectSummary, NextShowsTheChoiceAndBackHidesIt) {
    ModeRig rig;
    // Range 0, median 2, mode 1 are chosen before Next. Edit2 already shows "800c" from the
    // selection alone, and Apply stays disabled until the summary page is in front.
    rig.modeSelect.setRange(0);
    rig.modeSelect.setMedian(2);
    rig.modeSelect.setMedianMode(1);
    EXPECT_EQ(rig.modeSelect.edit2(), "800c");
    EXPECT_FALSE(rig.modeSelect.applyEnabled());
    // Button1 toggles between the two pages. The "<< Back" caption marks the summary page, which
    // is also the only state in which Apply is enabled.
    rig.modeSelect.Button1Click();
    EXPECT_EQ(rig.modeSelect.button1Caption(), "<< Back");
    EXPECT_TRUE(rig.modeSelect.applyEnabled());
    EXPECT_TRUE(rig.modeSelect.summaryInFront());
    // Each label is name, tabs, " = ", the value and two CRLF pairs. Range 0 prints " 90 Degree",
    // median 2 prints "  8 Point" and median mode 1 prints "Special".
    EXPECT_EQ(rig.modeSelect.labels()[0], "Range\t\t =  90 Degree\r\n\r\n");
    EXPECT_EQ(rig.modeSelect.labels()[1], "Median\t\t =   8 Point\r\n\r\n");
    EXPECT_EQ(rig.modeSelect.labels()[2], "Median Mode\t =  Special\r\n\r\n");
    EXPECT_EQ(rig.modeSelect.labelsVisible(), (std::array<bool, 3>{true, true, true}));
    rig.modeSelect.Button1Click();
    EXPECT_EQ(rig.modeSelect.button1Caption(), "Next >>");
    EXPECT_FALSE(rig.modeSelect.applyEnabled());
    EXPECT_FALSE(rig.modeSelect.summaryInFront());
    EXPECT_EQ(rig.modeSelect.labelsVisible(), (std::array<bool, 3>{false, false, false}));
    // With range 1 only the range label shows, now " = 180 Degree"; the two median labels stay
    // hidden.
    rig.modeSelect.setRange(1);
    rig.modeSelect.Button1Click();
    EXPECT_EQ(rig.modeSelect.labels()[0], "Range\t\t = 180 Degree\r\n\r\n");
    EXPECT_EQ(rig.modeSelect.labelsVisible(), (std::array<bool, 3>{true, false, false}));
    // "Mode Select" from the menu goes back to the selection.
    rig.modeSelect.NModeSelectClick();
    EXPECT_EQ(rig.modeSelect.button1Caption(), "Next >>");
}

TEST(ModeSelectApply, WritesItsWordsThenReadsTheAreas) {
    // One Apply per case: the choice, the exact list of words Apply must change, and the expected
    // text of words 41 and 60. A null w60 means word 60 is not checked for that case.
    struct Case {
        int range, median, mode;
        std::vector<int> words;
        const char* w41;
        const char* w60;
    };
    // Range 1 changes words 41 and 63 only; range 0 changes word 60 as well.
    const Case cases[] = {
        {1, 0, 0, {41, 63}, "33cd", nullptr},
        {0, 1, 1, {41, 60, 63}, "e0a3", "800b"},
    };
    for (const Case& c : cases) {
        ModeRig rig;
        rig.set(41, c.range == 1 ? "1111" : "33cd");  // so both cases change word 41
        // Words 60 and 63 start at values that differ from what Apply writes, so a write to them
        // shows up in changed().
        rig.set(60, "000c");
        rig.set(63, "0001");
        ASSERT_TRUE(rig.open());
        // The image is taken after the read and before the choice, so the diff holds only what
        // Apply wrote.
        const FramImage before = rig.sensorImage();
        rig.modeSelect.setRange(c.range);
        if (c.range == 0) {
            rig.modeSelect.setMedian(c.median);
            rig.modeSelect.setMedianMode(c.mode);
        }
        // Next must come first: Apply acts only from the summary page.
        rig.modeSelect.Button1Click();
        // AreaRead is the result when the write was confirmed and the areas were then read.
        EXPECT_EQ(rig.modeSelect.Button2Click(), ModeApplyResult::AreaRead);
        const auto written = rig.lastWritten();
        ASSERT_TRUE(written);
        EXPECT_EQ(ModeRig::changed(before, *written), c.words);
        EXPECT_EQ(written->words[41], framCellValue(c.w41));
        if (c.w60) {
            EXPECT_EQ(written->words[60], framCellValue(c.w60));
        }
        // Both cases send 0x50df in word 63. The sensor's image afterwards holds 0 there instead,
        // as the following comment states.
        EXPECT_EQ(written->words[63], 0x50df);
        // The sensor stored its error code (0000) for "50df".
        EXPECT_EQ(rig.sensorImage().words[63], 0x0000);
        // Back on the selection page; "Area Read" ran once the re-read was in.
        EXPECT_EQ(rig.modeSelect.button1Caption(), "Next >>");
        // Exactly one area read runs per Apply. Black at that moment marks the path where the
        // re-read arrived, while the timeout case further on records Red.
        EXPECT_EQ(rig.areaReads, 1);
        EXPECT_EQ(rig.colourAtAreaRead, std::vector<FramTextColour>{FramTextColour::Black});
        EXPECT_EQ(rig.editor.word(41), c.w41);
        // A successful Apply shows no dialog at all.
        EXPECT_TRUE(rig.dialogs.shown.empty());
    }
}

TEST(ModeSelectApply, NoAreaReadAfterAFailedWriteAndNothingSentWithoutABlock) {
    {
        ModeRig rig;
        ASSERT_TRUE(rig.open());
        // With writes rejected, Apply reports WriteFailed. It skips the area read, shows one FRAM
        // WRITE error, and returns the window to the selection page.
        ASSERT_EQ(sim::applyFramControl({"fram-write-reject", "on"}, rig.sensor), std::string());
        rig.modeSelect.Button1Click();
        EXPECT_EQ(rig.modeSelect.Button2Click(), ModeApplyResult::WriteFailed);
        EXPECT_EQ(rig.areaReads, 0);
        EXPECT_EQ(
            rig.dialogs.shown,
            (std::vector<Shown>{{"FRAM UPDATE FAILED.TRY AGAIN.", "FRAM WRITE", Buttons::Ok, Icon::Error}}));
        EXPECT_EQ(rig.modeSelect.button1Caption(), "Next >>");
    }
    {
        ModeRig rig;  // the window opened, but no block was read
        rig.modeSelect.FormShow();
        rig.modeSelect.Button1Click();
        // Writes are cleared after FormShow and Next, so the "$FW00" check covers only what Apply
        // and Clear send.
        rig.tap.writes.clear();
        // With no block read, Apply and Clear (Button4) both refuse. Each shows the same "FRAM NOT
        // READ" dialog, which gives the two entries expected below.
        EXPECT_EQ(rig.modeSelect.Button2Click(), ModeApplyResult::WriteFailed);
        EXPECT_EQ(rig.modeSelect.Button4Click(), FramWriteResult::NotRead);
        EXPECT_TRUE(rig.tap.sent("$FW00").empty());
        EXPECT_EQ(rig.areaReads, 0);
        EXPECT_EQ(rig.dialogs.shown,
                  (std::vector<Shown>{{"FRAM NOT READ. TRY AGAIN", "FRAM WRITE", Buttons::Ok, Icon::Error},
                                      {"FRAM NOT READ. TRY AGAIN", "FRAM WRITE", Buttons::Ok, Icon::Error}}));
    }
    {
        // A re-read that never comes is waited for 3000 ms, then the areas are read all the same.
        ModeRig rig;
        ASSERT_TRUE(rig.open());
        rig.modeSelect.Button1Click();
        // The sensor stays silent to "$FR00", so the re-read after the write never comes.
        rig.sensor.setSilentCommand("$FR00", 0);
        std::int64_t confirmedAt = -1;
        // Records the virtual time of the first pump event after "$FC0" was sent; confirmedAt
        // stays -1 until then.
        rig.pump.onEvents([&] {
            if (confirmedAt < 0 && !rig.tap.sent("$FC0").empty()) confirmedAt = rig.pump.nowMs();
        });
        EXPECT_EQ(rig.modeSelect.Button2Click(), ModeApplyResult::AreaRead);
        // Red at the area read marks the path taken after the wait rather than after a re-read.
        EXPECT_EQ(rig.colourAtAreaRead, std::vector<FramTextColour>{FramTextColour::Red});
        // The area read must come no sooner than 3000 ms and no later than 3300 ms of virtual time
        // after the first event following "$FC0".
        EXPECT_GE(rig.pump.nowMs() - confirmedAt, 3000);
        EXPECT_LE(rig.pump.nowMs() - confirmedAt, 3300);
    }
}

TEST(ModeSelectClear, WritesZeroIntoTheErrorWord) {
    ModeRig rig;
    rig.set(63, "0f0f");
    // Clear needs a read first. ErrorCheck1Click and Button3 read word 63, then Button4 writes and
    // reports Confirmed with only word 63 changed, and the following read shows "0000".
    rig.modeSelect.ErrorCheck1Click();
    rig.modeSelect.Button3Click();
    ASSERT_TRUE(rig.awaitRead());
    EXPECT_EQ(rig.modeSelect.edit3(), "0f0f");
    const FramImage before = rig.sensorImage();
    EXPECT_EQ(rig.modeSelect.Button4Click(), FramWriteResult::Confirmed);
    EXPECT_EQ(ModeRig::changed(before, *rig.lastWritten()), std::vector<int>{63});
    ASSERT_TRUE(rig.awaitRead());
    EXPECT_EQ(rig.modeSelect.edit3(), "0000");
}

}  // namespace
}  // namespace avz
