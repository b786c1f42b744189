// The angle-correction export: record decoding, the read-out of both series, the paste text and the save.
#include "tools/angle_export.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "link/reply_assembler.h"

namespace avz {

namespace {

namespace fs = std::filesystem;

// Each waiting turn sleeps at most this long: pumpWait clamps its sleep to 1..5 ms, so a 100 ms
// wait takes about 20 turns, and receiveRecord sleeps exactly this before each poll of the port.
constexpr int kTurnMs = 5;
// The size of the stack buffer discardInput reads into; with its 64 turns, one call drops at most
// 64 × 4096 = 262144 bytes.
constexpr int kDiscardChunk = 4096;

// A wait that lets the windows repaint and the timers fire; false when the program began closing.
bool pumpWait(Pump& pump, int ms) {
    Deadline wait(pump);
    wait.start(ms);
    for (;;) {
        // The closing check comes before processEvents, and the result at the deadline is checked
        // again after it, because the events just processed may have begun the closing.
        if (pump.shuttingDown()) return false;
        pump.processEvents();
        if (wait.passed()) return !pump.shuttingDown();
        // If 40 ms remain, the sleep is 5 ms; if 3 ms remain, it is 3 ms; the lower bound of 1
        // keeps each turn a real sleep.
        pump.sleepMs(static_cast<int>(std::clamp<std::int64_t>(wait.remainingMs(), 1, kTurnMs)));
    }
}

// Reads and drops whatever has arrived; false when the link is lost.
bool discardInput(Port& port) {
    char buf[kDiscardChunk];
    // Bounded: a sensor that keeps sending cannot hold the export here.
    for (int turn = 0; turn < 64; ++turn) {
        const int queued = port.available();
        // A negative count is taken as a lost link, the same as a negative read.
        if (queued < 0) return false;
        if (queued == 0) return true;
        const int got = port.read(buf, std::min(queued, kDiscardChunk));
        if (got < 0) return false;
        if (got == 0) return true;
    }
    // After 64 turns it reports success even if bytes are still queued; the next drain or wait
    // deals with them.
    return true;
}

enum class RecordWait { Reply, Late, LinkLost, Closing };

// Receives one reply under Timer7, pumping and sleeping 5 ms a turn.
RecordWait receiveRecord(Port& port, Pump& pump, Deadline& timer7, std::string& reply) {
    ReplyAssembler assembler(ReplyAssembler::Mode::Blocking);
    std::vector<char> chunk(ReplyAssembler::kChunkSize);
    bool done = false;
    timer7.start(kAngleRecordTimeoutMs);
    for (;;) {
        pump.processEvents();
        // Events are processed once more after the reply is complete, before the loop ends.
        if (done) break;
        if (pump.shuttingDown()) {
            timer7.stop();
            return RecordWait::Closing;
        }
        // A late record leaves timer7 running; readSeries stops it after the record.
        if (timer7.passed()) return RecordWait::Late;
        pump.sleepMs(kTurnMs);
        const int queued = port.available();
        if (queued < 0) {
            timer7.stop();
            return RecordWait::LinkLost;
        }
        if (queued == 0) continue;
        const int got = port.read(chunk.data(), std::min(queued, ReplyAssembler::kChunkSize));
        if (got < 0) {
            timer7.stop();
            return RecordWait::LinkLost;
        }
        // A reply can span several chunks; the callback fires only once the assembler has a whole
        // one.
        assembler.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)),
                       [&](std::string_view r) {
                           if (done) return;
                           reply.assign(r);
                           done = true;
                       });
    }
    timer7.stop();
    return RecordWait::Reply;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent fails when the target does not exist yet, so the fallback compares the weakly
    // canonical forms, which resolve the existing part of each path; for example, "t/../t/a.xlsx"
    // matches "t/a.xlsx".
    if (fs::equivalent(a, b, ec)) return true;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea);
    const fs::path cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

bool pathExists(const std::string& path) {
    std::error_code ec;
    // symlink_status counts a dangling link as present; an error gives an unknown status, which
    // counts as absent.
    return fs::exists(fs::symlink_status(path, ec));
}

class Run {
public:
    // m_ownTimer is declared before m_timer7, so it already exists when m_timer7 binds to it if
    // the context gives no Timer7.
    Run(AngleExportContext& ctx, const AngleRecordSpec& spec)
        : m_ctx(ctx),
          m_spec(spec),
          m_pause(ctx.reader),
          m_ownTimer(ctx.pump),
          m_timer7(ctx.timer7 ? *ctx.timer7 : m_ownTimer) {}

    AngleExportResult go() {
        if (!m_ctx.host.connected()) {
            m_ctx.dialogs.message(kAngleNotConnectedText, kAngleNotConnectedCaption, Buttons::Ok,
                                  Icon::Error);
            m_result.end = AngleExportEnd::NotConnected;
            return m_result;
        }
        // 200 steps are two series of 100 records: readSeries starts at base 0 for the first
        // series and base 100 for the second.
        m_ctx.host.setProgressMax(kAngleProgressReadMax);
        // Whichever model: while the records come in, the port has no other user.
        if (!m_pause.pause(m_ctx.pump)) return closing();
        m_table = &m_ctx.host.showRecordTable(kAngleTableRows);
        // A record that does not come leaves its column empty, not holding an earlier run's words.
        for (int c = 1; c <= kAngleRecordsPerSeries; ++c)
            for (int r = 1; r < m_table->rows(); ++r)
                if (!m_table->cell(c, r).empty()) m_table->setCell(c, r, std::string());
        m_ctx.host.refreshRecordTable();

        m_ctx.port.write(kAngleEnterCommand);
        if (!pumpWait(m_ctx.pump, 100)) return closing();
        // If the first drain fails, readSeries skips every record, and each one stays NotAsked.
        m_linkLost = !discardInput(m_ctx.port);
        if (!pumpWait(m_ctx.pump, 100)) return closing();

        // With 770 words, the first series fills rows 1-770 and the second fills rows 781-1550,
        // all within the 1600 pasted rows.
        if (!readSeries(kAngleFirstCommand, kAngleFirstSeriesRow, 0, m_result.first)) return closing();
        if (!readSeries(kAngleSecondCommand, kAngleSecondSeriesRow, kAngleRecordsPerSeries, m_result.second))
            return closing();

        // The leave command and its drain are skipped once the link is lost.
        if (!m_linkLost) m_ctx.port.write(kAngleLeaveCommand);
        if (!pumpWait(m_ctx.pump, 100)) return closing();
        if (!m_linkLost) discardInput(m_ctx.port);
        m_ctx.host.setProgress(0);
        if (!pumpWait(m_ctx.pump, 200)) return closing();
        m_ctx.host.setProgressMax(kAngleProgressPasteMax);

        // The paste uses the whole table, however many records were read.
        const std::string text = anglePasteText(*m_table);
        m_ctx.host.putOnClipboard(text);
        m_ctx.host.setProgress(0);
        save(text);
        m_pause.resume(true);
        return m_result;
    }

private:
    // Every closing path gives the port back to the reader and clears the progress bar, just as
    // the normal end does.
    AngleExportResult closing() {
        m_ctx.host.setProgress(0);
        m_pause.resume(true);
        m_result.end = AngleExportEnd::Closing;
        return m_result;
    }

    // One series; false when the program began closing.
    bool readSeries(const char* command, int firstRow, int progressBase,
                    std::array<AngleRecordOutcome, kAngleRecordsPerSeries>& outcomes) {
        // r is 1-based: record r fills column r and outcomes[r - 1].
        for (int r = 1; r <= kAngleRecordsPerSeries; ++r) {
            AngleRecordOutcome& outcome = outcomes[static_cast<std::size_t>(r - 1)];
            m_table->setCell(r, 0, std::to_string(r));
            m_ctx.host.setProgress(progressBase + r - 1);
            m_ctx.pump.processEvents();
            if (m_ctx.pump.shuttingDown()) return false;
            // After a lost link no reply can come: the rest stay missing instead of timing out one by one.
            if (m_linkLost) continue;
            // Whatever came after an earlier record's time-out is not this record's reply.
            m_linkLost = !discardInput(m_ctx.port);
            if (!m_linkLost) m_ctx.port.write(command);
            // The first record of a series waits 150 ms after its command; each later one waits 1
            // ms.
            if (!pumpWait(m_ctx.pump, r == 1 ? 150 : 1)) return false;
            std::string reply;
            const RecordWait wait =
                m_linkLost ? RecordWait::LinkLost : receiveRecord(m_ctx.port, m_ctx.pump, m_timer7, reply);
            if (wait == RecordWait::Closing) return false;
            if (wait == RecordWait::Late || wait == RecordWait::LinkLost) {
                m_linkLost = wait == RecordWait::LinkLost;
                outcome.state = AngleRecordState::Late;
                m_ctx.dialogs.message(kAngleTimeoutText, kAngleTimeoutCaption, Buttons::Ok, Icon::Error);
                // The program may have begun closing while the dialog was up.
                if (m_ctx.pump.shuttingDown()) return false;
            } else {
                // The length is kept even when the record turns out damaged.
                outcome.length = reply.size();
                const AngleRecord record = decodeAngleRecord(reply, m_spec);
                if (record.error == AngleRecordError::None) {
                    outcome.state = AngleRecordState::Read;
                    for (std::size_t i = 0; i < record.words.size(); ++i)
                        m_table->setCell(r, firstRow + static_cast<int>(i), std::to_string(record.words[i]));
                } else {
                    outcome.state = record.error == AngleRecordError::WrongLength
                                        ? AngleRecordState::WrongLength
                                        : AngleRecordState::BadCharacter;
                }
            }
            m_ctx.host.refreshRecordTable();
            // This also stops the timer left running on the Late path.
            m_timer7.stop();
        }
        return true;
    }

    void save(const std::string& text) {
        FileDialogSpec spec;
        spec.initialName = "untitled";
        spec.filter = kAngleWorkbookFilter;
        const std::optional<std::string> chosen = m_ctx.dialogs.saveFile(spec);
        // A cancelled dialog or an empty name ends the save; go still resumes the reader
        // afterwards.
        if (!chosen || chosen->empty()) {
            m_result.end = AngleExportEnd::NotSaved;
            return;
        }
        // ".xlsx" is added before the existence check, so the overwrite question is about the file
        // that will actually be written.
        const std::string target = angleWorkbookName(*chosen);
        ExistingFile existing = ExistingFile::Refuse;
        if (pathExists(target)) {
            if (m_ctx.dialogs.message(kAngleOverwriteText, kAngleOverwriteCaption, Buttons::YesNo,
                                      Icon::Warning) != Answer::Yes) {
                m_result.end = AngleExportEnd::NotSaved;
                return;
            }
            existing = ExistingFile::Replace;
        }
        std::string whyNot;
        const std::optional<std::string> templatePath = m_ctx.host.angleTemplate(whyNot);
        // The check is skipped when there is no template; that case fails below with whyNot.
        if (templatePath && sameFile(*templatePath, target)) {
            m_ctx.dialogs.message(kAngleTemplateTargetText, "ERROR", Buttons::Ok, Icon::Error);
            m_result.end = AngleExportEnd::SaveFailed;
            return;
        }
        const std::unique_ptr<Spreadsheet> sheet = m_ctx.host.newSpreadsheet();
        bool saved = false;
        if (!sheet) {
            m_ctx.dialogs.message(std::string(kSpreadsheetErrorText) + "\n\nNo spreadsheet is available",
                                  kSpreadsheetErrorCaption, Buttons::Ok, Icon::Error);
        } else if (!templatePath) {
            // With no template, the reason is passed through runSpreadsheet as a failure, and
            // saved stays false.
            runSpreadsheet(
                *sheet, m_ctx.dialogs, [&](Spreadsheet&) { return SheetStatus::failure(whyNot); },
                &m_ctx.pump);
        } else {
            saved =
                pasteIntoWorkbook(*sheet, m_ctx.dialogs, text, *templatePath, target, existing, &m_ctx.pump);
        }
        m_result.end = saved ? AngleExportEnd::Saved : AngleExportEnd::SaveFailed;
        if (saved) m_result.workbook = target;
    }

    AngleExportContext& m_ctx;
    AngleRecordSpec m_spec;
    ReaderPause m_pause;
    Deadline m_ownTimer;
    Deadline& m_timer7;
    TextGrid* m_table = nullptr;
    bool m_linkLost = false;
    AngleExportResult m_result;
};

}  // namespace

AngleRecordSpec angleRecordSpec(AngleAction action) {
    // Both sizes are 3 characters per word: 770 × 3 = 2310 and 727 × 3 = 2181.
    return action == AngleAction::Ldm38PT ? AngleRecordSpec{2310, 770} : AngleRecordSpec{2181, 727};
}

std::int32_t angleWord(char c1, char c2, char c3) {
    const std::int32_t v = (static_cast<unsigned char>(c1) - 0x30) * 4096 +
                           (static_cast<unsigned char>(c2) - 0x30) * 64 +
                           (static_cast<unsigned char>(c3) - 0x30);
    return v > 0x7FFF ? v - 0x10000 : v;
}

AngleRecord decodeAngleRecord(std::string_view reply, const AngleRecordSpec& spec) {
    AngleRecord record;
    // For Ldm38PT the reply must be exactly 2314 characters long; a negative spec, or one whose
    // words need more characters than it has, is also rejected as WrongLength.
    if (spec.chars < 0 || spec.words < 0 ||
        static_cast<std::size_t>(spec.words) * 3 > static_cast<std::size_t>(spec.chars) ||
        reply.size() != static_cast<std::size_t>(spec.chars) + kAngleLeadChars) {
        record.error = AngleRecordError::WrongLength;
        return record;
    }
    const std::string_view data = reply.substr(kAngleLeadChars);
    const std::size_t used = static_cast<std::size_t>(spec.words) * 3;
    // A character outside the coding, or a first character carrying more than the word's 16 bits, is a
    // damaged record: its words would be made up.
    for (std::size_t i = 0; i < used; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // A first character carries 4 bits (0..15) and each of the next two carries 6 bits
        // (0..63), 16 bits in all; characters past words × 3 are not checked.
        if (c < 0x30 || c > (i % 3 == 0 ? 0x3F : 0x6F)) {
            record.error = AngleRecordError::BadCharacter;
            return record;
        }
    }
    record.words.reserve(static_cast<std::size_t>(spec.words));
    for (std::size_t i = 0; i < used; i += 3)
        record.words.push_back(angleWord(data[i], data[i + 1], data[i + 2]));
    return record;
}

std::string anglePasteText(const TextGrid& table) {
    std::string text = "\n\n\n";
    text.reserve(static_cast<std::size_t>(kAngleTableRows) * (kAngleTableColumns + 1) * 2);
    for (int r = 0; r < kAngleTableRows; ++r) {
        for (int c = 0; c < kAngleTableColumns; ++c) {
            // TextGrid is indexed column first, so this walks row r across columns 0..100.
            text += table.cell(c, r);
            text += '\t';
        }
        text += '\n';
    }
    return text;
}

std::string angleWorkbookName(const std::string& chosen) {
    // "a" becomes "a.xlsx"; "a.txt" is kept as it is.
    return fs::path(chosen).extension().empty() ? chosen + ".xlsx" : chosen;
}

AngleExportResult exportAngles(AngleExportContext& ctx, const AngleRecordSpec& spec) {
    const ExchangeLock::Hold hold(ctx.lock);
    // If another exchange holds the lock, the default result is returned: Busy, with every record
    // NotAsked.
    if (!hold) return AngleExportResult{};
    return Run(ctx, spec).go();
}

int AngleExportResult::read(const std::array<AngleRecordOutcome, kAngleRecordsPerSeries>& series) const {
    // Only Read counts; Late, WrongLength, BadCharacter and NotAsked records do not.
    return static_cast<int>(std::count_if(series.begin(), series.end(), [](const AngleRecordOutcome& o) {
        return o.state == AngleRecordState::Read;
    }));
}

}  // namespace avz
