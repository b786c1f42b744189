// The correction data upload: the fit search, the image and its addresses, the exchange's judgement, and
// whole uploads on virtual time against the simulated sensor's flash with every failure and what was sent
// before it.
#include "tools/correction_upload.h"

#include <gtest/gtest.h>

#include "link/codings.h"
#include "tools/correction_upload_rig.h"

namespace avz {
namespace {

using L = CorrectionWorkbookLayout;
using test::FakeSpreadsheet;
using test::Shown;
using test::UploadRig;
using test::UploadWorkbook;

// Builds the expected record of an error box: the given text and caption with an OK button and the
// error icon. Tests compare whole shown dialogs this way, so a wrong caption or icon fails just as
// a wrong text would.
Shown errorBox(const std::string& text, const std::string& caption) {
    return {text, caption, Buttons::Ok, Icon::Error};
}
// A completed upload expects this box and then kConfirmRestart, once per restart prompt. Both
// share the restart caption and the warning icon and differ only in text.
const Shown kRestart{kRestartSensorText, kRestartCaption, Buttons::Ok, Icon::Warning};
const Shown kConfirmRestart{kConfirmRestartText, kRestartCaption, Buttons::Ok, Icon::Warning};
// Shown with the plain caption and no icon when the sensor stays silent. In the failure rows it
// always comes just before the error box of the command that went unanswered.
const Shown kTimeout{kUploadTimeoutText, kPlainCaption, Buttons::Ok, Icon::None};
// The literal text shown when a read-back differs from the block written. It comes before the
// cross-check error box with the region's read caption.
const Shown kMismatch{"DATA MISMATCH::DATA VERIFICATION", kPlainCaption, Buttons::Ok, Icon::None};

// The residuals of every candidate, one value for all 17 rows of each.
void residuals(FakeSpreadsheet& sheet, const std::vector<int>& perCandidate) {
    // Writes perCandidate[k] into every residual row of candidate k's column. The vector must hold
    // an entry for each of kFits candidates; every case here passes seven, for candidates 0 to 6.
    for (int k = 0; k < L::kFits; ++k)
        for (int row = L::kResidualFirstRow; row <= L::kResidualLastRow; ++row)
            sheet.cells[{row, L::fitColumn(k)}] = perCandidate[static_cast<std::size_t>(k)];
}

// A candidate fits only if every one of its residual rows lies strictly between -20 and 20, and
// the search takes the lowest-numbered candidate that fits. For example, {20, 0, ...} rejects
// candidate 0 at exactly 20 and so chooses candidate 1.
TEST(CorrectionFit, TheFirstCandidateStrictlyWithinTwentyIsChosen) {
    const struct {
        const char* name;
        std::vector<int> perCandidate;
        // Rows 212 and 228 are the first and the last of the 17 residual rows (212 + 16). A single
        // out-of-bounds cell among zeros therefore disqualifies candidate 0, whichever end of its
        // column it sits in.
        std::optional<std::pair<int, int>> oneCell;  // (row, value) changed in candidate 0's column
        // nullopt means no candidate fits. findFit still reports an ok status, because a missing
        // fit is an answer and not an automation failure.
        std::optional<int> candidate;
    } cases[] = {
        {"19 passes", {19, 0, 0, 0, 0, 0, 0}, {}, 0},
        {"-19 passes", {-19, 0, 0, 0, 0, 0, 0}, {}, 0},
        {"20 rejects", {20, 0, 0, 0, 0, 0, 0}, {}, 1},
        {"-20 rejects", {-20, -19, 0, 0, 0, 0, 0}, {}, 1},
        {"one row of 20 rejects", {0, 5, 0, 0, 0, 0, 0}, std::pair{228, 20}, 1},
        {"one row of -20 in the first row rejects", {0, 5, 0, 0, 0, 0, 0}, std::pair{212, -20}, 1},
        {"only column 6", {20, -20, 30, -30, 100, 21, 19}, {}, 6},
        {"no fit", {20, -20, 30, -30, 100, 21, -25}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpreadsheet sheet;
        // Each case starts from a fresh sheet, so cells overridden by an earlier case cannot leak
        // into a later one.
        residuals(sheet, c.perCandidate);
        if (c.oneCell) sheet.cells[{c.oneCell->first, L::fitColumn(0)}] = c.oneCell->second;
        const FitChoice fit = findFit(sheet);
        EXPECT_TRUE(fit.status.ok());
        EXPECT_EQ(fit.candidate, c.candidate);
    }
    // Pins the layout for the last candidate. The run test's candidate 2 yields degree 8, and
    // these are candidate 6's degree and columns.
    EXPECT_EQ(L::degree(6), 16);
    EXPECT_EQ(L::fitColumn(6), 6);
    EXPECT_EQ(L::finalColumn(6), 49);
}

// Candidate 0 holds 20 and is rejected, so the search must go on to read candidate 1's column.
// Erasing row 215 there then shows that a gap fails the whole search instead of passing as a zero
// residual.
TEST(CorrectionFit, AnEmptyResidualIsAnAutomationFailureNotAZero) {
    FakeSpreadsheet sheet;
    residuals(sheet, {20, 0, 0, 0, 0, 0, 0});
    sheet.cells.erase({215, L::fitColumn(1)});
    const FitChoice fit = findFit(sheet);
    EXPECT_FALSE(fit.status.ok());
    // A failed read reports no candidate at all, not even a partial one.
    EXPECT_FALSE(fit.candidate);
}

// Checks the image buffer and its block slicing, the sensor-number words and their validation, the
// per-model region addresses, and which models may upload.
TEST(CorrectionImageTest, WordsSensorNumberAndAddresses) {
    CorrectionImage image;
    // A fresh image is 64552 characters, all '0', so any region that is never encoded still has
    // defined content.
    EXPECT_EQ(image.text().size(), 64552u);
    EXPECT_EQ(image.text().find_first_not_of('0'), std::string::npos);
    // Encodes two words at the start of AgcF1, which begins at text offset 40700. Checking offset
    // 40699 shows that nothing is written before the region's first character.
    image.encode(CorrectionRegion::AgcF1, {0xFFFF, 0x0102});
    // -1 as its low 16 bits: 0x3F, 0x6F, 0x6F.
    EXPECT_EQ(image.text().substr(40700, 6), std::string("?oo042"));
    // block(region, 0) is the same slice of the text as the region's offset, so a block sent over
    // the link is exactly what encode put there.
    EXPECT_EQ(image.block(CorrectionRegion::AgcF1, 0).substr(0, 6), "?oo042");
    EXPECT_EQ(image.text()[40699], '0');
    // Every block is 384 characters, the same data length the write and read commands carry in the
    // exchange test. Block addresses advance by 0x100.
    EXPECT_EQ(image.block(CorrectionRegion::SerialNo, 0).size(), 384u);

    // The letter becomes its character code (0x53 for "S"). The serial's four digits are kept as
    // the hex word 0x1234, and the lot's three digits become 0x0050. Every remaining word of the
    // serial block is zero.
    const auto words = sensorNumberWords("S", "050", "1234");
    EXPECT_EQ(words[0], 0x0053);
    EXPECT_EQ(words[1], 0x1234);
    EXPECT_EQ(words[2], 0x0050);
    for (std::size_t i = 3; i < words.size(); ++i) ASSERT_EQ(words[i], 0) << i;

    // A valid number has exactly one non-space letter, a lot of three decimal digits and a serial
    // of four decimal digits. "12F4" is rejected even though it would fit a hex word.
    const struct {
        const char* letter;
        const char* lot;
        const char* serial;
        bool valid;
    } numbers[] = {{"S", "050", "0000", true},   {"A", "999", "1234", true},  {"", "050", "0000", false},
                   {"SS", "050", "0000", false}, {" ", "050", "0000", false}, {"S", "05", "0000", false},
                   {"S", "05a", "0000", false},  {"S", "050", "000", false},  {"S", "050", "00000", false},
                   {"S", "050", "12F4", false}};
    for (const auto& n : numbers)
        EXPECT_EQ(validSensorNumber(n.letter, n.lot, n.serial), n.valid) << n.lot << n.serial;

    // Only LDM-PT moves DistF0, DistF1 and Final, each 0x200 higher (0xC6000 against 0xC5E00). The
    // AGC and serial regions sit at the same addresses for every model.
    const struct {
        const char* model;
        std::uint32_t distF0, distF1, final;
    } models[] = {{"LDM", 0xC5E00, 0xC8E00, 0xCBE00},
                  {"KVR-W61", 0xC5E00, 0xC8E00, 0xCBE00},
                  {"KVR-17HC-D", 0xC5E00, 0xC8E00, 0xCBE00},
                  {"LDM-PT", 0xC6000, 0xC9000, 0xCC000}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        EXPECT_EQ(regionAddress(CorrectionRegion::DistF0, m.model), m.distF0);
        EXPECT_EQ(regionAddress(CorrectionRegion::DistF1, m.model), m.distF1);
        EXPECT_EQ(regionAddress(CorrectionRegion::Final, m.model), m.final);
        EXPECT_EQ(regionAddress(CorrectionRegion::AgcF0, m.model), 0xC0000u);
        EXPECT_EQ(regionAddress(CorrectionRegion::AgcF1, m.model), 0xC1000u);
        EXPECT_EQ(regionAddress(CorrectionRegion::SerialNo, m.model), 0xFE000u);
    }
    // The blocks of all regions in write order must add up to kCorrectionBlocks. That total is the
    // 154 blocks the run test expects to write and to use as the second progress maximum.
    int blocks = 0;
    for (const CorrectionRegion r : kRegionWriteOrder) blocks += regionInfo(r).blocks;
    EXPECT_EQ(blocks, kCorrectionBlocks);
    // Only these four exact names may upload. "LDM-HC" begins with "LDM" and "Zeta-LDM" contains
    // it, yet both are refused, so the match is neither by prefix nor by substring; the empty name
    // is refused too.
    for (const char* model : {"LDM", "LDM-PT", "KVR-W61", "KVR-17HC-D"})
        EXPECT_TRUE(correctionUploadAvailable(model));
    for (const char* model : {"KVR-38PT", "Zeta-LDM", "QWJ", "LDM-HC", ""})
        EXPECT_FALSE(correctionUploadAvailable(model));
}

// correctionEcho gives the prefix a reply is expected to start with. evaluateCorrectionReply turns
// a reply into a result code and, for reads, a data-mismatch flag.
TEST(CorrectionExchangeTest, EchoAndJudgement) {
    // The short commands echo only "$", while an erase echoes its first four characters, "$EC0".
    EXPECT_EQ(correctionEcho("$P\n"), "$");
    EXPECT_EQ(correctionEcho("$CE\n"), "$");
    EXPECT_EQ(correctionEcho("$EC0000\n"), "$EC0");
    const std::string data(384, 'A');
    std::string lastDiffers = data;
    lastDiffers.back() = 'B';
    // Built with an explicit length of 6 so the leading NUL stays in the string. It is a reply
    // that still counts as success.
    const std::string nul("\0a$CS0", 6);
    // Status '0' gives 0, status '3' is passed through as 3, and '1' or any other digit, a wrong
    // echo or a missing status gives 1. The cases also fix exactly which leading characters before
    // "$CS" are tolerated.
    const struct {
        std::string command;
        int n;
        std::string reply;
        std::string reference;
        int result;
        bool mismatch;
    } cases[] = {
        {"$P\n", 3, "$P0", "", 0, false},
        {"$P\n", 3, "$P1", "", 1, false},
        {"$P\n", 3, "$P3", "", 3, false},
        {"$P\n", 3, "$P5", "", 1, false},
        {"$P\n", 3, "$Q3", "", 1, false},
        {"$P\n", 3, "$P", "", 1, false},
        {"$CS\n", 4, "$CS0", "", 0, false},
        {"$CS\n", 4, nul, "", 0, false},
        {"$CS\n", 4, "aa$CS0", "", 0, false},
        {"$CS\n", 4, "x$CS0", "", 1, false},
        {"$CS\n", 4, "$CS1", "", 1, false},
        {"$EC0000\n", 7, "$EC00000", "", 0, false},
        {"$EC0000\n", 7, "$EC00001", "", 1, false},
        {"$EC0000\n", 7, "$ED00000", "", 1, false},
        {"$EC0000\n", 7, "$EC0000", "", 1, false},
        {"$WC0000" + data + "\n", 7, "$WC00000", "", 0, false},
        {"$WC0000" + data + "\n", 7, "$WC00001", "", 1, false},
        {"$RC0000\n", 7, "$RC00000" + data, data, 0, false},
        {"$RC0000\n", 7, "$RC00000" + lastDiffers, data, 1, true},
        {"$RC0000\n", 7, "$RC00000" + data.substr(0, 383), data, 1, true},
        {"$RC0000\n", 7, "$RC00001" + data, data, 1, false},
        {"$CE\n", 4, "$CE0", "", 0, false},
        {"$CE\n", 4, "$CE1", "", 1, false},
    };
    for (const auto& c : cases) {
        // Commands and replies carrying 384 data characters are cut short so the trace stays
        // readable.
        SCOPED_TRACE(c.command.substr(0, 8) + " / " + c.reply.substr(0, 12));
        const CorrectionVerdict v = evaluateCorrectionReply(c.command, c.n, c.reply, c.reference);
        EXPECT_EQ(v.result, c.result);
        EXPECT_EQ(v.dataMismatch, c.mismatch);
    }
}

// The commands of a whole upload for a model, writes and reads shortened to their addresses.
std::vector<std::string> wholeUpload(const std::string& model, bool prepare = true) {
    // Expected order: the optional prepare, then start and the first erase. The extra "$ED0000"
    // erase comes only for KVR-17HC-D, then the serial sector erase. After that each block is
    // written and at once read back in kRegionWriteOrder, and "$CE" ends the list.
    std::vector<std::string> out;
    if (prepare) out.push_back("$P");
    out.insert(out.end(), {"$CS", "$EC0000"});
    if (model == "KVR-17HC-D") out.push_back("$ED0000");
    out.push_back("$EFE000");
    for (const CorrectionRegion r : kRegionWriteOrder)
        for (int b = 0; b < regionInfo(r).blocks; ++b) {
            // The block address is the region base plus 0x100 per block, as five hex digits. For
            // example, LDM DistF0 block 1 is 0xC5E00 + 0x100, sent as "$WC5F00" and "$RC5F00".
            const std::string a = hex5(regionAddress(r, model) + 0x100u * static_cast<std::uint32_t>(b));
            out.push_back("$W" + a);
            out.push_back("$R" + a);
        }
    out.push_back("$CE");
    return out;
}

// Runs a whole upload for each model that supports it, then checks every word in the flash against
// the workbook.
TEST(CorrectionUploadRun, WritesTheChosenFitIntoTheFlashForEveryModel) {
    for (const char* model : {"LDM", "LDM-PT", "KVR-W61", "KVR-17HC-D"}) {
        SCOPED_TRACE(model);
        UploadRig rig;
        rig.link.model = model;
        rig.window.letter = "S";
        rig.window.lot = "050";
        rig.window.serial = "1234";
        // Candidates 0 and 1 hold the default 25 and fail. Candidate 2 holds 3 and is the first to
        // fit, which is why the degree is 8 and the table columns below are candidate 2's.
        UploadWorkbook{{{2, 3}, {4, 0}}}.fill(rig.sheet);

        EXPECT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::Complete);
        EXPECT_EQ(rig.sent(), wholeUpload(model));
        EXPECT_EQ(rig.window.degree, 8);
        // The first progress maximum, 5760, counts the table rows read from the workbook. The
        // second, 154, counts the blocks written.
        EXPECT_EQ(rig.upload.blocksWritten(), 154);
        EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kRestart, kConfirmRestart}));
        EXPECT_EQ(rig.link.actions, (std::vector<std::string>{"Com Close", "Reconnect"}));
        EXPECT_EQ(rig.window.progressMaxima, (std::vector<int>{5760, 154}));
        // The upload button is disabled for the run and enabled again once it has completed.
        EXPECT_EQ(rig.window.uploadEnabled, (std::vector<bool>{false, true}));
        // The spreadsheet is created hidden, opens the file name the dialog returned, and quits as
        // its last call.
        EXPECT_EQ(rig.sheet.calls.front(), "create");
        EXPECT_EQ(rig.sheet.calls[1], "setVisible(false)");
        EXPECT_EQ(rig.sheet.calls[2], "openWorkbook(computed.xlsx)");
        EXPECT_EQ(rig.sheet.calls.back(), "quit");
        // After success the reader resumes and the exchange lock is free, so polling can go on.
        EXPECT_FALSE(rig.link.leftPaused);
        EXPECT_FALSE(rig.reader.suspended());
        EXPECT_FALSE(rig.lock.busy());
        ASSERT_EQ(rig.dialogs.fileDialogs.size(), 1u);
        EXPECT_EQ(rig.dialogs.fileDialogs[0].defaultExt, "xlsx");

        // Candidate 2: "Dist F0" from column 25, "Dist F1" from 26, "Final" from 61, every row in its slot.
        const struct {
            CorrectionRegion region;
            int column;
            int rows;
        } tables[] = {{CorrectionRegion::DistF0, 25, 5760},
                      {CorrectionRegion::DistF1, 26, 5760},
                      {CorrectionRegion::Final, 61, 5760},
                      {CorrectionRegion::AgcF0, 45, 1152},
                      {CorrectionRegion::AgcF1, 46, 1152}};
        // Table row w is workbook row 250 + w and lands at the region base plus 2w. The word is
        // the value's low 16 bits, so negative workbook values are checked as their
        // two's-complement form.
        for (const auto& t : tables) {
            const std::uint32_t first = regionAddress(t.region, model);
            for (int w = 0; w < t.rows; ++w) {
                const auto expected =
                    static_cast<std::uint16_t>(UploadWorkbook::distValue(250 + w, t.column) & 0xFFFF);
                ASSERT_EQ(rig.flashWord(first + 2u * static_cast<std::uint32_t>(w)), expected)
                    << regionInfo(t.region).name << " row " << w;
            }
        }
        // The serial block holds the three sensor-number words of letter, serial and lot in that
        // order, as sensorNumberWords produced them.
        EXPECT_EQ(rig.flashWord(0xFE000), 0x0053);
        EXPECT_EQ(rig.flashWord(0xFE002), 0x1234);
        EXPECT_EQ(rig.flashWord(0xFE004), 0x0050);
        // The rest of the serial block, up to its 0x100-byte end at 0xFE100, must be zero.
        for (std::uint32_t a = 0xFE006; a < 0xFE100; a += 2) ASSERT_EQ(rig.flashWord(a), 0) << std::hex << a;
    }
}

// When the sensor starts at 115200, the upload first switches the link to 19200 through
// selectSpeed, and it does so exactly once.
TEST(CorrectionUploadRun, SpeedAndWaitsOfTheSlowCommands) {
    sim::SimOptions options;
    options.baud = 115200;
    UploadRig rig(options);
    rig.link.baud = 115200;
    rig.link.model = "KVR-W61";
    UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
    EXPECT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::Complete);
    EXPECT_EQ(rig.link.speedChanges, std::vector<int>{19200});
    // "$P", "$CS" and "$CE" wait 300 ms (+10 for this model) before the line is looked at; the prepare turn
    // is 100 ms, every other 10 ms.
    const auto looks = rig.tap.firstLookMs;
    // firstLookMs is indexed like the sent commands. Finding "$P" in the sent list locates its
    // wait, however many commands come before it.
    const auto sent = rig.sent();
    ASSERT_GE(looks.size(), 4u);
    std::size_t speed = 0;
    while (speed < sent.size() && sent[speed] != "$P") ++speed;
    ASSERT_LT(speed, sent.size());
    // Prepare waits 310 + 100 = 410 ms, start waits 320, the following erase waits 10, and the
    // final "$CE" waits 320.
    EXPECT_EQ(looks[speed], 310 + 100);
    EXPECT_EQ(looks[speed + 1], 310 + 10);
    EXPECT_EQ(looks[speed + 2], 10);
    EXPECT_EQ(looks.back(), 310 + 10);
}

// Prepare status '3' completes with one restart prompt pair. Status '0' completes with two pairs
// and two close-and-reconnects. Any other status stops after "$P".
TEST(CorrectionUploadRun, PrepareStatus) {
    const struct {
        char status;
        CorrectionUploadOutcome outcome;
        std::vector<Shown> shown;
        std::vector<std::string> actions;
    } cases[] = {
        {'3', CorrectionUploadOutcome::Complete, {kRestart, kConfirmRestart}, {"Com Close", "Reconnect"}},
        {'0',
         CorrectionUploadOutcome::Complete,
         {kRestart, kConfirmRestart, kRestart, kConfirmRestart},
         {"Com Close", "Reconnect", "Com Close", "Reconnect"}},
        {'1', CorrectionUploadOutcome::PrepareFailed, {errorBox(kPCommandError, "ERROR")}, {}},
        {'7', CorrectionUploadOutcome::PrepareFailed, {errorBox(kPCommandError, "ERROR")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.status));
        sim::SimOptions options;
        options.firmwareFaults.prepareStatus = c.status;
        UploadRig rig(options);
        UploadWorkbook{{{0, 1}}}.fill(rig.sheet);
        EXPECT_EQ(rig.upload.Button2Click(rig.sheet), c.outcome);
        EXPECT_EQ(rig.dialogs.shown, c.shown);
        EXPECT_EQ(rig.link.actions, c.actions);
        // Even with status '0' and its second restart, the sent commands equal a single whole
        // upload: the second restart adds no command through the tap.
        if (c.outcome == CorrectionUploadOutcome::Complete) {
            EXPECT_EQ(rig.sent(), wholeUpload("LDM"));
            EXPECT_GE(rig.window.raised, 1);
        } else {
            // A failed prepare sends nothing more. It leaves the reader suspended and paused,
            // waiting for a reconnection.
            EXPECT_EQ(rig.sent(), std::vector<std::string>{"$P"});
            EXPECT_TRUE(rig.link.leftPaused);
            EXPECT_TRUE(rig.reader.suspended());
        }
    }
}

// One failure row: its set-up, the boxes shown and the last command sent; nothing follows it.
struct FailureRow {
    const char* name;
    std::function<void(UploadRig&)> setup;
    CorrectionUploadOutcome outcome;
    std::vector<Shown> shown;
    std::string lastSent;  // empty: nothing sent at all
};

// Replaces the whole fault record, so each row arms exactly one address and no fault left from
// before carries over.
void setFault(sim::SimFlashFault& f, std::uint32_t address) {
    f = sim::SimFlashFault{true, address, false};
}

// Builds fixed rows for the connection, prepare, start, erase and end failures, then two rows per
// block for the first and last block of every region.
std::vector<FailureRow> failureRows() {
    std::vector<FailureRow> rows = {
        {"not connected",
         [](UploadRig& r) { r.link.disconnect = true; },
         CorrectionUploadOutcome::NotConnected,
         {errorBox("SENSOR IS NOT CONNECTED", "CONNECTION ERROR")},
         ""},
        {"port not open",
         [](UploadRig& r) { r.port.close(); },
         CorrectionUploadOutcome::PrepareFailed,
         {errorBox(kPCommandError, "ERROR")},
         ""},
        {"prepare status 1",
         [](UploadRig& r) { r.sensor.firmwareFaults().prepareStatus = '1'; },
         CorrectionUploadOutcome::PrepareFailed,
         {errorBox(kPCommandError, "ERROR")},
         "$P"},
        {"prepare silent",
         [](UploadRig& r) { r.sensor.setSilentCommand("$P", 0); },
         CorrectionUploadOutcome::PrepareFailed,
         {kTimeout, errorBox(kPCommandError, "ERROR")},
         "$P"},
        {"start status 1",
         [](UploadRig& r) { r.sensor.firmwareFaults().statusOne = "$CS"; },
         CorrectionUploadOutcome::StartFailed,
         {errorBox(kStartCommandError, "ERROR")},
         "$CS"},
        {"start silent",
         [](UploadRig& r) { r.sensor.setSilentCommand("$CS", 0); },
         CorrectionUploadOutcome::StartFailed,
         {kTimeout, errorBox(kStartCommandError, "ERROR")},
         "$CS"},
        {"erase C0000",
         [](UploadRig& r) { setFault(r.sensor.firmwareFaults().eraseFail, 0xC0000); },
         CorrectionUploadOutcome::EraseFailed,
         {errorBox(kEraseCommandError, "ERROR")},
         "$EC0000"},
        {"erase FE000",
         [](UploadRig& r) { setFault(r.sensor.firmwareFaults().eraseFail, 0xFE000); },
         CorrectionUploadOutcome::EraseFailed,
         {errorBox(kEraseCommandError, "ERROR")},
         "$EFE000"},
        {"end status 1",
         [](UploadRig& r) { r.sensor.firmwareFaults().statusOne = "$CE"; },
         CorrectionUploadOutcome::EndFailed,
         {errorBox(kEndCommandError, "ERROR")},
         "$CE"},
        {"end silent",
         [](UploadRig& r) { r.sensor.setSilentCommand("$CE", 0); },
         CorrectionUploadOutcome::EndFailed,
         {kTimeout, errorBox(kEndCommandError, "ERROR")},
         "$CE"},
    };
    // A rejected write and a read-back that differs in its last data character, in the first and the last
    // block of every region.
    for (const CorrectionRegion region : kRegionWriteOrder) {
        // For a one-block region the first and the last block are the same block, so its rows
        // appear twice with the same address.
        const RegionInfo& info = regionInfo(region);
        for (const int b : {0, info.blocks - 1}) {
            // Addresses are taken for "LDM" because that is the rig's default model.
            const std::uint32_t a = regionAddress(region, "LDM") + 0x100u * static_cast<std::uint32_t>(b);
            rows.push_back({info.name,
                            [a](UploadRig& r) { setFault(r.sensor.firmwareFaults().rejectWrite, a); },
                            CorrectionUploadOutcome::WriteFailed,
                            {errorBox(kWriteCommandError, info.writeCaption)},
                            "$W" + hex5(a)});
            rows.push_back({info.name,
                            [a](UploadRig& r) { setFault(r.sensor.firmwareFaults().corruptRead, a); },
                            CorrectionUploadOutcome::ReadFailed,
                            {kMismatch, errorBox(kCrossCheckError, info.readCaption)},
                            "$R" + hex5(a)});
        }
    }
    return rows;
}

// Each failure must stop the chain at once, with only its own boxes shown and its command as the
// last thing sent.
TEST(CorrectionUploadRun, EveryFailureStopsWithItsBoxAndSendsNothingAfter) {
    for (const FailureRow& row : failureRows()) {
        SCOPED_TRACE(std::string(row.name) + " " + row.lastSent);
        UploadRig rig;
        UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
        // The set-up runs after the workbook is filled, so faults applied to the sensor or the
        // link act on an otherwise good upload.
        row.setup(rig);
        EXPECT_EQ(rig.upload.Button2Click(rig.sheet), row.outcome);
        EXPECT_EQ(rig.dialogs.shown, row.shown);
        const auto sent = rig.sent();
        if (row.lastSent.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), row.lastSent);
            // The failing command was sent exactly once: a failure is never retried.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), row.lastSent), 1);
        }
        // "$CE" is never sent to close update mode after a failure, unless "$CE" itself is the
        // command that failed.
        EXPECT_TRUE(std::find(sent.begin(), sent.end(), "$CE") == sent.end() || row.lastSent == "$CE");
        // The sensor stays in update mode: no restart, and the reader waits for the reconnection.
        EXPECT_TRUE(rig.link.actions.empty());
        // The not-connected check comes before the reader is paused, so only that outcome leaves
        // the reader running.
        if (row.outcome != CorrectionUploadOutcome::NotConnected) {
            EXPECT_TRUE(rig.link.leftPaused);
            EXPECT_TRUE(rig.reader.suspended());
        } else {
            EXPECT_FALSE(rig.reader.suspended());
        }
        EXPECT_FALSE(rig.lock.busy());
        // The button is disabled when the run starts and stays disabled after any of these
        // failures.
        EXPECT_EQ(rig.window.uploadEnabled, std::vector<bool>{false});
    }
    // "hCom=NULL" shows in Label6 when the port is closed.
    UploadRig rig;
    UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
    rig.port.close();
    rig.upload.Button2Click(rig.sheet);
    EXPECT_EQ(rig.window.label, kUploadLabelNoPort);
}

// Step buttons run parts of the chain using the image kept from the last Button2Click.
TEST(CorrectionUploadRun, TheStepButtonsRunTheRestOfTheChain) {
    UploadRig rig;
    UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
    // 0xC8E00 is the first DistF1 block for LDM, so the earlier regions are already written when
    // the write is rejected.
    setFault(rig.sensor.firmwareFaults().rejectWrite, 0xC8E00);
    ASSERT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::WriteFailed);
    rig.tap.written.clear();
    rig.dialogs.shown.clear();
    // "3" writes every block again over the erased sector ... which still holds the blocks written before.
    EXPECT_EQ(rig.upload.Button10Click(), CorrectionUploadOutcome::Complete);
    auto expected = wholeUpload("LDM");
    expected.erase(expected.begin(), expected.begin() + 4);
    EXPECT_EQ(rig.sent(), expected);
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{kRestart, kConfirmRestart}));

    // "2" prepares, starts and erases; "4" only ends.
    rig.tap.written.clear();
    // Button9 runs the whole chain again from prepare, using the kept image.
    EXPECT_EQ(rig.upload.Button9Click(), CorrectionUploadOutcome::Complete);
    EXPECT_EQ(rig.sent(), wholeUpload("LDM"));
    rig.tap.written.clear();
    rig.sensor.firmwareFaults().statusOne = "$CS";
    // Button8 prepares, starts and erases. With "$CS" answering status 1 it stops there, after two
    // commands.
    EXPECT_EQ(rig.upload.Button8Click(), CorrectionUploadOutcome::StartFailed);
    EXPECT_EQ(rig.sent(), (std::vector<std::string>{"$P", "$CS"}));
    rig.tap.written.clear();
    // Button11 sends only "$CE"; with the sensor as left here it reports EndFailed.
    EXPECT_EQ(rig.upload.Button11Click(), CorrectionUploadOutcome::EndFailed);
    EXPECT_EQ(rig.sent(), std::vector<std::string>{"$CE"});

    // With no image read, the buttons that write send nothing.
    UploadRig fresh;
    for (auto click : {&CorrectionUpload::Button8Click, &CorrectionUpload::Button9Click,
                       &CorrectionUpload::Button10Click}) {
        fresh.dialogs.shown.clear();
        EXPECT_EQ((fresh.upload.*click)(), CorrectionUploadOutcome::NoImage);
        EXPECT_EQ(fresh.dialogs.shown, std::vector<Shown>{errorBox(kNoCorrectionImageText, "ERROR")});
    }
    EXPECT_TRUE(fresh.tap.written.empty());

    // Clicks let through while the upload reads the workbook or writes the blocks are refused.
    {
        UploadRig nested;
        UploadWorkbook{{{0, 0}}}.fill(nested.sheet);
        std::vector<CorrectionUploadOutcome> refused;
        // Position 50 comes up twice, once while reading row 50 and once while writing block 50,
        // and each time four nested clicks are made. That makes 8 Busy results, while the outer
        // upload still sends exactly one whole upload.
        nested.window.onProgress = [&](int position) {
            if (position != 50) return;
            refused.push_back(nested.upload.Button2Click(nested.sheet));
            refused.push_back(nested.upload.Button9Click());
            refused.push_back(nested.upload.Button10Click());
            refused.push_back(nested.upload.Button11Click());
        };
        EXPECT_EQ(nested.upload.Button2Click(nested.sheet), CorrectionUploadOutcome::Complete);
        // Once while reading row 50, once while writing block 50.
        EXPECT_EQ(refused, std::vector<CorrectionUploadOutcome>(8, CorrectionUploadOutcome::Busy));
        EXPECT_EQ(nested.sent(), wholeUpload("LDM"));
    }

    // Another exchange holds the port: refused, nothing sent.
    const ExchangeLock::Hold other(rig.lock);
    rig.tap.written.clear();
    EXPECT_EQ(rig.upload.Button10Click(), CorrectionUploadOutcome::Busy);
    EXPECT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::Busy);
    EXPECT_TRUE(rig.tap.written.empty());
}

// Faults found before or while the workbook is read must never reach the sensor, and the image
// must not be kept.
TEST(CorrectionUploadRun, WorkbookFaultsSendNothing) {
    // The automation error box text is the spreadsheet error text, a blank line, then the
    // spreadsheet's own detail.
    const std::string automation = std::string(kSpreadsheetErrorText) + "\n\n";
    const struct {
        const char* name;
        std::function<void(UploadRig&)> setup;
        CorrectionUploadOutcome outcome;
        std::vector<Shown> shown;
        std::vector<std::string> actions;
        bool sheetUsed;
    } cases[] = {
        {"another model",
         [](UploadRig& r) { r.link.model = "KVR-38PT"; },
         CorrectionUploadOutcome::NotAvailable,
         {},
         {},
         false},
        {"sensor letter missing",
         [](UploadRig& r) { r.window.letter = ""; },
         CorrectionUploadOutcome::InvalidSensorNumber,
         {errorBox("Invalid Sensor Number!", "ERROR")},
         {},
         false},
        {"serial not digits",
         [](UploadRig& r) { r.window.serial = "12a4"; },
         CorrectionUploadOutcome::InvalidSensorNumber,
         {errorBox("Invalid Sensor Number!", "ERROR")},
         {},
         false},
        {"lot too short",
         [](UploadRig& r) { r.window.lot = "05"; },
         CorrectionUploadOutcome::InvalidSensorNumber,
         {errorBox("Invalid Sensor Number!", "ERROR")},
         {},
         false},
        {"open cancelled",
         [](UploadRig& r) { r.dialogs = test::ScriptedDialogs(); },
         CorrectionUploadOutcome::NoFile,
         {},
         {},
         false},
        {"no fit",
         [](UploadRig& r) {
             // With no residuals listed, every candidate holds 25 and none fits.
             r.sheet.cells.clear();
             UploadWorkbook{}.fill(r.sheet);
         },
         CorrectionUploadOutcome::NoFit,
         {errorBox("ACCURACY NOT SATISHFIED BY ALL FIT.\n\n全ての補正が精度を満たさない。", "ACCURACY")},
         {},
         true},
        {"65536",
         [](UploadRig& r) {
             // 65536 lies outside any 16-bit word, so the value is refused by its row and column
             // before anything is sent.
             r.sheet.cells[{300, 35}] = 65536;
         },
         CorrectionUploadOutcome::OutOfRange,
         {errorBox("TABLE VALUE OUT OF RANGE (row 300, column 35)", "ERROR")},
         {},
         true},
        {"-32769",
         [](UploadRig& r) {
             // -32769 is one below the smallest signed 16-bit value. Row 1401 is the last AGC row,
             // 250 + 1152 - 1.
             r.sheet.cells[{1401, 46}] = -32769;
         },
         CorrectionUploadOutcome::OutOfRange,
         {errorBox("TABLE VALUE OUT OF RANGE (row 1401, column 46)", "ERROR")},
         {},
         true},
        {"empty table cell",
         [](UploadRig& r) {
             // Row 6009 is the last row of the 5760-row tables, 250 + 5759, so a gap at the very
             // end still fails.
             r.sheet.cells.erase({6009, 67});
         },
         CorrectionUploadOutcome::AutomationFailed,
         {errorBox(automation + "Cell (6009, 67) is empty", kSpreadsheetErrorCaption)},
         {"Com Close", "Reconnect", "pollingEnabled"},
         true},
        {"empty residual",
         [](UploadRig& r) {
             // Row 228 is the last residual row. A spreadsheet failure restarts the link and
             // re-enables polling, even though nothing was sent.
             r.sheet.cells.erase({228, 36});
         },
         CorrectionUploadOutcome::AutomationFailed,
         {errorBox(automation + "Cell (228, 36) is empty", kSpreadsheetErrorCaption)},
         {"Com Close", "Reconnect", "pollingEnabled"},
         true},
        {"open fails",
         [](UploadRig& r) { r.sheet.failOn(FakeSpreadsheet::Op::OpenWorkbook, "no such workbook"); },
         CorrectionUploadOutcome::AutomationFailed,
         {errorBox(automation + "no such workbook", kSpreadsheetErrorCaption)},
         {"Com Close", "Reconnect", "pollingEnabled"},
         true},
        {"closed while reading",
         [](UploadRig& r) { r.window.abortAtProgress = 100; },
         CorrectionUploadOutcome::Aborted,
         {},
         {},
         true},
    };
    // An abort request left from closing the workbench before "Upload " was pressed stops nothing.
    {
        UploadRig rig;
        UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
        // A stale abort flag from before the click is cleared when the upload starts, so it stops
        // nothing.
        rig.window.abort = true;
        EXPECT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::Complete);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadRig rig;
        UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
        c.setup(rig);
        EXPECT_EQ(rig.upload.Button2Click(rig.sheet), c.outcome);
        EXPECT_EQ(rig.dialogs.shown, c.shown);
        EXPECT_EQ(rig.link.actions, c.actions);
        EXPECT_TRUE(rig.tap.written.empty());
        // A failed or aborted read keeps no image, so the step buttons would answer NoImage
        // afterwards.
        EXPECT_FALSE(rig.upload.encoded());
        EXPECT_TRUE(rig.window.uploadEnabled.empty());
        if (c.sheetUsed) {
            EXPECT_EQ(rig.sheet.calls.back(), "quit");
            EXPECT_EQ(std::count(rig.sheet.calls.begin(), rig.sheet.calls.end(), "quit"), 1);
            // Progress is reset to 0 once the spreadsheet has been used and the run fails.
            EXPECT_EQ(rig.window.progress, 0);
        } else {
            EXPECT_TRUE(rig.sheet.calls.empty());
        }
        if (c.outcome == CorrectionUploadOutcome::Aborted) {
            EXPECT_FALSE(rig.window.abort);
            // The flag is cleared twice: once when the upload starts and once when the abort is
            // taken.
            EXPECT_EQ(rig.window.abortsCleared, 2);
            // The reading stopped at the row it was told to.
            EXPECT_LT(rig.sheet.calls.size(), 17u + 5u * 100u);
        }
    }
}

}  // namespace
}  // namespace avz

namespace avz {
namespace {

TEST(CorrectionUploadRun, ClosingTheProgramStopsEveryWaitSilently) {
    // The program begins closing when the sensor has heard a command: nothing more is sent or shown.
    for (const char* at : {"$P", "$CS", "$EC0000", "$WC0000", "$RC5E00", "$WFE000", "$CE"}) {
        SCOPED_TRACE(at);
        sim::SimOptions options;
        options.firmwareFaults.prepareStatus = '0';  // a restart prompt on the way, too
        test::UploadRig rig(options);
        test::UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
        // The callback runs whenever the pump handles events. It sets closing as soon as the last
        // command sent is the one named for this case.
        rig.pump.onEvents([&] {
            const auto sent = rig.sent();
            if (!sent.empty() && sent.back() == at) rig.pump.closing = true;
        });
        EXPECT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::ShuttingDown);
        const auto sent = rig.sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), at);
        // The restart prompts of the prepare status 0 come after "$P" only.
        if (std::string(at) == "$P") {
            EXPECT_TRUE(rig.dialogs.shown.empty());
        }
        // Any box shown is a restart prompt from before the close; closing never shows an error
        // box.
        for (const test::Shown& s : rig.dialogs.shown) EXPECT_EQ(s.caption, kRestartCaption);
        EXPECT_FALSE(rig.lock.busy());
    }
    // Closing while "RESTART SENSOR" is shown: its OK confirms nothing, "CONFIRM RESTART" is not shown and
    // the link is not reconnected.
    {
        // A dialog script that starts the close at the moment the first restart prompt is shown,
        // then answers it as scripted.
        struct ClosingDialogs : test::ScriptedDialogs {
            test::ClosingPump* pump = nullptr;
            Answer message(const std::string& text, const std::string& caption, Buttons b, Icon i) override {
                if (text == kRestartSensorText) pump->closing = true;
                return ScriptedDialogs::message(text, caption, b, i);
            }
        };
        test::UploadRig rig;
        test::UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
        ClosingDialogs dialogs;
        dialogs.pump = &rig.pump;
        // These dialogs replace the rig's own dialogs, so they need their own file-open answer.
        dialogs.nextOpen(std::string("computed.xlsx"));
        CorrectionUpload upload(rig.pump, dialogs, rig.link, rig.window);
        EXPECT_EQ(upload.Button2Click(rig.sheet), CorrectionUploadOutcome::ShuttingDown);
        EXPECT_EQ(dialogs.shown, std::vector<Shown>{kRestart});
        // The port was closed for the restart, but it is not reopened once closing has begun.
        EXPECT_EQ(rig.link.actions, std::vector<std::string>{"Com Close"});
        // The restart prompt follows the final "$CE", so the whole chain was sent before the
        // close.
        EXPECT_EQ(rig.sent().back(), "$CE");
    }

    // Closing while the workbook is read: the spreadsheet quits, nothing is sent or shown.
    test::UploadRig rig;
    test::UploadWorkbook{{{0, 0}}}.fill(rig.sheet);
    // Closing at progress 10 falls within the workbook read, before any command goes out.
    rig.window.onProgress = [&](int position) {
        if (position == 10) rig.pump.closing = true;
    };
    EXPECT_EQ(rig.upload.Button2Click(rig.sheet), CorrectionUploadOutcome::ShuttingDown);
    EXPECT_TRUE(rig.tap.written.empty());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_TRUE(rig.link.actions.empty());
    EXPECT_EQ(rig.sheet.calls.back(), "quit");
}

}  // namespace
}  // namespace avz
