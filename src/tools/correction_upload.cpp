// The correction data upload: the workbook read back, the image encoded and written into the flash.
#include "tools/correction_upload.h"

#include <algorithm>

#include "firmware/firmware_image.h"
#include "firmware/update_exchange.h"
#include "link/codings.h"
#include "tools/correction_workbench.h"

namespace avz {

namespace {

using L = CorrectionWorkbookLayout;

constexpr std::int32_t kLowestValue = -32768;
constexpr std::int32_t kHighestValue = 65535;
// Consecutive blocks of one region lie this far apart in flash. For example, block 2 of Dist F0 on
// a low-table model is at 0xC5E00 + 0x200 = 0xC6000.
constexpr std::uint32_t kBlockStride = 0x100;

// The models whose flash holds the distance tables 0x200 lower.
bool lowTables(const std::string& model) {
    // Names must match exactly; any other model gets the higher addresses.
    return model == "KVR-W61" || model == "LDM" || model == "KVR-17HC-D";
}

// These models get kCorrectionSlowExtraMs of extra wait after the prepare, start and end commands.
bool answersLater(const std::string& model) {
    return model == "KVR-38PT" || model == "KVR-38PTD-62" || model == "KVR-38PT-62" || model == "KVR-W61";
}

// For these models, prepare also sends the "$ED0000" erase.
bool hasSectorD(const std::string& model) {
    return model == "KVR-38PT" || model == "KVR-38PTD-62" || model == "KVR-38PT-62" || model == "Vo-LDM" ||
           model == "KVR-17HC-D";
}

// Returns -1 past the end, so a short reply never matches a command character. The cast to
// unsigned keeps bytes above 0x7F from turning negative.
int charAt(std::string_view s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : -1;
}

// Compares characters 0..last inclusive. A last below 0 checks nothing and returns true.
bool sameUpTo(std::string_view reply, std::string_view command, int last) {
    for (int i = 0; i <= last; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (charAt(reply, k) < 0 || charAt(reply, k) != charAt(command, k)) return false;
    }
    return true;
}

bool isDigits(const std::string& s, std::size_t length) {
    // The length must be exact and only ASCII digits count, so "12a" and "0123" both fail for
    // length 3.
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Packs each decimal digit into 4 bits, so "0345" becomes 0x0345. Only four digits fit; earlier
// ones are shifted out.
std::uint16_t nibbles(const std::string& fourDigits) {
    std::uint16_t v = 0;
    for (const char c : fourDigits) v = static_cast<std::uint16_t>((v << 4) | static_cast<unsigned>(c - '0'));
    return v;
}

// regionInfo indexes this array by the CorrectionRegion value, so the entries must stay in the
// enum's order. write() shows the two captions when a block's write or its read-back fails.
constexpr RegionInfo kRegions[] = {
    {"AGC F0", 36000, 9, "AGC F0 :ERROR", "AGC F0 :ERROR"},
    {"AGC F1", 40700, 9, "AGC F1 :ERROR", "AGC F1 :ERROR"},
    {"Dist F0", 0, 45, "Dist F0 :ERROR", "Dist F0 :ERROR"},
    {"Dist F1", 18000, 45, "Dist F1 : ERROR", "Dist F1 : ERROR"},
    {"Final", 45400, 45, "Final: ERROR", "Final:ERROR"},
    {"Serial No", 63400, 1, "Serial No: ERROR", "Serial No:ERROR"},
};

}  // namespace

// Row 300 of column 36 gives the out-of-range text followed by " (row 300, column 36)".
std::string tableValueOutOfRangeText(int row, int column) {
    return std::string(kTableValueOutOfRange) + " (row " + std::to_string(row) + ", column " +
           std::to_string(column) + ")";
}

// ---- fit and image ----------------------------------------------------------------------------------------

FitChoice findFit(Spreadsheet& sheet) {
    // Candidates are tried from k = 0 upward, and the first one whose residuals all pass wins. If
    // none passes, candidate stays empty and the status keeps its default.
    FitChoice choice;
    for (int k = 0; k < L::kFits; ++k) {
        bool passes = true;
        for (int row = L::kResidualFirstRow; row <= L::kResidualLastRow && passes; ++row) {
            const SheetCell c = sheet.cell(row, L::fitColumn(k));
            // A cell the spreadsheet cannot read stops the whole search with its status;
            // candidates after it are never looked at.
            if (!c) {
                choice.status = c.status;
                return choice;
            }
            // The bounds are strict, so a residual exactly at ±kResidualLimit fails the candidate.
            passes = c.value > -L::kResidualLimit && c.value < L::kResidualLimit;
        }
        if (passes) {
            choice.candidate = k;
            return choice;
        }
    }
    return choice;
}

const RegionInfo& regionInfo(CorrectionRegion region) {
    return kRegions[static_cast<std::size_t>(region)];
}

std::uint32_t regionAddress(CorrectionRegion region, const std::string& model) {
    // Only the two distance tables and "Final" move down by 0x200 on the low-table models. AGC and
    // serial-number addresses are the same for every model.
    const bool low = lowTables(model);
    switch (region) {
        case CorrectionRegion::AgcF0:
            return 0xC0000;
        case CorrectionRegion::AgcF1:
            return 0xC1000;
        case CorrectionRegion::DistF0:
            return low ? 0xC5E00 : 0xC6000;
        case CorrectionRegion::DistF1:
            return low ? 0xC8E00 : 0xC9000;
        case CorrectionRegion::Final:
            return low ? 0xCBE00 : 0xCC000;
        case CorrectionRegion::SerialNo:
            return 0xFE000;
    }
    // Reached only for a value outside the listed regions, which then gets the serial-number
    // address.
    return 0xFE000;
}

bool validSensorNumber(const std::string& letter, const std::string& lot, const std::string& serial) {
    // The letter must be one printable ASCII character other than space; the lot needs exactly 3
    // digits and the serial exactly 4.
    return letter.size() == 1 && letter[0] > ' ' && letter[0] < 0x7F && isDigits(lot, 3) &&
           isDigits(serial, 4);
}

std::array<std::uint16_t, kSensorNumberWords> sensorNumberWords(const std::string& letter,
                                                                const std::string& lot,
                                                                const std::string& serial) {
    std::array<std::uint16_t, kSensorNumberWords> words{};
    // For "A", "012" and "0345" the words are {0x41, 0x0345, 0x0012}. The lot gets a leading "0"
    // so it fills four nibbles.
    words[0] = letter.empty() ? 0 : static_cast<unsigned char>(letter[0]);
    words[1] = nibbles(serial);
    words[2] = nibbles("0" + lot);
    return words;
}

// Slots no region writes keep the character '0'.
CorrectionImage::CorrectionImage() : m_slots(kSlots, '0') {}

// Each word takes three characters from encode3, starting at the region's first slot. A word that
// would run past the image end stops the encoding, and no error is reported.
void CorrectionImage::encode(CorrectionRegion region, const std::vector<std::uint16_t>& words) {
    std::size_t slot = regionInfo(region).firstSlot;
    for (const std::uint16_t w : words) {
        if (slot + 3 > m_slots.size()) return;
        m_slots.replace(slot, 3, encode3(w));
        slot += 3;
    }
}

std::string_view CorrectionImage::block(CorrectionRegion region, int b) const {
    // The view points into m_slots and is valid only until the image is changed or replaced, which
    // is why write() copies it first.
    const std::size_t first =
        regionInfo(region).firstSlot + static_cast<std::size_t>(b) * kCorrectionBlockChars;
    return std::string_view(m_slots).substr(first, kCorrectionBlockChars);
}

// ---- the exchange -----------------------------------------------------------------------------------------

std::string correctionEcho(std::string_view command) {
    // This is the prefix collectReply is given to recognise the reply. Commands of under five
    // characters keep only their first character; "$EC0000\n" gives "$EC0".
    return std::string(command.size() < 5 ? command.substr(0, 1) : command.substr(0, 4));
}

CorrectionVerdict evaluateCorrectionReply(std::string_view command, int n, std::string_view reply,
                                          std::string_view reference) {
    CorrectionVerdict v;
    // For prepare, the result is 0 or 3 from the third reply character and 1 for any other
    // character. A reply without 'P' second leaves the verdict as constructed.
    if (command == kPrepareCommand) {
        if (charAt(reply, 1) != 'P') return v;
        const int c = charAt(reply, 2);
        v.result = c == '0' ? 0 : c == '3' ? 3 : 1;
        return v;
    }
    if (command == kStartCommand) {
        std::size_t at = 0;
        while (at < reply.size() && (reply[at] == '\0' || reply[at] == 'a')) ++at;
        v.result = reply.substr(at, 3) == "$CS" && charAt(reply, at + 3) == '0' ? 0 : 1;
        return v;
    }
    const int kind = charAt(command, 1);
    const bool block = kind == 'E' || kind == 'W' || kind == 'R';
    // For erase, write and read, the status sits at index n; for other commands it sits at n-1.
    // With "$EC0000\n" and n = 7, characters 0-5 must echo the command and character 7 must be
    // '0'.
    const auto statusAt = static_cast<std::size_t>(block ? n : n - 1);
    if (n < 1 || !sameUpTo(reply, command, n - 2) || charAt(reply, statusAt) != '0') return v;
    if (kind == 'R') {
        // The 384 data characters follow the address and the status; a shorter reply does not hold them.
        constexpr std::size_t kDataAt = 8;
        if (reference.size() < kCorrectionBlockChars || reply.size() < kDataAt + kCorrectionBlockChars ||
            reply.substr(kDataAt, kCorrectionBlockChars) != reference.substr(0, kCorrectionBlockChars)) {
            // A read-back that differs, or is too short, counts as a failure with the mismatch
            // dialog rather than a plain error.
            v.dataMismatch = true;
            return v;
        }
    }
    v.result = 0;
    return v;
}

int CorrectionExchange(CorrectionExchangeContext& ctx, const std::string& command, int n,
                       const std::string& reference) {
    // Returns 1 for each failure that this function itself detects, without a dialog except on
    // timeout. Otherwise it returns the verdict's result.
    if (!ctx.port.isOpen()) {
        if (ctx.statusLabel) ctx.statusLabel(kUploadLabelNoPort);
        return 1;
    }
    ctx.pump.processEvents();
    if (ctx.pump.shuttingDown()) return 1;
    // Whatever is queued before the command goes out cannot be its reply.
    ctx.port.purgeInput();
    ctx.port.write(command);
    const bool prepare = command == kPrepareCommand;
    // These three commands get a fixed wait before collecting, lengthened for the models that
    // answer later.
    if (prepare || command == kStartCommand || command == kEndCommand)
        ctx.pump.sleepMs(kCorrectionSlowWaitMs + (answersLater(ctx.model) ? kCorrectionSlowExtraMs : 0));
    std::string reply;
    CollectRules rules;
    rules.keepNul = true;
    rules.completeAfterReadBytes = kCorrectionLongReadBytes;
    switch (collectReply(ctx.port, ctx.pump, correctionEcho(command), kCorrectionReplyTimeoutMs,
                         prepare ? kCorrectionPrepareTurnMs : kCorrectionTurnMs, reply, rules)) {
        case CollectEnd::ShuttingDown:
            return 1;
        case CollectEnd::TimedOut:
            ctx.dialogs.message(kUploadTimeoutText, kPlainCaption, Buttons::Ok, Icon::None);
            return 1;
        case CollectEnd::Accepted:
            break;
    }
    const CorrectionVerdict v = evaluateCorrectionReply(command, n, reply, reference);
    // A mismatch shows its dialog here. The result stays a failure, so write() then shows its
    // read-back error too.
    if (v.dataMismatch) ctx.dialogs.message(kDataMismatch, kPlainCaption, Buttons::Ok, Icon::None);
    return v.result;
}

// ---- the upload -----------------------------------------------------------------------------------------

bool correctionUploadAvailable(const std::string& model) {
    // Models outside this list get NotAvailable from Button2Click before anything else happens.
    return model == "LDM" || model == "LDM-PT" || model == "KVR-W61" || model == "KVR-17HC-D";
}

CorrectionUpload::CorrectionUpload(Pump& pump, Dialogs& dialogs, CorrectionUploadLink& link,
                                   CorrectionUploadWindow& window)
    : m_pump(pump), m_dialogs(dialogs), m_link(link), m_window(window) {}

// While the program closes, no dialog is shown and the outcome becomes ShuttingDown. Every path
// through fail records m_last.
CorrectionUploadOutcome CorrectionUpload::fail(const char* text, const char* caption,
                                               CorrectionUploadOutcome outcome) {
    if (closing()) return m_last = CorrectionUploadOutcome::ShuttingDown;
    m_dialogs.message(text, caption, Buttons::Ok, Icon::Error);
    return m_last = outcome;
}

int CorrectionUpload::exchange(const std::string& command, int n, const std::string& reference) {
    // A context is built for each call so it picks up the link's current port and model name.
    // Status text goes to the window's label.
    CorrectionExchangeContext ctx{m_link.port(), m_pump, m_dialogs, m_link.modelName(),
                                  [this](const std::string& text) { m_window.setStatusLabel(text); }};
    return CorrectionExchange(ctx, command, n, reference);
}

// The fit is chosen first, then rows 0..kTableRows-1 are read across all five columns together.
// The AGC columns are skipped once w reaches kAgcRows.
CorrectionUploadOutcome CorrectionUpload::readWorkbook(Spreadsheet& sheet, CorrectionTables& tables) {
    const FitChoice fit = findFit(sheet);
    if (!fit.status) {
        m_sheetFailure = fit.status;
        return CorrectionUploadOutcome::AutomationFailed;
    }
    if (!fit.candidate) return CorrectionUploadOutcome::NoFit;
    const int k = *fit.candidate;
    m_degree = L::degree(k);
    struct Source {
        std::vector<std::uint16_t>* table;
        int column;
        int rows;
    };
    // "Dist F0" is the column before the fit column, matching the template's layout.
    const Source sources[] = {{&tables.distF0, L::fitColumn(k) - 1, L::kTableRows},
                              {&tables.distF1, L::fitColumn(k), L::kTableRows},
                              {&tables.final, L::finalColumn(k), L::kTableRows},
                              {&tables.agcF0, L::kAgcF0Column, L::kAgcRows},
                              {&tables.agcF1, L::kAgcF1Column, L::kAgcRows}};
    for (const Source& s : sources) s.table->reserve(static_cast<std::size_t>(s.rows));
    // A request left from an earlier close of the workbench is no request to stop this reading.
    m_window.clearAbortRequest();
    for (int w = 0; w < L::kTableRows; ++w) {
        // Progress counts rows from 1 and the label shows the row index. Events are pumped every
        // row so abort and close requests are seen.
        m_window.setProgress(w + 1);
        m_window.setStatusLabel(std::to_string(w));
        m_pump.processEvents();
        if (m_window.abortRequested() || closing()) {
            m_window.clearAbortRequest();
            return CorrectionUploadOutcome::Aborted;
        }
        const int row = L::kTableFirstRow + w;
        for (const Source& s : sources) {
            if (w >= s.rows) continue;
            const SheetCell c = sheet.cell(row, s.column);
            if (!c) {
                m_sheetFailure = c.status;
                return CorrectionUploadOutcome::AutomationFailed;
            }
            // The check runs before truncation, so 65536 or -32769 stop the reading and name their
            // cell instead of wrapping.
            if (c.value < kLowestValue || c.value > kHighestValue) {
                m_outOfRange = tableValueOutOfRangeText(row, s.column);
                return CorrectionUploadOutcome::OutOfRange;
            }
            s.table->push_back(static_cast<std::uint16_t>(c.value & 0xFFFF));
        }
    }
    return CorrectionUploadOutcome::Complete;
}

// Marks the upload running for as long as a handler runs.
class CorrectionUpload::Running {
public:
    // Only the holder that found the flag clear resets it on destruction, so a nested handler ends
    // without clearing the outer run's mark.
    explicit Running(bool& flag) : m_flag(flag), m_first(!flag) { m_flag = true; }
    ~Running() {
        if (m_first) m_flag = false;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    bool first() const { return m_first; }

private:
    bool& m_flag;
    bool m_first;
};

CorrectionUploadOutcome CorrectionUpload::Button2Click(Spreadsheet& sheet) {
    if (!correctionUploadAvailable(m_link.modelName())) return m_last = CorrectionUploadOutcome::NotAvailable;
    // A click let through by another exchange's wait loop, or by this upload's own, must not close the port
    // under it nor start a second upload inside it.
    const Running running(m_running);
    // A second click during a run returns Busy without touching the port, as does an exchange lock
    // already held by other code.
    if (!running.first() || m_link.lock().busy()) return CorrectionUploadOutcome::Busy;
    const std::string letter = m_window.sensorLetter(), lot = m_window.sensorLot(),
                      serial = m_window.sensorSerial();
    if (!validSensorNumber(letter, lot, serial))
        return fail(kInvalidSensorNumberText, kUploadErrorCaption,
                    CorrectionUploadOutcome::InvalidSensorNumber);
    // The progress bar is sized for the rows readWorkbook reads.
    m_window.setProgressMax(L::kTableRows);
    FileDialogSpec spec;
    spec.filter = kWorkbookFilter;
    spec.defaultExt = kWorkbookExtension;
    const std::optional<std::string> path = m_dialogs.openFile(spec);
    if (!path) return m_last = CorrectionUploadOutcome::NoFile;

    // A workbook that fails leaves nothing for the step buttons to write.
    m_encoded = false;
    m_degree.reset();
    CorrectionTables tables;
    CorrectionUploadOutcome read = CorrectionUploadOutcome::Complete;
    // The failure status is reset so that only this reading's cell failure can be reported.
    m_sheetFailure = SheetStatus::success();
    // The spreadsheet quits whatever happens; a failed operation shows the error dialog.
    const bool ran = runSpreadsheet(
        sheet, m_dialogs,
        [&](Spreadsheet& s) -> SheetStatus {
            // The steps run in order: create, hide, open, read. The first failing status goes back
            // to runSpreadsheet. Read outcomes other than AutomationFailed come back only through
            // `read`.
            if (SheetStatus st = s.create(); !st) return st;
            if (SheetStatus st = s.setVisible(false); !st) return st;
            if (SheetStatus st = s.openWorkbook(*path); !st) return st;
            read = readWorkbook(s, tables);
            return read == CorrectionUploadOutcome::AutomationFailed ? m_sheetFailure
                                                                     : SheetStatus::success();
        },
        &m_pump);
    m_window.setProgress(0);
    if (closing()) return m_last = CorrectionUploadOutcome::ShuttingDown;
    // After failed automation, the port is closed and reconnected and polling is turned back on.
    if (!ran) {
        m_link.comClose();
        m_link.reconnect();
        m_link.enablePolling();
        return m_last = CorrectionUploadOutcome::AutomationFailed;
    }
    if (read == CorrectionUploadOutcome::Aborted) return m_last = read;
    if (read == CorrectionUploadOutcome::NoFit)
        return fail(kAccuracyText, kAccuracyCaption, CorrectionUploadOutcome::NoFit);
    if (read == CorrectionUploadOutcome::OutOfRange)
        return fail(m_outOfRange.c_str(), kUploadErrorCaption, CorrectionUploadOutcome::OutOfRange);

    m_window.setDegree(*m_degree);
    m_window.setStatusLabel(kUploadLabelEncoding);
    const auto numberBlock = sensorNumberWords(letter, lot, serial);
    const std::pair<CorrectionRegion, const std::vector<std::uint16_t>*> parts[] = {
        {CorrectionRegion::AgcF0, &tables.agcF0},
        {CorrectionRegion::AgcF1, &tables.agcF1},
        {CorrectionRegion::DistF0, &tables.distF0},
        {CorrectionRegion::DistF1, &tables.distF1},
        {CorrectionRegion::Final, &tables.final}};
    // A fresh image means a shorter table cannot leave values from an earlier upload in its slots.
    m_image = CorrectionImage();
    int progress = 0;
    for (const auto& [region, words] : parts) {
        m_image.encode(region, *words);
        // Progress runs from 1 to 6, one step per region including the serial number.
        m_window.setProgress(++progress);
    }
    m_image.encode(CorrectionRegion::SerialNo,
                   std::vector<std::uint16_t>(numberBlock.begin(), numberBlock.end()));
    m_window.setProgress(++progress);
    m_encoded = true;
    // The upload button stays off until end() succeeds and turns it back on.
    m_window.setUploadEnabled(false);
    return runFrom(Step::Prepare);
}

// This handler runs the same sequence as Button9Click.
CorrectionUploadOutcome CorrectionUpload::Button8Click() {
    return Button9Click();
}

CorrectionUploadOutcome CorrectionUpload::Button9Click() {
    const Running running(m_running);
    // The step buttons restart the sequence at a chosen point: prepare, write or end. Only the end
    // step runs without an encoded image.
    return running.first() ? runFrom(Step::Prepare) : CorrectionUploadOutcome::Busy;
}

CorrectionUploadOutcome CorrectionUpload::Button10Click() {
    const Running running(m_running);
    return running.first() ? runFrom(Step::Write) : CorrectionUploadOutcome::Busy;
}

CorrectionUploadOutcome CorrectionUpload::Button11Click() {
    const Running running(m_running);
    return running.first() ? runFrom(Step::End) : CorrectionUploadOutcome::Busy;
}

CorrectionUploadOutcome CorrectionUpload::runFrom(Step step) {
    // Writing a table never read would put whatever the image holds into the sensor.
    if (!m_encoded && step != Step::End)
        return fail(kNoCorrectionImageText, kUploadErrorCaption, CorrectionUploadOutcome::NoImage);
    // The exchange lock is held and the reader paused for the whole sequence. The Prepare step
    // also checks the connection and switches to kUpdateBaud.
    const ExchangeLock::Hold hold(m_link.lock());
    if (!hold) return m_last = CorrectionUploadOutcome::Busy;
    ReaderPause pause(m_link.reader());
    if (step == Step::Prepare) {
        if (m_link.disconnectChecked())
            return fail(kUploadNotConnectedText, kUploadNotConnectedCaption,
                        CorrectionUploadOutcome::NotConnected);
        if (m_link.checkedBaud() != kUpdateBaud) m_link.selectSpeed(kUpdateBaud);
    }
    if (!pause.pause(m_pump)) return m_last = CorrectionUploadOutcome::ShuttingDown;

    // The steps chain: prepare, then write, then end. Each runs only if the one before returned
    // Complete, and Step::End skips straight to end().
    CorrectionUploadOutcome r = CorrectionUploadOutcome::Complete;
    if (step == Step::Prepare) r = prepare(pause);
    if (r == CorrectionUploadOutcome::Complete && step != Step::End) r = write();
    if (r == CorrectionUploadOutcome::Complete) return m_last = end(pause);
    if (r != CorrectionUploadOutcome::ShuttingDown) {
        // The sensor stays in update mode and the reader off the line until the reconnection.
        m_link.leaveReaderPaused();
        pause.release();
    }
    return m_last = r;
}

CorrectionUploadOutcome CorrectionUpload::prepare(ReaderPause& pause) {
    // A result of 0 means the sensor must be restarted before it will start. A result of 3 goes on
    // to the start command without restarting.
    const int r = exchange(kPrepareCommand, 3);
    if (closing()) return CorrectionUploadOutcome::ShuttingDown;
    if (r == 1) return fail(kPCommandError, kUploadErrorCaption, CorrectionUploadOutcome::PrepareFailed);
    if (r == 0) {
        m_link.comClose();
        // The closed link ends the old reader once it runs again.
        pause.resume(false);
        if (!restartPrompts()) return CorrectionUploadOutcome::ShuttingDown;
        m_link.reconnect();
    }
    m_window.bringToFront();
    // The reader is paused again because the restart path resumed it, and a reconnect may have
    // brought it back.
    if (!pause.pause(m_pump)) return CorrectionUploadOutcome::ShuttingDown;

    if (exchange(kStartCommand, 4) != 0)
        return fail(kStartCommandError, kUploadErrorCaption, CorrectionUploadOutcome::StartFailed);
    // The erases run in this order. If any fails, nothing is written.
    std::vector<std::string> erases{"$EC0000\n"};
    if (hasSectorD(m_link.modelName())) erases.emplace_back("$ED0000\n");
    erases.emplace_back("$EFE000\n");
    for (const std::string& e : erases)
        if (exchange(e, 7) != 0)
            return fail(kEraseCommandError, kUploadErrorCaption, CorrectionUploadOutcome::EraseFailed);
    return CorrectionUploadOutcome::Complete;
}

CorrectionUploadOutcome CorrectionUpload::write() {
    m_window.focusGrid();
    m_window.setProgressMax(kCorrectionBlocks);
    // m_blocksWritten counts only blocks whose read-back matched.
    m_blocksWritten = 0;
    int progress = 0;
    const std::string model = m_link.modelName();
    // Each region's blocks are written at 0x100 steps from the model's address. Every block is
    // read back at once and compared to the same 384 characters.
    for (const CorrectionRegion region : kRegionWriteOrder) {
        const RegionInfo& info = regionInfo(region);
        for (int b = 0; b < info.blocks; ++b) {
            const std::uint32_t address =
                regionAddress(region, model) + static_cast<std::uint32_t>(b) * kBlockStride;
            m_window.setProgress(++progress);
            m_window.setStatusLabel(hex5(address));
            const std::string data(m_image.block(region, b));
            // The command is "$W", five hex address digits, the block's characters, then LF.
            const std::string command = "$W" + hex5(address) + data + "\n";
            m_pump.processEvents();
            if (exchange(command, 7) != 0)
                return fail(kWriteCommandError, info.writeCaption, CorrectionUploadOutcome::WriteFailed);
            if (exchange("$R" + hex5(address) + "\n", 7, data) != 0)
                return fail(kCrossCheckError, info.readCaption, CorrectionUploadOutcome::ReadFailed);
            ++m_blocksWritten;
        }
    }
    m_window.setProgress(0);
    m_window.setStatusLabel("");
    return CorrectionUploadOutcome::Complete;
}

bool CorrectionUpload::restartPrompts() {
    // An answer given while the program closes is no confirmation that the sensor restarted.
    for (const char* text : {kRestartSensorText, kConfirmRestartText}) {
        if (closing()) return false;
        m_dialogs.message(text, kRestartCaption, Buttons::Ok, Icon::Warning);
    }
    return !closing();
}

CorrectionUploadOutcome CorrectionUpload::end(ReaderPause& pause) {
    // If the end command fails, the reader is left paused and the sensor is not restarted, just as
    // runFrom does for failed steps.
    if (exchange(kEndCommand, 4) != 0) {
        const CorrectionUploadOutcome r =
            fail(kEndCommandError, kUploadErrorCaption, CorrectionUploadOutcome::EndFailed);
        if (r != CorrectionUploadOutcome::ShuttingDown) {
            m_link.leaveReaderPaused();
            pause.release();
        }
        return r;
    }
    m_link.comClose();
    pause.resume(false);
    if (!restartPrompts()) return CorrectionUploadOutcome::ShuttingDown;
    // The wait after the prompts gives the sensor time to come back before the link reconnects.
    m_pump.sleepMs(kRestartWaitMs);
    m_link.reconnect();
    m_window.setUploadEnabled(true);
    return CorrectionUploadOutcome::Complete;
}

}  // namespace avz
