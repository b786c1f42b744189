// The firmware upload on virtual time against the simulated sensor's flash: every stop before the writing
// with its message, what was sent, the check mark, the reader and the speed; whole runs with protected
// sectors; sector restarts after rejected writes, bad read-backs and failed erases, and their bound.
#include "firmware/firmware_upload.h"

#include <gtest/gtest.h>

#include "firmware/firmware_fixtures.h"
#include "firmware/firmware_rig.h"

namespace avz {
namespace {

using test::Shown;

// The KVR-38PT completion box ends with a space and asks for no restart, unlike the boxes of the
// models that must be restarted.
const Shown kWarning38{modelWarningText("KVR-38PT"), "WARNING", Buttons::YesNo, Icon::Warning};
const Shown kConfirm{kUpdateConfirm, "CONFIRMATION !!", Buttons::OkCancel, Icon::Warning};
const Shown kComplete38{"UPDATE COMPLETE. ", "FIRMWARE UPDATE", Buttons::Ok, Icon::Information};

// The warning box for any model: its text comes from modelWarningText, with Yes/No buttons and the
// warning icon.
Shown warningFor(const std::string& model) {
    return {modelWarningText(model), "WARNING", Buttons::YesNo, Icon::Warning};
}
// Error boxes all share OK and the error icon; only the text and caption vary.
Shown error(const std::string& text, const char* caption) {
    return {text, caption, Buttons::Ok, Icon::Error};
}

// Writes image files into one temporary folder that lives as long as this object, and returns
// their full paths for the file dialog.
class Images {
public:
    Images() : m_dir("upload") {}
    std::string write(const std::string& name, const std::vector<std::uint32_t>& addresses) {
        test::writeFile(m_dir / name, test::imageBytes(addresses));
        return (m_dir / name).string();
    }
    std::string raw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        test::writeFile(m_dir / name, bytes);
        return (m_dir / name).string();
    }

private:
    test::FirmwareTempDir m_dir;
};

// The flash holds the image's block at every address the image gives, and its first contents elsewhere.
void expectFlashHolds(sim::SimulatedSensor& sensor, const std::vector<std::uint32_t>& written,
                      const std::vector<std::uint32_t>& untouched) {
    // In the image built from the same addresses, block k's data starts 4 bytes into its record at
    // k * kImageBlockBytes, and that is what the flash must hold at written[k].
    const auto image = test::imageBytes(written);
    // A newly built SimFlash supplies the first contents against which the untouched blocks are
    // compared.
    const sim::SimFlash fresh;
    for (std::size_t k = 0; k < written.size(); ++k)
        for (std::size_t i = 0; i < kBlockDataBytes; ++i)
            ASSERT_EQ(sensor.flash().at(written[k] + static_cast<std::uint32_t>(i)),
                      image[k * kImageBlockBytes + 4 + i])
                << std::hex << written[k] + i;
    for (const std::uint32_t a : untouched)
        for (std::uint32_t i = 0; i < kBlockDataBytes; ++i)
            ASSERT_EQ(sensor.flash().at(a + i), fresh.at(a + i));
}

// One fault that fires once, on the block or sector of address.
sim::SimFirmwareFaults faults(sim::SimFlashFault sim::SimFirmwareFaults::*which, std::uint32_t address) {
    sim::SimFirmwareFaults f;
    // The last field is false, so the fault fires once; the fourth-failure test sets it true so
    // that it fires on every attempt.
    f.*which = sim::SimFlashFault{true, address, false};
    return f;
}

// The answers are queued in order: Yes to the model warning, then OK to the confirmation. The file
// dialog gets the image path on its own queue.
void answerUpload(test::FirmwareRig& rig, const std::string& image) {
    rig.dialogs.answer(Answer::Yes);
    rig.dialogs.answer(Answer::Ok);
    rig.dialogs.nextOpen(image);
}

// The run starts at 115200, and each row then fixes the stopping step. The row also gives the
// outcome, the boxes shown, the commands sent, the reader's state and the final speed. Rows still
// at 115200 stopped before the speed change to 19200, which follows a Yes to the warning. The
// restart rows send "$P", then "$ " and "$P" again after the cancel. The start-failure row sends
// "$CS" twice and then the same two abort commands.
TEST(FirmwareUpload, StopsBeforeTheWriting) {
    Images images;
    const std::string good = images.write("good.kvr", {0xA0000});
    const std::string shortImage = images.raw("short.kvr", std::vector<std::uint8_t>(261, 0));
    // Untouched means the reader was never suspended. Resumed means it was suspended once and runs
    // again with its ready flag set. LeftPaused means it is still suspended and the host was told
    // so.
    enum Reader { Untouched, Resumed, LeftPaused };
    const struct {
        const char* name;
        std::string model;
        std::function<void(test::FirmwareRig&)> setup;
        std::vector<Answer> answers;
        std::optional<std::string> file;
        UpdateOutcome outcome;
        std::vector<Shown> shown;
        std::vector<std::string> sent;
        Reader reader;
        int baud;
    } kCases[] = {
        {"disconnected",
         "KVR-38PT",
         [](auto& r) { r.host.disconnect = true; },
         {},
         good,
         UpdateOutcome::NotConnected,
         {error("SENSOR IS NOT CONNECTED", "CONNECTION ERROR")},
         {},
         Untouched,
         115200},
        {"mark taken away",
         "KVR-38PT",
         [](auto& r) { r.host.checked = false; },
         {},
         good,
         UpdateOutcome::Unchecked,
         {},
         {},
         Untouched,
         115200},
        {"another exchange holds the port",
         "KVR-38PT",
         [](auto&) {},
         {},
         good,
         UpdateOutcome::Busy,
         {},
         {},
         Untouched,
         115200},
        {"warning answered No",
         "KVR-38PT",
         [](auto&) {},
         {Answer::No},
         good,
         UpdateOutcome::Declined,
         {kWarning38},
         {},
         Untouched,
         115200},
        {"no file chosen",
         "KVR-38PT",
         [](auto&) {},
         {Answer::Yes},
         std::nullopt,
         UpdateOutcome::NoFile,
         {kWarning38},
         {},
         Untouched,
         19200},
        {"file missing",
         "KVR-38PT",
         [](auto&) {},
         {Answer::Yes},
         std::string("/nonexistent/x.kvr"),
         UpdateOutcome::BadImage,
         {kWarning38, {kCouldNotOpenFile, kPlainCaption, Buttons::Ok, Icon::None}},
         {},
         Resumed,
         19200},
        {"261 bytes",
         "KVR-38PT",
         [](auto&) {},
         {Answer::Yes},
         shortImage,
         UpdateOutcome::BadImage,
         {kWarning38, {kDataMatchingFailure, kPlainCaption, Buttons::Ok, Icon::None}},
         {},
         Resumed,
         19200},
        {"confirmation cancelled",
         "KVR-38PT",
         [](auto&) {},
         {Answer::Yes, Answer::Cancel},
         good,
         UpdateOutcome::Cancelled,
         {kWarning38, kConfirm},
         {},
         Resumed,
         19200},
        {"disconnected meanwhile",
         "KVR-38PT",
         [](auto& r) { r.host.disconnectFromCheck = 2; },
         {Answer::Yes, Answer::Ok},
         good,
         UpdateOutcome::Disconnected,
         {kWarning38, kConfirm, error("CANNOT UPDATE WHEN DISCONNECTED", "COM ERROR")},
         {},
         LeftPaused,
         19200},
        {"prepare answers 1",
         "LDM-PT",
         [](auto& r) { r.sensor.firmwareFaults().prepareStatus = '1'; },
         {Answer::Yes, Answer::Ok},
         good,
         UpdateOutcome::PrepareFailed,
         {warningFor("LDM-PT"),
          kConfirm,
          {"UPDATE ERROR::PREPERATION CMND.\n\nRestart Sensor and Try Again", "WARNING !!", Buttons::Ok,
           Icon::Error}},
         {"$P"},
         LeftPaused,
         19200},
        {"prepare answers no digit",
         "KVR-17HC-D",
         [](auto& r) { r.sensor.firmwareFaults().prepareStatus = 'x'; },
         {Answer::Yes, Answer::Ok},
         good,
         UpdateOutcome::PrepareFailed,
         {warningFor("KVR-17HC-D"),
          kConfirm,
          {"UPDATE ERROR::PREPERATION CMND.\n\nRestart Sensor and Try Again", "WARNING !!", Buttons::Ok,
           Icon::Error}},
         {"$P"},
         LeftPaused,
         19200},
        {"restart cancelled",
         "LDM-PT",
         [](auto& r) { r.sensor.firmwareFaults().prepareStatus = '0'; },
         {Answer::Yes, Answer::Ok, Answer::Ok, Answer::Cancel},
         good,
         UpdateOutcome::Terminated,
         {warningFor("LDM-PT"),
          kConfirm,
          {"RESTART SENSOR AND CLICK OK TO CONTINUE UPDATE.", "WARNING !!", Buttons::Ok, Icon::Information},
          {kUpdateConfirmRestart, "CONFIRMATION !!", Buttons::OkCancel, Icon::None},
          error("UPDATE TERMINATED. RESTART SENSOR.", "WARNING !!")},
         {"$P", "$ ", "$P"},
         LeftPaused,
         19200},
        {"restart cancelled after status 5",
         "KVR-38PTD-62",
         [](auto& r) { r.sensor.firmwareFaults().prepareStatus = '5'; },
         {Answer::Yes, Answer::Ok, Answer::Ok, Answer::Cancel},
         good,
         UpdateOutcome::Terminated,
         {warningFor("KVR-38PTD-62"),
          kConfirm,
          {"RESTART SENSOR AND CLICK OK TO CONTINUE UPDATE.", "WARNING !!", Buttons::Ok, Icon::Information},
          {kUpdateConfirmRestart, "CONFIRMATION !!", Buttons::OkCancel, Icon::None},
          error("UPDATE TERMINATED. RESTART SENSOR.", "WARNING !!")},
         {"$P", "$ ", "$P"},
         LeftPaused,
         19200},
        {"start silent twice",
         "KVR-38PT",
         [](auto& r) { r.sensor.firmwareFaults().startSilent = 2; },
         {Answer::Yes, Answer::Ok},
         good,
         UpdateOutcome::StartFailed,
         {kWarning38, kConfirm,
          error("UPDATE ERROR::START CMND\n\nRESTART SENSOR AND TRY AGAIN", "ERROR !!")},
         {"$CS", "$CS", "$ ", "$P"},
         LeftPaused,
         115200},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The link starts fast, so the stops before the speed change are told from those after it.
        sim::SimOptions fast;
        fast.baud = 115200;
        test::FirmwareRig rig(fast);
        rig.host.model = c.model;
        c.setup(rig);
        for (const Answer a : c.answers) rig.dialogs.answer(a);
        rig.dialogs.nextOpen(c.file);
        // For the Busy row the test takes the lock itself before the upload starts, so
        // standardUpdate finds the port held and stops without a box.
        std::optional<ExchangeLock::Hold> other;
        if (c.outcome == UpdateOutcome::Busy) other.emplace(rig.lock);
        EXPECT_EQ(standardUpdate(rig.ctx), c.outcome);
        EXPECT_EQ(rig.dialogs.shown, c.shown);
        EXPECT_EQ(rig.sent(), c.sent);
        // Every stop, even before any box, clears the update menu's check mark.
        EXPECT_FALSE(rig.host.checked);
        EXPECT_EQ(rig.reader.suspends, c.reader == Untouched ? 0 : 1);
        EXPECT_EQ(rig.reader.suspended(), c.reader == LeftPaused);
        EXPECT_EQ(rig.host.leftPaused, c.reader == LeftPaused);
        if (c.reader == Resumed) {
            EXPECT_TRUE(rig.reader.pollReady());
        }
        EXPECT_EQ(rig.host.baud, c.baud);
        EXPECT_EQ(rig.sensor.baud(), c.baud);
        // A start failure goes down to 19200 and then back to 115200. A stop after the speed
        // change leaves the single change to 19200. An earlier stop makes no change.
        const std::vector<int> changes = c.outcome == UpdateOutcome::StartFailed
                                             ? std::vector<int>{19200, 115200}
                                         : c.baud == 19200 ? std::vector<int>{19200}
                                                           : std::vector<int>{};
        EXPECT_EQ(rig.host.speedChanges, changes);
        // The five-meter box is ticked only on the way back to the fast speed after a failed
        // start.
        EXPECT_EQ(rig.host.fiveMeterBox, c.outcome == UpdateOutcome::StartFailed);
        // None of these stops reaches the writing, so the windows are never disabled and nothing
        // is closed or reconnected.
        EXPECT_TRUE(rig.host.windowsEnabled.empty());
        EXPECT_EQ(rig.host.comCloses + rig.host.reconnects, 0);
        // Only the restart prompts close the port, and it is open again for the abort.
        EXPECT_EQ(rig.host.portCloses, c.outcome == UpdateOutcome::Terminated ? 1 : 0);
        // Every close of the port for a restart is matched by a reopen.
        EXPECT_EQ(rig.host.portReopens, rig.host.portCloses);
        // After any stop other than Busy the upload must have released the lock; in the Busy row
        // the lock stays held by the test's own hold.
        EXPECT_FALSE(rig.lock.busy() && c.outcome != UpdateOutcome::Busy);
    }
}

// KVR-38PT protects C0000–DFFFF, FA000 and FE000, so those blocks are skipped. A sector is erased
// once, just before its first writable block. Sectors 8, 7, 3 and 1 hold only protected blocks, so
// they get no erase at all. There is no "$P", since this model is not prepared.
TEST(FirmwareUpload, Kvr38ptRunSkipsProtectedSectorsAndReconnects) {
    Images images;
    const std::vector<std::uint32_t> blocks = {0xA0000, 0xA0100, 0xA0200, 0xB0000, 0xC0000,
                                               0xD0000, 0xE0000, 0xE0100, 0xF0000, 0xF8000,
                                               0xFA000, 0xFC000, 0xFE000, 0xFF000, 0xFFF00};
    sim::SimOptions options;
    options.baud = 115200;
    test::FirmwareRig rig(options);
    answerUpload(rig, images.write("fw.kvr", blocks));
    // With the receive log shown, every reply is passed to the host, so the host logs one reply
    // for each command sent.
    rig.host.receiveShown = true;

    EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Complete);
    EXPECT_EQ(rig.host.speedChanges, std::vector<int>{19200});
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kWarning38, kConfirm, kComplete38}));
    EXPECT_EQ(rig.sent(),
              (std::vector<std::string>{
                  "$CS",     "$EAFFFE", "$WA0000", "$RA0000", "$WA0100", "$RA0100", "$WA0200", "$RA0200",
                  "$EBFFFE", "$WB0000", "$RB0000", "$EEFFFE", "$WE0000", "$RE0000", "$WE0100", "$RE0100",
                  "$EF7FFE", "$WF0000", "$RF0000", "$EF9FFE", "$WF8000", "$RF8000", "$EFDFFE", "$WFC000",
                  "$RFC000", "$EFFFFE", "$WFF000", "$RFF000", "$WFFF00", "$RFFF00", "$CE"}));
    // FA000 and FE000 keep their first contents, which shows that protection leaves the flash as
    // it was.
    expectFlashHolds(rig.sensor, {0xA0000, 0xA0100, 0xA0200, 0xB0000}, {0xC0000, 0xD0000, 0xFA000, 0xFE000});
    // The blocks keep their place in the image: check the later ones by their own index.
    const auto image = test::imageBytes(blocks);
    // Indices 10 and 12 are the protected FA000 and FE000 blocks, so they are left out.
    for (const std::size_t k : {6u, 7u, 8u, 9u, 11u, 13u, 14u})
        EXPECT_EQ(rig.sensor.flash().at(blocks[k] + 5), image[k * kImageBlockBytes + 4 + 5]) << k;
    // The end command takes the simulated flash out of update mode.
    EXPECT_FALSE(rig.sensor.flash().updateMode());

    EXPECT_TRUE(rig.host.updatingPicture);
    // The windows are disabled once for the writing and enabled again at the end.
    EXPECT_EQ(rig.host.windowsEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(rig.host.checked);
    EXPECT_FALSE(rig.host.connected);
    EXPECT_EQ(rig.host.comCloses, 1);
    EXPECT_EQ(rig.host.reconnects, 1);
    // Progress counts every block of the image, skipped ones included, and is reset to 0 when the
    // upload ends.
    EXPECT_EQ(rig.host.progress, 0);
    EXPECT_EQ(rig.host.progressMax, static_cast<int>(blocks.size()));
    // The status line starts with the preparing text, then names each block as it is written, and
    // is cleared at the end.
    EXPECT_EQ(rig.host.statusTexts.front(), kUpdatePreparing);
    EXPECT_EQ(rig.host.statusTexts[1], "WRITING ADDRESS: 0xA0000");
    EXPECT_EQ(rig.host.statusTexts.back(), "");
    EXPECT_TRUE(rig.host.errors.empty());
    EXPECT_EQ(rig.host.received.size(), rig.sent().size());
    EXPECT_EQ(rig.reader.suspends, 1);
    EXPECT_FALSE(rig.reader.suspended());
    EXPECT_TRUE(rig.reader.pollReady());
    EXPECT_FALSE(rig.lock.busy());
    // Thirty turns of 100 ms before anything is sent.
    EXPECT_GE(rig.pump.nowMs(), 3000);
}

// LDM-PT is prepared with "$P" before "$CS". Its completion box asks for a restart, and a restart
// confirmation box follows it. With Japanese selected, both boxes and the confirmation box carry
// their Japanese lines.
TEST(FirmwareUpload, OtherModelsPrepareAskForARestartAndSayItInJapanese) {
    Images images;
    test::FirmwareRig rig;
    rig.host.model = "LDM-PT";
    rig.host.japaneseSelected = true;
    answerUpload(rig, images.write("fw.kvr", {0xA0000}));
    EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Complete);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{
                  warningFor("LDM-PT"),
                  {"THIS WILL UPDATE THE SENSOR'S FIRMWARE!.\n\nファームウェア更新しますか。\n\n",
                   "CONFIRMATION !!", Buttons::OkCancel, Icon::Warning},
                  {"UPDATE COMPLETE. RESTART SENSOR.\n\nアップデート完了しました。再起動して下さい。",
                   "FIRMWARE UPDATE", Buttons::Ok, Icon::Information},
                  {"CONFIRM RESTAT AND CLICK OK\n\n電源再投入している場合はOKを押してください。"
                   "\n\n電源再投入していない場合は再投入した後OKを押してください。",
                   "CONFIRMATION", Buttons::Ok, Icon::Information}}));
    EXPECT_EQ(rig.sent(), (std::vector<std::string>{"$P", "$CS", "$EAFFFE", "$WA0000", "$RA0000", "$CE"}));
    EXPECT_EQ(rig.host.reconnects, 1);
}

// After status '0' or '5' the port is closed for the sensor's restart and opened again once. The
// upload then goes on without sending "$P" a second time.
TEST(FirmwareUpload, PrepareZeroOrFiveRestartsTheSensorAndGoesOn) {
    for (const char status : {'0', '5'}) {
        Images images;
        test::FirmwareRig rig;
        rig.host.model = "KVR-38PT-62";
        rig.sensor.firmwareFaults().prepareStatus = status;
        answerUpload(rig, images.write("fw.kvr", {0xA0000}));
        rig.dialogs.answer(Answer::Ok);  // "RESTART SENSOR AND CLICK OK ..."
        rig.dialogs.answer(Answer::Ok);  // "CONFIRM RESTART ..."
        EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Complete) << status;
        EXPECT_EQ(rig.host.portCloses, 1);
        EXPECT_EQ(rig.host.portReopens, 1);
        // Six boxes: the warning, the confirmation, the restart prompt, the restart confirmation,
        // the completion and the closing restart confirmation.
        ASSERT_EQ(rig.dialogs.shown.size(), 6u);
        EXPECT_EQ(rig.dialogs.shown[2].text, "RESTART SENSOR AND CLICK OK TO CONTINUE UPDATE.");
        EXPECT_EQ(rig.dialogs.shown[3].text, kUpdateConfirmRestart);
        EXPECT_EQ(rig.dialogs.shown[4].text, "UPDATE COMPLETE. RESTART SENSOR.");
        EXPECT_EQ(rig.sent(),
                  (std::vector<std::string>{"$P", "$CS", "$EAFFFE", "$WA0000", "$RA0000", "$CE"}));
        expectFlashHolds(rig.sensor, {0xA0000}, {});
    }
}

TEST(FirmwareUpload, RestartPromptsInJapanese) {
    Images images;
    test::FirmwareRig rig;
    rig.host.model = "LDM-PT";
    rig.host.japaneseSelected = true;
    rig.sensor.firmwareFaults().prepareStatus = '0';
    answerUpload(rig, images.write("fw.kvr", {0xA0000}));
    rig.dialogs.answer(Answer::Ok);
    rig.dialogs.answer(Answer::Cancel);
    // A Cancel at the restart confirmation ends the upload as Terminated, and the fifth box
    // reports it.
    EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Terminated);
    ASSERT_EQ(rig.dialogs.shown.size(), 5u);
    EXPECT_EQ(rig.dialogs.shown[2].text,
              "RESTART SENSOR AND CLICK OK TO CONTINUE UPDATE.\n\n電源再投入後OKを押して下さい。");
    EXPECT_EQ(rig.dialogs.shown[3].text,
              "CONFIRM RESTART. FAILURE TO RESTART WILL STOP SENSOR OPERATION.\n\nRESTART NOW IF NOT DONE."
              "\n\n電源再投入している場合はOKを押してください。\n\n電源再投入していない場合は再投入した後OKを"
              "押してください。"
              "\n\n注意：電源が再投入されないまま続けると正常動作しなくなります。");
    EXPECT_EQ(rig.dialogs.shown[4].text,
              "UPDATE TERMINATED. RESTART SENSOR.\n\nアップデート中断しました。電源再投入して下さい。");
}

// A single silent start is answered by sending "$CS" once more, and the run then completes.
TEST(FirmwareUpload, StartSilentOnceIsAskedAgain) {
    Images images;
    test::FirmwareRig rig;
    rig.sensor.firmwareFaults().startSilent = 1;
    answerUpload(rig, images.write("fw.kvr", {0xA0000}));
    EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Complete);
    EXPECT_EQ(rig.sent(), (std::vector<std::string>{"$CS", "$CS", "$EAFFFE", "$WA0000", "$RA0000", "$CE"}));
    // This rig keeps its own starting speed, so no change is requested, unlike the runs that start
    // at 115200.
    EXPECT_EQ(rig.host.speedChanges, std::vector<int>{});
}

// Sector A has index 10 and sector B index 9. After any failure the whole sector is erased again
// and rewritten from its first block, so an earlier fault costs a shorter first attempt. A
// rejected write at A0200 leaves six commands before the restart; a bad read-back of A0100 leaves
// five.
TEST(FirmwareUpload, FailuresRestartTheSectorFromItsFirstBlock) {
    const std::vector<std::uint32_t> blocks = {0xA0000, 0xA0100, 0xA0200, 0xA0300, 0xB0000, 0xB0100};
    const std::vector<std::string> sectorA = {"$EAFFFE", "$WA0000", "$RA0000", "$WA0100", "$RA0100",
                                              "$WA0200", "$RA0200", "$WA0300", "$RA0300"};
    const std::vector<std::string> sectorB = {"$EBFFFE", "$WB0000", "$RB0000", "$WB0100", "$RB0100"};
    // Joins the pieces of an expected command list in order.
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const struct {
        const char* name;
        sim::SimFirmwareFaults faults;
        std::vector<std::string> sent;
        std::vector<std::string> errors;
        std::vector<Shown> extraShown;
        int erasesA;
    } kCases[] = {
        {"write rejected mid-sector",
         faults(&sim::SimFirmwareFaults::rejectWrite, 0xA0200),
         join({{"$CS"}, {sectorA.begin(), sectorA.begin() + 6}, sectorA, sectorB, {"$CE"}}),
         {kLogEraseReadWrite},
         {},
         2},
        {"read-back wrong",
         faults(&sim::SimFirmwareFaults::corruptRead, 0xA0100),
         join({{"$CS"}, {sectorA.begin(), sectorA.begin() + 5}, sectorA, sectorB, {"$CE"}}),
         {kLogCrossCheck},
         {{kDataMismatch, kPlainCaption, Buttons::Ok, Icon::None}},
         2},
        // A failed erase writes nothing into the unerased sector; the erase is tried again.
        {"erase failing once",
         faults(&sim::SimFirmwareFaults::eraseFail, 0xB0000),
         join({{"$CS"}, sectorA, {"$EBFFFE"}, sectorB, {"$CE"}}),
         {kLogEraseReadWrite},
         {},
         1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Images images;
        sim::SimOptions options;
        options.firmwareFaults = c.faults;
        test::FirmwareRig rig(options);
        answerUpload(rig, images.write("fw.kvr", blocks));
        EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Complete);
        EXPECT_EQ(rig.sent(), c.sent);
        EXPECT_EQ(rig.host.errors, c.errors);
        std::vector<Shown> shown{kWarning38, kConfirm};
        shown.insert(shown.end(), c.extraShown.begin(), c.extraShown.end());
        shown.push_back(kComplete38);
        EXPECT_EQ(rig.dialogs.shown, shown);
        // A second erase of sector A shows the restart. With the failed erase of sector B, sector
        // A is erased only once and sector B's successful erase is counted once.
        EXPECT_EQ(rig.sensor.flash().erases(10), c.erasesA);
        EXPECT_EQ(rig.sensor.flash().erases(9), 1);
        // Whatever the fault, the flash ends up holding every block of the image.
        expectFlashHolds(rig.sensor, blocks, {});
    }
}

// The sector is tried four times, the first try and three restarts. Then the abort sends "$ " and
// "$P", and sector B is never erased. When writes are always rejected, four writes of A0000 still
// reach the flash. When the erase always fails, nothing is written.
TEST(FirmwareUpload, ASectorFailingAFourthTimeEndsTheUpload) {
    const std::vector<std::string> attempt = {"$EAFFFE", "$WA0000", "$RA0000", "$WA0100"};
    const struct {
        const char* name;
        sim::SimFirmwareFaults faults;
        std::vector<std::string> perAttempt;
        std::string errorTitle;
        int programmed;
    } kCases[] = {
        {"write rejected always",
         [] {
             sim::SimFirmwareFaults f;
             f.rejectWrite = {true, 0xA0100, true};
             return f;
         }(),
         attempt, kLogEraseReadWrite, 4},
        // The erase never succeeds: nothing at all is written into the sector.
        {"erase failing always",
         [] {
             sim::SimFirmwareFaults f;
             f.eraseFail = {true, 0xA0000, true};
             return f;
         }(),
         {"$EAFFFE"},
         kLogEraseReadWrite,
         0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Images images;
        sim::SimOptions options;
        options.firmwareFaults = c.faults;
        test::FirmwareRig rig(options);
        rig.host.japaneseSelected = true;
        answerUpload(rig, images.write("fw.kvr", {0xA0000, 0xA0100, 0xB0000}));
        EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::WriteFailed);
        std::vector<std::string> sent{"$CS"};
        for (int k = 0; k < 4; ++k) sent.insert(sent.end(), c.perAttempt.begin(), c.perAttempt.end());
        sent.push_back("$ ");
        sent.push_back("$P");
        EXPECT_EQ(rig.sent(), sent);
        // writes() counts the blocks the flash took.
        EXPECT_EQ(rig.sensor.flash().writes(), c.programmed);
        EXPECT_EQ(rig.sensor.flash().erases(9), 0);
        // Three boxes: the warning, the confirmation and the write error with its Japanese line.
        ASSERT_EQ(rig.dialogs.shown.size(), 3u);
        EXPECT_EQ(
            rig.dialogs.shown[2],
            error("UPDATE ERROR::WRITE CMND\n\nRESTART SENSOR AND TRY AGAIN\n\n電源再投入しやり直して下さい",
                  "ERROR !!"));
        // Four failures, then the abort, which ends by its time-out.
        std::vector<std::string> errors(4, c.errorTitle);
        errors.push_back(kLogTimeOut);
        EXPECT_EQ(rig.host.errors, errors);
        // Ended as after the end command, without it and without the reconnection.
        EXPECT_EQ(rig.host.windowsEnabled, (std::vector<bool>{false, true}));
        EXPECT_EQ(rig.host.comCloses, 1);
        EXPECT_EQ(rig.host.reconnects, 0);
        // As in a completed run, the end clears the check mark, resets the progress, clears the
        // status line and releases both the reader and the lock.
        EXPECT_FALSE(rig.host.checked);
        EXPECT_EQ(rig.host.progress, 0);
        EXPECT_EQ(rig.host.statusTexts.back(), "");
        EXPECT_FALSE(rig.reader.suspended());
        EXPECT_FALSE(rig.lock.busy());
    }
}

// With Japanese selected, each row checks what comes after the warning and the confirmation. A
// failed preparation, a failed start and a failed end each show one error box with a Japanese
// line. Completion differs by model: KVR-38PT and KVR-W61 show a completion box without a restart
// request, while KVR-17HC is asked for one.
TEST(FirmwareUpload, JapaneseAdditionsOfTheLaterMessages) {
    const Shown confirmJa{"THIS WILL UPDATE THE SENSOR'S FIRMWARE!.\n\nファームウェア更新しますか。\n\n",
                          "CONFIRMATION !!", Buttons::OkCancel, Icon::Warning};
    const Shown restatJa{
        "CONFIRM RESTAT AND CLICK OK\n\n電源再投入している場合はOKを押してください。"
        "\n\n電源再投入していない場合は再投入した後OKを押してください。",
        "CONFIRMATION", Buttons::Ok, Icon::Information};
    const auto completeJa = [](const char* text) {
        return Shown{text, "FIRMWARE UPDATE", Buttons::Ok, Icon::Information};
    };
    const struct {
        const char* name;
        std::string model;
        std::function<void(test::FirmwareRig&)> setup;
        UpdateOutcome outcome;
        std::vector<Shown> after;  // what follows the warning and the confirmation
        int reconnects;
    } kCases[] = {
        {"preparation refused",
         "LDM-PT",
         [](auto& r) { r.sensor.firmwareFaults().prepareStatus = '1'; },
         UpdateOutcome::PrepareFailed,
         {{"UPDATE ERROR::PREPERATION CMND.\n\nRestart Sensor and Try Again\n\n電源再投入しやり直して下さい",
           "WARNING !!", Buttons::Ok, Icon::Error}},
         0},
        {"start silent twice",
         "KVR-38PT",
         [](auto& r) { r.sensor.firmwareFaults().startSilent = 2; },
         UpdateOutcome::StartFailed,
         {error("UPDATE ERROR::START CMND\n\nRESTART SENSOR AND TRY AGAIN\n\n電源再投入しやり直して下さい",
                "ERROR !!")},
         0},
        {"end silent",
         "KVR-38PT",
         [](auto& r) { r.sensor.setSilentCommand("$CE", 0); },
         UpdateOutcome::EndFailed,
         {error("UPDATE ERROR::END CMND\n\nRESTART SENSOR AND TRY AGAIN\n\n電源再投入しやり直して下さい",
                "ERROR !!")},
         0},
        // The two models that start again by themselves are not asked to be restarted.
        {"complete, KVR-38PT",
         "KVR-38PT",
         [](auto&) {},
         UpdateOutcome::Complete,
         {completeJa("UPDATE COMPLETE. \n\nアップデート完了しました。")},
         1},
        {"complete, KVR-W61",
         "KVR-W61",
         [](auto&) {},
         UpdateOutcome::Complete,
         {completeJa("UPDATE COMPLETE. \n\nアップデート完了しました。")},
         1},
        // No preparation for this one, yet it has to be restarted.
        {"complete, KVR-17HC",
         "KVR-17HC",
         [](auto&) {},
         UpdateOutcome::Complete,
         {completeJa("UPDATE COMPLETE. RESTART SENSOR.\n\nアップデート完了しました。再起動して下さい。"),
          restatJa},
         1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Images images;
        test::FirmwareRig rig;
        rig.host.model = c.model;
        rig.host.japaneseSelected = true;
        c.setup(rig);
        answerUpload(rig, images.write("fw.kvr", {0xA0000}));
        EXPECT_EQ(standardUpdate(rig.ctx), c.outcome);
        std::vector<Shown> shown{warningFor(c.model), confirmJa};
        shown.insert(shown.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(rig.dialogs.shown, shown);
        // Reconnection follows only a completed run.
        EXPECT_EQ(rig.host.reconnects, c.reconnects);
        // Only the model that is not skipped is prepared.
        ASSERT_FALSE(rig.sent().empty());
        EXPECT_EQ(rig.sent().front(), c.model == "LDM-PT" ? "$P" : "$CS");
    }
}

// Dialogs that note, at each box and file dialog, whether an exchange holds the port.
class LockWatch : public test::ScriptedDialogs {
public:
    // The watched lock is held by reference, so it must outlive these dialogs.
    explicit LockWatch(const ExchangeLock& lock) : m_lock(lock) {}
    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        // The state is taken before the scripted answer is returned, so it shows whether the lock
        // was held while the box was open.
        held.push_back(m_lock.busy());
        return ScriptedDialogs::message(text, caption, buttons, icon);
    }
    std::optional<std::string> openFile(const FileDialogSpec& spec) override {
        held.push_back(m_lock.busy());
        return ScriptedDialogs::openFile(spec);
    }
    std::vector<bool> held;

private:
    const ExchangeLock& m_lock;
};

// The lock is free during the warning, then held from the file dialog through every later box
// until the upload returns.
TEST(FirmwareUpload, ThePortIsHeldFromTheFileDialogToTheEnd) {
    Images images;
    test::FirmwareRig rig;
    rig.host.model = "LDM-PT";
    rig.sensor.firmwareFaults().prepareStatus = '0';
    LockWatch dialogs(rig.lock);
    dialogs.answer(Answer::Yes);
    dialogs.answer(Answer::Ok);
    dialogs.answer(Answer::Ok);
    dialogs.answer(Answer::Ok);
    dialogs.nextOpen(images.write("fw.kvr", {0xA0000, 0xA0100}));
    bool heldWhileWriting = true;
    // At each pump turn this checks that, whenever the flash is in update mode, the lock is held.
    rig.pump.onEvents([&] {
        heldWhileWriting = heldWhileWriting && (!rig.sensor.flash().updateMode() || rig.lock.busy());
    });
    // This context has the same parts as the rig's, with LockWatch in place of the rig's dialogs.
    FirmwareUpdateContext ctx{rig.tap, rig.pump, dialogs, rig.reader, rig.lock, rig.host};
    EXPECT_EQ(standardUpdate(ctx), UpdateOutcome::Complete);
    // The warning; the file dialog, the confirmation, the two restart prompts, the completion and the restart
    // confirmation.
    EXPECT_EQ(dialogs.held, (std::vector<bool>{false, true, true, true, true, true, true}));
    EXPECT_TRUE(heldWhileWriting);
    EXPECT_FALSE(rig.lock.busy());
}

// A silent end command is logged as a time-out and shown as an END error. The port is closed and
// the windows enabled again, but there is no reconnection.
TEST(FirmwareUpload, EndCommandFailing) {
    Images images;
    test::FirmwareRig rig;
    rig.sensor.setSilentCommand("$CE", 0);
    answerUpload(rig, images.write("fw.kvr", {0xA0000}));
    EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::EndFailed);
    EXPECT_EQ(
        rig.dialogs.shown,
        (std::vector<Shown>{kWarning38, kConfirm,
                            error("UPDATE ERROR::END CMND\n\nRESTART SENSOR AND TRY AGAIN", "ERROR !!")}));
    EXPECT_EQ(rig.host.errors, std::vector<std::string>{kLogTimeOut});
    EXPECT_EQ(rig.host.comCloses, 1);
    EXPECT_EQ(rig.host.reconnects, 0);
    EXPECT_EQ(rig.host.windowsEnabled, (std::vector<bool>{false, true}));
}

// KVR-W61 is set to advanced mode with C0000 and FA000 unticked. With updateButtonEnabled false
// the boxes apply, so with D0000 and FE000 ticked, those two blocks are written. With it true the
// upload first switches the options to standard, and standard protects C0000, FA000 and FE000 for
// this model, leaving only D0000.
TEST(FirmwareUpload, AdvancedBoxesDecideWhenStartedFromTheWindow) {
    const std::vector<std::uint32_t> blocks = {0xC0000, 0xD0000, 0xFA000, 0xFE000};
    const struct {
        const char* name;
        bool fromWindow;
        std::vector<std::string> sent;
    } kCases[] = {
        {"Update button, FE000 and D0000 checked",
         true,
         {"$CS", "$EDFFFE", "$WD0000", "$RD0000", "$EFEFFE", "$WFE000", "$RFE000", "$CE"}},
        // Started from the menu with the window shown: it goes back to standard first.
        {"menu", false, {"$CS", "$EDFFFE", "$WD0000", "$RD0000", "$CE"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Images images;
        test::FirmwareRig rig;
        rig.host.model = "KVR-W61";
        rig.host.options.shown = true;
        rig.host.options.advanced = true;
        rig.host.options.c0000 = false;
        rig.host.options.fa000 = false;
        rig.host.options.updateButtonEnabled = !c.fromWindow;
        answerUpload(rig, images.write("fw.kvr", blocks));
        EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::Complete);
        EXPECT_EQ(rig.sent(), c.sent);
        EXPECT_EQ(rig.host.standardSelected, c.fromWindow ? 0 : 1);
    }
}

// Dialogs that see the program start closing while one box, found by the start of its text, is open.
class ClosingAt : public test::ScriptedDialogs {
public:
    // The text start is kept as a copy, and the pump is held by reference.
    ClosingAt(test::ClosingPump& pump, std::string textStart)
        : m_pump(pump), m_textStart(std::move(textStart)) {}
    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        // The closing flag is set before the scripted answer comes back, so the upload sees the
        // program closing as soon as the box returns.
        if (text.rfind(m_textStart, 0) == 0) m_pump.closing = true;
        return ScriptedDialogs::message(text, caption, buttons, icon);
    }

private:
    test::ClosingPump& m_pump;
    std::string m_textStart;
};

// Whatever the scripted answer, a box that returns while the program is closing stops the upload
// as ShuttingDown. The completion box is the exception: by then the writing is done, so the
// outcome stays Complete. "Application has detected" is the start of the model warning's text.
TEST(FirmwareUpload, ClosingWhileABoxIsOpenTakesNoAnswerAsConsent) {
    const Shown restart{"RESTART SENSOR AND CLICK OK TO CONTINUE UPDATE.", "WARNING !!", Buttons::Ok,
                        Icon::Information};
    const Shown complete{"UPDATE COMPLETE. RESTART SENSOR.", "FIRMWARE UPDATE", Buttons::Ok,
                         Icon::Information};
    const struct {
        const char* name;
        std::string closeAt;
        std::vector<Shown> shown;  // after the warning
        std::vector<std::string> sent;
    } kCases[] = {
        {"the warning answered Yes", "Application has detected", {}, {}},
        {"the confirmation answered OK", "THIS WILL UPDATE", {kConfirm}, {}},
        {"the restart prompt", "RESTART SENSOR AND CLICK OK", {kConfirm, restart}, {"$P"}},
        {"the completion",
         "UPDATE COMPLETE",
         {kConfirm, complete},
         {"$P", "$CS", "$EAFFFE", "$WA0000", "$RA0000", "$CE"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Images images;
        sim::SimOptions fast;
        fast.baud = 115200;
        test::FirmwareRig rig(fast);
        rig.host.model = "LDM-PT";
        // The restart prompt comes only with a status 0; the other rows go on after a status 3.
        if (c.closeAt.rfind("RESTART", 0) == 0) rig.sensor.firmwareFaults().prepareStatus = '0';
        ClosingAt dialogs(rig.pump, c.closeAt);
        dialogs.answer(Answer::Yes);
        dialogs.answer(Answer::Ok);
        dialogs.answer(Answer::Ok);
        dialogs.answer(Answer::Ok);
        dialogs.nextOpen(images.write("fw.kvr", {0xA0000}));
        FirmwareUpdateContext ctx{rig.tap, rig.pump, dialogs, rig.reader, rig.lock, rig.host};
        const UpdateOutcome outcome = standardUpdate(ctx);
        // Only the completion row reaches the end, so only it returns Complete.
        EXPECT_EQ(outcome,
                  c.closeAt == "UPDATE COMPLETE" ? UpdateOutcome::Complete : UpdateOutcome::ShuttingDown);
        std::vector<Shown> shown{warningFor("LDM-PT")};
        shown.insert(shown.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(dialogs.shown, shown);
        EXPECT_EQ(rig.sent(), c.sent);
        // Nothing more is done with the line: no speed change after the warning, no reconnection at the end.
        EXPECT_EQ(rig.host.speedChanges.empty(), c.closeAt == "Application has detected");
        // None of the rows reconnects, and each one releases the lock.
        EXPECT_EQ(rig.host.reconnects, 0);
        EXPECT_FALSE(rig.lock.busy());
    }
}

// The pump callback sets the closing flag once the flash has taken two writes. The upload then
// stops without sending "$CE", without reconnecting and without showing any further box.
TEST(FirmwareUpload, ClosingTheProgramEndsTheWritingQuietly) {
    Images images;
    test::FirmwareRig rig;
    rig.pump.onEvents([&] {
        if (rig.sensor.flash().writes() >= 2) rig.pump.closing = true;
    });
    answerUpload(rig, images.write("fw.kvr", {0xA0000, 0xA0100, 0xA0200, 0xA0300}));
    EXPECT_EQ(standardUpdate(rig.ctx), UpdateOutcome::ShuttingDown);
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kWarning38, kConfirm}));
    EXPECT_EQ(rig.sensor.flash().writes(), 2);
    EXPECT_EQ(rig.host.reconnects, 0);
    const auto sent = rig.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "$CE"), 0);
}

}  // namespace
}  // namespace avz
