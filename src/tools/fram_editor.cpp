// The FRAM editor's actions: read reply, normalisation, the write exchange, presets and closing.
#include "tools/fram_editor.h"

#include <string>

#include "link/exchange.h"

namespace avz {

// Builds the message for the 0-based word index that write() passes in. Word 5 gives "INVALID DATA
// AT WORD 5." followed by a blank line and "NOTHING WAS WRITTEN.".
std::string framInvalidDataText(int word) {
    return "INVALID DATA AT WORD " + std::to_string(word) + ".\n\nNOTHING WAS WRITTEN.";
}

// Labels the fixed row and column: cell i of each gets the text of i - 1, so column 1 reads "0"
// and column 2 reads "1". Cell (0, 0) stays empty.
FramEditor::FramEditor() {
    for (int i = 1; i < kFramGridColumns; ++i) m_grid.setCell(i, 0, std::to_string(i - 1));
    for (int i = 1; i < kFramGridRows; ++i) m_grid.setCell(0, i, std::to_string(i - 1));
}

// Every state change ends here. With no handler set, changes are kept without any notice.
void FramEditor::changed() {
    if (m_changed) m_changed();
}

void FramEditor::setColour(FramTextColour colour) {
    m_colour = colour;
}

// Row 0 and column 0 hold the labels, so text aimed at them is dropped. Unlike setWord, this does
// not call the changed handler.
void FramEditor::setCellText(int column, int row, std::string text) {
    if (column < 1 || row < 1) return;
    m_grid.setCell(column, row, std::move(text));
}

const std::string& FramEditor::word(int w) const {
    const FramCell c = framCellOf(w);
    return m_grid.cell(c.column, c.row);
}

// Indices outside 0 to kFramWords - 1 are ignored, and no change is reported for them.
void FramEditor::setWord(int w, std::string text) {
    if (w < 0 || w >= kFramWords) return;
    const FramCell c = framCellOf(w);
    m_grid.setCell(c.column, c.row, std::move(text));
    changed();
}

// The texts go out as typed. Normalisation applies only in image() and normaliseCells().
std::vector<std::string> FramEditor::words() const {
    std::vector<std::string> out;
    out.reserve(kFramWords);
    for (int w = 0; w < kFramWords; ++w) out.push_back(word(w));
    return out;
}

// Each cell is normalised on a copy before conversion, so the grid keeps its texts while the image
// holds the values that write() sends.
FramImage FramEditor::image() const {
    FramImage image;
    for (int w = 0; w < kFramWords; ++w)
        image.words[static_cast<std::size_t>(w)] = framCellValue(normaliseFramCell(word(w)));
    return image;
}

void FramEditor::setReadEnabled(bool enabled) {
    m_readEnabled = enabled;
    changed();
}

// Notifies only when Write or the loaded flag was actually set, so repeated calls cause no
// repaint.
void FramEditor::noBlock() {
    const bool was = m_writeEnabled || m_blockLoaded;
    m_writeEnabled = false;
    m_blockLoaded = false;
    if (was) changed();
}

void FramEditor::setDist(bool on) {
    m_dist = on;
    changed();
}
void FramEditor::setLevel(bool on) {
    m_level = on;
    changed();
}
void FramEditor::setAgc(bool on) {
    m_agc = on;
    changed();
}

// Read stays disabled until framReply runs. Without a host only the local state changes and no
// request goes out.
void FramEditor::Button1Click() {
    if (m_host) {
        m_host->framClearMultiChannelView();
        m_host->framRequestRead();
    }
    m_readEnabled = false;
    setColour(FramTextColour::Red);
    changed();
}

// Read is disabled while the reply is decoded and enabled again on both the error and the success
// path.
FramReadReply FramEditor::framReply(std::string_view text) {
    m_readEnabled = false;
    FramReadReply r = decodeFramReadReply(text);
    if (r.error != FramReadError::None) {
        // The grid keeps what it showed and Write stays as it was.
        if (m_host) m_host->framEnablePolling();
        m_readEnabled = true;
        changed();
        return r;
    }
    // The block is marked loaded before the cells are filled, and from here write() accepts it.
    m_writeEnabled = true;
    m_blockLoaded = true;
    for (int w = 0; w < kFramWords; ++w) {
        const FramCell c = framCellOf(w);
        m_grid.setCell(c.column, c.row, framCellText(r.image.words[static_cast<std::size_t>(w)]));
    }
    setColour(FramTextColour::Black);
    if (m_host) m_host->framResetProgress();
    m_readEnabled = true;
    // The window repaints with the new block before the host's callbacks run, and the host then
    // gets the same texts that words() returns.
    changed();
    if (m_host) {
        m_host->framEnablePolling();
        m_host->framBlockRead(words());
    }
    return r;
}

// Rewrites each word cell in place with its normalised text. Fixed cells are not touched.
void FramEditor::normaliseCells() {
    for (int w = 0; w < kFramWords; ++w) {
        const FramCell c = framCellOf(w);
        m_grid.setCell(c.column, c.row, normaliseFramCell(m_grid.cell(c.column, c.row)));
    }
}

void FramEditor::StringGrid1SelectCell() {
    normaliseCells();
    // Blue marks edits made while no writable block is loaded. With Write enabled the colour is
    // kept.
    if (!m_writeEnabled) setColour(FramTextColour::Blue);
    changed();
}

// framWordAt gives a negative value for cells that are not words, such as the labels, and that
// hides the help. Any cell position, fixed or not, turns the text blue while Write is disabled,
// and (-1, -1) leaves the colour as it is.
void FramEditor::StringGrid1MouseMove(int column, int row) {
    const int w = framWordAt(column, row);
    if (w >= 0) {
        m_helpText = m_names.nameOfWord(w);
        m_helpVisible = true;
    } else {
        m_helpVisible = false;
    }
    if (column >= 0 && row >= 0 && !m_writeEnabled) setColour(FramTextColour::Blue);
    changed();
}

// Returns early when the help is already hidden, so mouse moves over other widgets don't repaint
// each time.
void FramEditor::hideHelp() {
    if (!m_helpVisible) return;
    m_helpVisible = false;
    changed();
}

// The hold lasts for the whole of write(). If there is no host or the lock is already held,
// nothing is touched and Busy is returned.
FramWriteResult FramEditor::Button2Click() {
    if (!m_host) return FramWriteResult::Busy;
    const ExchangeLock::Hold hold(m_host->framLock());
    if (!hold) return FramWriteResult::Busy;
    return write();
}

FramWriteResult FramEditor::write() {
    FramEditorHost& h = *m_host;
    Pump& pump = h.framPump();
    Dialogs& dialogs = h.framDialogs();
    Port& port = h.framPort();
    // Every failure message is a modal dialog with one Ok button, and it is shown while the lock
    // is held.
    const auto error = [&](const std::string& text, const char* caption) {
        dialogs.message(text, caption, Buttons::Ok, Icon::Error);
    };

    // These two run even when a check below refuses the write.
    h.framClearMultiChannelView();
    h.framWaveformReset();
    if (!h.framLinkConnected()) {
        error(kFramNotConnectedText, kFramNotConnectedCaption);
        return FramWriteResult::NotConnected;
    }
    // Cells that were never read from this sensor would go to it as zeros or as another sensor's block.
    if (!m_blockLoaded) {
        error(kFramNotReadText, kFramWriteCaption);
        return FramWriteResult::NotRead;
    }
    // A cell normalisation would turn into "ffff" is refused rather than sent unseen as 0xffff.
    for (int w = 0; w < kFramWords; ++w) {
        if (framCellInvalid(word(w))) {
            error(framInvalidDataText(w), kFramWriteCaption);
            return FramWriteResult::InvalidCell;
        }
    }

    // All checks run before any state changes, so a refused write leaves the cells, the colour and
    // Write as they were. From here Write stays disabled until an answer or a timeout, and the
    // grid repaints red before the blocking waits.
    m_writeEnabled = false;
    setColour(FramTextColour::Red);
    normaliseCells();
    changed();
    // The command is built after normaliseCells, so it carries the values the cells now show.
    const std::string command = framWriteCommand(image());

    ReaderPause reader(h.framReader());
    // pause returns false only when the pump is shutting down, and the exchange then ends with no
    // message.
    if (!reader.pause(pump)) return FramWriteResult::ShuttingDown;
    pump.sleepMs(kFramWriteSettleMs);
    // Bytes already waiting would otherwise be taken for the echo.
    port.purgeInput();
    port.write(command);
    pump.sleepMs(kFramWriteSentMs);

    ReceiveOptions options;
    options.timeoutMs = kFramEchoTimeoutMs;
    options.pollMs = kFramReceivePollMs;
    options.mode = ReplyAssembler::Mode::Detection;  // zero bytes are skipped
    std::string echo;
    // The first reply that contains "$FW" ends the wait, and other replies are passed over.
    const ReceiveEnd echoEnd = receiveLoop(port, pump, options, [&](std::string_view reply) {
        if (reply.find("$FW") == std::string_view::npos) return false;
        echo.assign(reply);
        return true;
    });
    if (echoEnd == ReceiveEnd::ShuttingDown) return FramWriteResult::ShuttingDown;
    // Any end other than Done or ShuttingDown counts as no echo.
    const bool timedOut = echoEnd != ReceiveEnd::Done;
    // Write is enabled again before the dialog. The program may begin closing while the modal
    // dialog is open, so shutdown is checked again after it closes.
    if (timedOut) {
        m_writeEnabled = true;
        changed();
        error(kFramTimeoutText, kFramWriteCaption);
        if (pump.shuttingDown()) return FramWriteResult::ShuttingDown;
    }

    // Without an echo the reject confirm still goes out, so the sensor always gets a confirm after
    // a write command.
    const bool acknowledged = !timedOut && framWriteAcknowledged(echo, command);
    port.purgeInput();
    port.write(acknowledged ? kFramConfirmAccept : kFramConfirmReject);
    pump.sleepMs(kFramConfirmSettleMs);

    // The same options are reused with a shorter wait, and the mode and poll interval stay as they
    // were.
    options.timeoutMs = kFramConfirmTimeoutMs;
    std::string confirm;
    const ReceiveEnd confirmEnd = receiveLoop(port, pump, options, [&](std::string_view reply) {
        if (reply.find("$FC") == std::string_view::npos) return false;
        confirm.assign(reply);
        return true;
    });
    if (confirmEnd == ReceiveEnd::ShuttingDown) return FramWriteResult::ShuttingDown;
    // A confirm that never came leaves the outcome to the echo; one that came must say "0".
    bool written = acknowledged;
    // For example, a matched echo followed by a "$FC" reply with status '1' gives written false
    // and ends as Failed. A missing status also fails.
    if (confirmEnd == ReceiveEnd::Done) {
        const auto status = framConfirmStatus(confirm);
        written = written && status && *status == '0';
    } else {
        m_writeEnabled = true;
    }

    // Set before the reader resumes, so the reader resets its batch cycle.
    h.framSetWatchdogExpired();
    reader.resume(true);
    // Write is enabled on every path that reaches here, written or not.
    m_writeEnabled = true;
    if (!written) {
        setColour(FramTextColour::Red);
        changed();
        // The timeout already showed its own dialog, so no second message is shown.
        if (timedOut) return FramWriteResult::TimedOut;
        error(kFramWriteFailedText, kFramWriteCaption);
        return FramWriteResult::Failed;
    }
    setColour(FramTextColour::Black);
    changed();
    // After the settle, a re-read refreshes the grid from the sensor unless the program is
    // closing. Confirmed is returned either way.
    pump.sleepMs(kFramWriteSettleMs);
    if (pump.shuttingDown()) return FramWriteResult::Confirmed;
    Button1Click();
    return FramWriteResult::Confirmed;
}

// Disables its own button until the second preset or closing enables it again.
FramPresetRun FramEditor::SpeedButton1Click() {
    m_beforeAdjustmentEnabled = false;
    changed();
    return runPreset(FramPreset::BeforeAdjustment);
}

FramPresetRun FramEditor::SpeedButton2Click() {
    m_beforeAdjustmentEnabled = true;
    changed();
    return runPreset(FramPreset::BeforeCorrection);
}

// Leaves the first preset's button state unchanged.
FramPresetRun FramEditor::SpeedButton3Click() {
    return runPreset(FramPreset::Shipping);
}

FramPresetRun FramEditor::runPreset(FramPreset preset) {
    FramPresetRun run;
    // A read started here refills the whole grid when it arrives: the values set below are not kept.
    if (!m_blockLoaded) {
        Button1Click();
        run.readStarted = true;
    }
    // Without a host the model is empty and the five-metre flag is false.
    const std::string model = m_host ? m_host->framModel() : std::string();
    const bool fiveMeter = m_host && m_host->framFiveMeter();
    // Only the words the preset lists are overwritten, and other cells keep their texts.
    for (const FramPresetValue& v : framPresetValues(preset, model, fiveMeter)) {
        const FramCell c = framCellOf(v.word);
        m_grid.setCell(c.column, c.row, framCellText(v.value));
    }
    changed();
    // After a read was started here the block is still not loaded, so nothing is written. A write
    // also needs Write enabled, and it may end Busy, Failed or TimedOut while run.wrote is true.
    if (m_blockLoaded && m_writeEnabled) {
        run.wrote = true;
        run.write = Button2Click();
    }
    // Each box the preset specifies is set after any write, and a box it leaves unset keeps its
    // state.
    const FramChannelBoxes boxes = framPresetBoxes(preset);
    if (boxes.dist) m_dist = *boxes.dist;
    if (boxes.level) m_level = *boxes.level;
    if (boxes.agc) m_agc = *boxes.agc;
    changed();
    return run;
}

// Nothing changes when the program is closing.
void FramEditor::FormClose(bool shuttingDown) {
    if (shuttingDown) return;
    m_dist = m_level = m_agc = true;
    m_readEnabled = true;
    m_writeEnabled = true;
    changed();
    // The question is asked only after the first preset was pressed and not yet undone. Yes runs
    // the second preset, which starts a read when no block is loaded and writes only when a block
    // is loaded and Write is enabled.
    if (!m_beforeAdjustmentEnabled && m_host &&
        m_host->framDialogs().message(kFramCloseQuestion, kFramCloseCaption, Buttons::YesNo, Icon::Warning) ==
            Answer::Yes)
        SpeedButton2Click();
    // Enabled again on either answer.
    m_beforeAdjustmentEnabled = true;
    changed();
}

}  // namespace avz
