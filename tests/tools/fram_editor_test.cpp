// The FRAM editor against the simulated sensor on virtual time: the read through the reader loop and the
// dispatcher, the blocking write with its time-outs and failures, the presets' frame and closing.
#include <gtest/gtest.h>

#include "fram_rig.h"
#include "sim/sim_fram.h"

namespace avz {
namespace {

using test::FramRig;
using test::Shown;

// Each expected dialog lists text, caption, buttons and icon in that order, and the tests compare
// the editor's whole list of shown dialogs against these.
const Shown kFailed{"FRAM UPDATE FAILED.TRY AGAIN.", "FRAM WRITE", Buttons::Ok, Icon::Error};
const Shown kTimeout{"TIMEOUT ERROR", "FRAM WRITE", Buttons::Ok, Icon::Error};
const Shown kNotConnected{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error};
const Shown kNotRead{"FRAM NOT READ. TRY AGAIN", "FRAM WRITE", Buttons::Ok, Icon::Error};
// The editor asks this on FormClose after the before-adjustment preset has been written; a Yes
// answer runs the before-correction preset and writes it.
const Shown kCloseQuestion{"調整後及び補正前の設定に変更しますか？", "確認", Buttons::YesNo, Icon::Warning};

// Feeds one FRAM control line to the simulated sensor, where an empty returned string means the
// line was taken; a refusal fails with the line's first word, and the ASSERT only leaves this
// helper, so the calling test carries on.
void control(FramRig& rig, const std::vector<std::string>& words) {
    ASSERT_EQ(sim::applyFramControl(words, rig.sensor), std::string()) << words[0];
}

// Builds the expected grid texts from the editor's own word-to-text conversion, so the tests
// compare whole grids rather than literal strings.
std::vector<std::string> cellTexts(const FramImage& image) {
    return framCellTexts(image);
}

// Before any reply arrives, the click must disable Read, turn the text red and set the read
// request; only after awaitRead does the grid hold the sensor's image and turn black again.
TEST(FramRead, TheReadGoesThroughTheReaderAndFillsTheGrid) {
    FramRig rig;
    rig.modeSelectVisible = true;
    rig.editor.Button1Click();
    EXPECT_FALSE(rig.editor.readEnabled());
    EXPECT_EQ(rig.editor.textColour(), FramTextColour::Red);
    EXPECT_EQ(rig.multiChannelClears, 1);
    EXPECT_TRUE(rig.flags.framReadRequested);
    ASSERT_TRUE(rig.awaitRead());
    EXPECT_EQ(rig.reads.back().error, FramReadError::None);
    EXPECT_FALSE(rig.flags.framReadRequested);
    EXPECT_EQ(rig.editor.words(), cellTexts(rig.sensorImage()));
    EXPECT_EQ(rig.editor.word(41), "33cd");
    EXPECT_EQ(rig.editor.word(1), "ffff");
    EXPECT_EQ(rig.editor.textColour(), FramTextColour::Black);
    EXPECT_TRUE(rig.editor.readEnabled());
    EXPECT_TRUE(rig.editor.writeEnabled());
    EXPECT_TRUE(rig.editor.blockLoaded());
    // The block is handed to mode select exactly once, because modeSelectVisible was set before
    // the click.
    EXPECT_EQ(rig.progressResets, 1);
    ASSERT_EQ(rig.handedToModeSelect.size(), 1u);
    EXPECT_EQ(rig.handedToModeSelect[0], rig.editor.words());
    // "$FR00\n" went out alone in its batch.
    const auto frWrites = rig.tap.sent("$FR00");
    // A single write ending at its line feed shows the request was not batched with any other
    // command.
    ASSERT_EQ(frWrites.size(), 1u);
    EXPECT_EQ(frWrites[0].bytes, "$FR00\n");
}

TEST(FramRead, ARefusedReplyChangesNothing) {
    // Three ways of spoiling the read reply: a non-zero status, a short reply and a corrupted one,
    // each tried on a fresh rig with and without a block already loaded.
    const std::vector<std::vector<std::string>> faults = {
        {"fram-read-status", "1"}, {"fram-read-short", "on"}, {"fram-read-corrupt", "on"}};
    for (const bool loaded : {false, true}) {
        for (const auto& fault : faults) {
            FramRig rig;
            if (loaded) {
                ASSERT_TRUE(rig.readBlock());
            }
            const std::vector<std::string> before = rig.editor.words();
            // Changing word 3 on the sensor means an accepted reply would change the grid, so an
            // unchanged grid proves the reply was refused.
            control(rig, {"fram-word", "3", "abcd"});
            control(rig, fault);
            rig.flags.pollingEnabled = false;  // a refused reply still makes the reader poll
            rig.editor.Button1Click();
            rig.flags.pollingEnabled = true;
            ASSERT_TRUE(rig.awaitRead()) << fault[0];
            EXPECT_NE(rig.reads.back().error, FramReadError::None) << fault[0];
            EXPECT_EQ(rig.editor.words(), before) << fault[0];
            // Write stays enabled only when an earlier read had loaded a block; a refused read
            // never enables it.
            EXPECT_EQ(rig.editor.writeEnabled(), loaded) << fault[0];
            EXPECT_EQ(rig.editor.blockLoaded(), loaded) << fault[0];
            EXPECT_TRUE(rig.editor.readEnabled()) << fault[0];
            EXPECT_TRUE(rig.flags.pollingEnabled);
        }
    }
}

TEST(FramWrite, AConfirmedWriteParksTheReaderAndReadsTheBlockBack) {
    FramRig rig;
    ASSERT_TRUE(rig.readBlock());
    // Mixed case and a single digit check that the write normalises cells to four lower-case
    // digits before sending.
    rig.editor.setWord(5, "BEEF");
    rig.editor.setWord(6, "1");
    // Clearing the tap leaves only the write exchange's own traffic for the counts and timings
    // below.
    rig.tap.writes.clear();
    const int suspendsBefore = rig.suspends;
    const std::int64_t start = rig.pump.nowMs();
    EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::Confirmed);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.waveformResets, 1);
    EXPECT_EQ(rig.editor.word(5), "beef");
    EXPECT_EQ(rig.editor.word(6), "0001");

    const auto fw = rig.tap.sent("$FW00");
    ASSERT_EQ(fw.size(), 1u);
    // 198 bytes: "$FW00", three characters for each of the 64 words, and the line feed.
    EXPECT_EQ(fw[0].bytes.size(), 198u);
    EXPECT_GE(fw[0].atMs, start + 100);  // the reader parked, then 100 ms
    FramImage expected = rig.sensorImage();
    // lastWritten is the image the sensor accepted; matching it against the sensor's current image
    // shows the write stuck.
    EXPECT_EQ(rig.lastWritten(), expected);  // the sensor holds it now
    EXPECT_EQ(expected.words[5], 0xbeef);
    const auto fc = rig.tap.sent("$FC");
    ASSERT_EQ(fc.size(), 1u);
    EXPECT_EQ(fc[0].bytes, "$FC0\n");
    // The confirm carries status 0 after a good echo and goes out more than 50 ms after the write
    // command.
    EXPECT_GT(fc[0].atMs, fw[0].atMs + 50);
    // The reader was parked for the exchange and let go with a fresh batch cycle.
    EXPECT_EQ(rig.suspends, suspendsBefore + 1);
    EXPECT_EQ(rig.resumes, rig.suspends);
    EXPECT_FALSE(rig.suspended);
    EXPECT_TRUE(rig.flags.watchdogExpired);
    EXPECT_TRUE(rig.flags.pollReady);
    // A re-read is on its way.
    EXPECT_TRUE(rig.flags.framReadRequested);
    EXPECT_EQ(rig.editor.textColour(), FramTextColour::Red);
    // The re-read refills the grid from the sensor, so the edited cells come back as the sensor
    // holds them and the colour returns to black.
    ASSERT_TRUE(rig.awaitRead());
    EXPECT_EQ(rig.editor.words(), cellTexts(expected));
    EXPECT_EQ(rig.editor.textColour(), FramTextColour::Black);
    EXPECT_TRUE(rig.editor.writeEnabled());
}

TEST(FramWrite, ZeroBytesInTheRepliesAreSkipped) {
    FramRig rig;
    ASSERT_TRUE(rig.readBlock());
    rig.editor.setWord(0, "4321");
    // With zeros on, zero bytes are mixed into the replies the editor receives; the write must
    // still be confirmed and the new word must reach the sensor.
    rig.tap.zeros = true;
    EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::Confirmed);
    EXPECT_EQ(rig.sensorImage().words[0], 0x4321);
}

TEST(FramWrite, FailuresAreReportedAndTheReaderResumes) {
    struct Case {
        std::vector<std::string> fault;  // a FRAM control line, or "silent" and the command
        FramWriteResult result;
        std::string confirm;
        std::vector<Shown> shown;
    };
    // The confirm carries status 1 whenever the echo was refused or never came; for
    // "fram-confirm-fail" the echo passed, so status 0 goes out and the failure comes from the
    // answer to the confirm.
    const std::vector<Case> cases = {
        {{"fram-write-reject", "on"}, FramWriteResult::Failed, "$FC1\n", {kFailed}},
        {{"fram-echo-corrupt", "on"}, FramWriteResult::Failed, "$FC1\n", {kFailed}},
        {{"fram-confirm-fail", "on"}, FramWriteResult::Failed, "$FC0\n", {kFailed}},
        {{"silent", "$FW00"}, FramWriteResult::TimedOut, "$FC1\n", {kTimeout}},
        // A confirm that never comes leaves the outcome to the echo, and says nothing.
        {{"silent", "$FC"}, FramWriteResult::Confirmed, "$FC0\n", {}},
    };
    for (const Case& c : cases) {
        FramRig rig;
        ASSERT_TRUE(rig.readBlock());
        const FramImage before = rig.sensorImage();
        rig.editor.setWord(7, "7777");
        // A "silent" row makes the sensor drop its reply to the named command instead of applying
        // a control line.
        if (c.fault[0] == "silent")
            rig.sensor.setSilentCommand(c.fault[1], 0);
        else
            control(rig, c.fault);
        rig.tap.writes.clear();
        // Bound by reference, so the dialog times recorded during Button2Click can be read here
        // afterwards.
        const std::vector<std::int64_t>& shownAt = rig.dialogs.shownAtMs;
        EXPECT_EQ(rig.editor.Button2Click(), c.result) << c.fault[0];
        EXPECT_EQ(rig.dialogs.shown, c.shown) << c.fault[0];
        const auto fc = rig.tap.sent("$FC");
        ASSERT_EQ(fc.size(), 1u) << c.fault[0];
        EXPECT_EQ(fc[0].bytes, c.confirm) << c.fault[0];
        // Whatever the outcome, every suspend of the reader is matched by a resume, and Write is
        // enabled again.
        EXPECT_EQ(rig.suspends, rig.resumes) << c.fault[0];
        EXPECT_FALSE(rig.suspended);
        EXPECT_TRUE(rig.flags.watchdogExpired) << c.fault[0];
        EXPECT_TRUE(rig.flags.pollReady) << c.fault[0];
        EXPECT_TRUE(rig.editor.writeEnabled()) << c.fault[0];
        // Only a confirmed write starts a re-read; the checks after this are for failures alone.
        if (c.result == FramWriteResult::Confirmed) {
            EXPECT_TRUE(rig.flags.framReadRequested);
            continue;
        }
        EXPECT_EQ(rig.editor.textColour(), FramTextColour::Red) << c.fault[0];
        EXPECT_FALSE(rig.flags.framReadRequested) << c.fault[0];
        // After a failure the sensor still holds the image read before word 7 was edited.
        EXPECT_EQ(rig.sensorImage(), before) << c.fault[0];
        if (c.result == FramWriteResult::TimedOut) {
            // Timer3: 2000 ms from the end of the 50 ms after the command went out.
            const auto fw = rig.tap.sent("$FW00");
            ASSERT_EQ(fw.size(), 1u);
            ASSERT_FALSE(shownAt.empty());
            // Worked case: with the command at t, the 50 ms wait and the 2000 ms time-out put the
            // dialog at t+2050, with up to 10 ms allowed.
            EXPECT_GE(shownAt[0], fw[0].atMs + 50 + 2000);
            EXPECT_LE(shownAt[0], fw[0].atMs + 50 + 2000 + 10);
            // The confirm, "$FC1\n" here, is sent only after the time-out has passed.
            EXPECT_GT(fc[0].atMs, fw[0].atMs + 2000);
        }
    }
}

// Each block uses a fresh rig; every refusal comes before any byte is written and, where checked,
// before the reader is suspended.
TEST(FramWrite, RefusedBeforeAnythingIsSent) {
    {
        FramRig rig;  // nothing read yet
        rig.tap.writes.clear();
        // With no block read, the write returns NotRead and shows its dialog.
        EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::NotRead);
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kNotRead});
    }
    {
        FramRig rig;
        ASSERT_TRUE(rig.readBlock());
        rig.linkConnected = false;  // "Disconnect" checked
        rig.tap.writes.clear();
        EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::NotConnected);
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kNotConnected});
        EXPECT_TRUE(rig.tap.writes.empty());
        EXPECT_EQ(rig.suspends, 0);
    }
    {
        FramRig rig;
        ASSERT_TRUE(rig.readBlock());
        // Words 9 and 20 are both invalid, but the dialog names only word 9; word 21 is valid but
        // not yet normalised.
        rig.editor.setWord(9, "12345");
        rig.editor.setWord(20, "zz");
        rig.editor.setWord(21, "1a");
        rig.tap.writes.clear();
        EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::InvalidCell);
        EXPECT_EQ(rig.dialogs.shown,
                  (std::vector<Shown>{Shown{"INVALID DATA AT WORD 9.\n\nNOTHING WAS WRITTEN.", "FRAM WRITE",
                                            Buttons::Ok, Icon::Error}}));
        EXPECT_TRUE(rig.tap.writes.empty());
        // A refused write leaves every cell exactly as typed, without normalising any of them.
        EXPECT_EQ(rig.editor.word(9), "12345");
        EXPECT_EQ(rig.editor.word(20), "zz");
        EXPECT_EQ(rig.editor.word(21), "1a");
        EXPECT_TRUE(rig.editor.writeEnabled());
    }
    {
        FramRig rig;
        ASSERT_TRUE(rig.readBlock());
        // Holding the exchange lock puts another exchange in progress, so the write returns Busy
        // with no dialog and no bytes.
        const ExchangeLock::Hold other(rig.lock);
        rig.tap.writes.clear();
        EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::Busy);
        EXPECT_TRUE(rig.dialogs.shown.empty());
        EXPECT_TRUE(rig.tap.writes.empty());
    }
    {
        // A lost block (a port change, an empty reply) refuses again.
        FramRig rig;
        ASSERT_TRUE(rig.readBlock());
        // Disabling the Write button is enough to make the editor treat the block as not loaded.
        rig.setFramWriteButtonEnabled(false);
        EXPECT_FALSE(rig.editor.writeEnabled());
        EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::NotRead);
    }
}

TEST(FramWrite, ShuttingDownEndsTheWaitsWithoutAMessage) {
    for (const char* silent : {"$FW00", "$FC"}) {
        FramRig rig;
        ASSERT_TRUE(rig.readBlock());
        rig.sensor.setSilentCommand(silent, 0);
        // The program starts closing 500 ms into the wait for the silent reply.
        std::int64_t closeAt = -1;
        // Runs on every pump turn: it sets closeAt 500 ms after the silent command first shows up
        // on the tap, then sets closing once the pump's clock reaches that time.
        rig.pump.onEvents([&] {
            if (closeAt < 0 && !rig.tap.sent(silent).empty()) closeAt = rig.pump.nowMs() + 500;
            if (closeAt >= 0 && rig.pump.nowMs() >= closeAt) rig.pump.closing = true;
        });
        const std::int64_t start = rig.pump.nowMs();
        EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::ShuttingDown) << silent;
        // This is far below the 2000 ms time-out, so the wait ended because of closing and not by
        // timing out.
        EXPECT_LT(rig.pump.nowMs() - start, 1000) << silent;
        EXPECT_TRUE(rig.dialogs.shown.empty()) << silent;
        EXPECT_EQ(rig.suspends, rig.resumes) << silent;
        // Shutting down requests no re-read.
        EXPECT_FALSE(rig.flags.framReadRequested) << silent;
    }
}

TEST(FramPresetFrame, BeforeAnyReadAPresetOnlyReads) {
    // Member-function pointers let one loop press each of the three preset buttons on its own
    // fresh rig.
    for (const auto press :
         {&FramEditor::SpeedButton1Click, &FramEditor::SpeedButton2Click, &FramEditor::SpeedButton3Click}) {
        FramRig rig;
        // With no block loaded, a preset starts a read and writes nothing.
        const FramPresetRun run = (rig.editor.*press)();
        EXPECT_TRUE(run.readStarted);
        EXPECT_FALSE(run.wrote);
        EXPECT_TRUE(rig.flags.framReadRequested);
        ASSERT_TRUE(rig.awaitRead());
        // The read refilled the grid: the preset's values are neither kept nor written.
        EXPECT_EQ(rig.editor.words(), cellTexts(rig.sensorImage()));
        EXPECT_TRUE(rig.tap.sent("$FW00").empty());
    }
}

TEST(FramPresetFrame, FiveMeterBeforeCorrectionWritesItsWordsOnly) {
    FramRig rig;
    rig.fiveMeter = true;
    ASSERT_TRUE(rig.readBlock());
    const FramImage read = rig.sensorImage();
    // Unchecking dist first lets the check below show that the preset checked it again.
    rig.editor.setDist(false);
    const FramPresetRun run = rig.editor.SpeedButton2Click();
    EXPECT_FALSE(run.readStarted);
    ASSERT_TRUE(run.wrote);
    EXPECT_EQ(run.write, FramWriteResult::Confirmed);
    const auto written = rig.lastWritten();
    ASSERT_TRUE(written);
    // With fiveMeter set, these words are written back as read, which matches the 5 m
    // before-correction values.
    for (const std::size_t w : {16u, 17u, 18u, 19u, 20u, 21u, 22u, 46u})
        EXPECT_EQ(written->words[w], read.words[w]) << w;
    // Words 62 and 44 take the 5 m before-correction values, 0x157c and 0x14b4.
    EXPECT_EQ(written->words[62], 0x157c);
    EXPECT_EQ(written->words[44], 0x14b4);
    // No preset touches word 0, so it is written back as read.
    EXPECT_EQ(written->words[0], read.words[0]);
    EXPECT_TRUE(rig.editor.dist());
    EXPECT_EQ(rig.sensorImage(), *written);
}

TEST(FramPresetFrame, BeforeAdjustmentSetsTheBoxesAndClosingAsksToUndoIt) {
    FramRig rig;
    rig.model = "KVR-W61";
    ASSERT_TRUE(rig.readBlock());
    const FramPresetRun run = rig.editor.SpeedButton1Click();
    ASSERT_TRUE(run.wrote);
    EXPECT_EQ(run.write, FramWriteResult::Confirmed);
    // After before-adjustment has written, its button stays disabled until a close question is
    // answered.
    EXPECT_FALSE(rig.editor.beforeAdjustmentEnabled());
    EXPECT_FALSE(rig.editor.dist());
    EXPECT_TRUE(rig.editor.level());
    EXPECT_FALSE(rig.editor.agc());
    // Word 7 = 0x0001 and word 27 = 0x012c are the KVR-W61 before-adjustment values.
    EXPECT_EQ(rig.lastWritten()->words[7], 0x0001);
    EXPECT_EQ(rig.lastWritten()->words[27], 0x012c);
    ASSERT_TRUE(rig.awaitRead());

    // "出荷時" leaves the "調整前" button as it is.
    rig.editor.SpeedButton3Click();
    EXPECT_FALSE(rig.editor.beforeAdjustmentEnabled());
    ASSERT_TRUE(rig.awaitRead());

    // Closing asks; Yes runs "補正前" and writes it.
    rig.dialogs.answer(Answer::Yes);
    const std::size_t writesBefore = rig.tap.sent("$FW00").size();
    // false: only the editor's window closes, not the program.
    rig.editor.FormClose(false);
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kCloseQuestion});
    EXPECT_EQ(rig.tap.sent("$FW00").size(), writesBefore + 1);
    // 0x157c in word 44 is the KVR-W61 before-correction value.
    EXPECT_EQ(rig.lastWritten()->words[44], 0x157c);
    EXPECT_TRUE(rig.editor.beforeAdjustmentEnabled());
    EXPECT_TRUE(rig.editor.dist());
    EXPECT_TRUE(rig.editor.level());
    EXPECT_TRUE(rig.editor.agc());

    // After "補正前" (or with No) closing asks nothing more.
    rig.dialogs.shown.clear();
    rig.editor.FormClose(false);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // Pressing before-adjustment again arms the close question once more.
    rig.editor.SpeedButton1Click();
    rig.dialogs.shown.clear();
    rig.editor.FormClose(false);  // No: nothing written, the button is enabled again
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kCloseQuestion});
    EXPECT_TRUE(rig.editor.beforeAdjustmentEnabled());
    rig.dialogs.shown.clear();
    rig.editor.SpeedButton1Click();
    rig.editor.setDist(false);
    rig.editor.FormClose(true);  // the program is closing: nothing at all
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // With the program closing nothing runs, so the boxes and the disabled button stay as the
    // preset left them.
    EXPECT_FALSE(rig.editor.dist());
    EXPECT_FALSE(rig.editor.beforeAdjustmentEnabled());
}

TEST(FramEditorCells, SelectionNormalisesAndHoverNamesTheWord) {
    FramRig rig;
    // setCellText takes column then row; these four cells are words 1, 18, 35 and 52.
    rig.editor.setCellText(1, 2, "1A");
    rig.editor.setCellText(2, 3, "12345");
    rig.editor.setCellText(3, 4, "zz");
    rig.editor.setCellText(4, 5, "ABCD");
    rig.editor.setCellText(6, 6, "kept");  // beyond column 4 nothing is a word
    // Selecting a cell normalises every word cell: short input is zero-padded and lowered, bad
    // input becomes "ffff", and an empty cell becomes "0000".
    rig.editor.StringGrid1SelectCell();
    EXPECT_EQ(rig.editor.cell(1, 2), "001a");
    EXPECT_EQ(rig.editor.cell(2, 3), "ffff");
    EXPECT_EQ(rig.editor.cell(3, 4), "ffff");
    EXPECT_EQ(rig.editor.cell(4, 5), "abcd");
    EXPECT_EQ(rig.editor.cell(1, 1), "0000");
    EXPECT_EQ(rig.editor.cell(6, 6), "kept");
    EXPECT_EQ(rig.editor.textColour(), FramTextColour::Blue);  // Write is disabled
    rig.editor.setCellText(0, 3, "x");                         // fixed cells are not editable
    EXPECT_EQ(rig.editor.cell(0, 3), "2");

    // Column 3, row 16 is word 47, so its name is shown as help.
    rig.editor.StringGrid1MouseMove(3, 16);
    EXPECT_TRUE(rig.editor.helpVisible());
    EXPECT_EQ(rig.editor.helpText(), "USB DRIVER INSTALL SELECTION");
    // Column 5 holds no word, so the help is hidden.
    rig.editor.StringGrid1MouseMove(5, 3);
    EXPECT_FALSE(rig.editor.helpVisible());
    rig.editor.StringGrid1MouseMove(1, 1);
    // hideHelp hides the help that hovering over word 0 had shown.
    rig.editor.hideHelp();
    EXPECT_FALSE(rig.editor.helpVisible());

    // With a block loaded selection keeps the colour.
    ASSERT_TRUE(rig.readBlock());
    rig.editor.StringGrid1SelectCell();
    // After a read, Write is enabled, and selection leaves the text black rather than blue.
    EXPECT_EQ(rig.editor.textColour(), FramTextColour::Black);
}

}  // namespace
}  // namespace avz
