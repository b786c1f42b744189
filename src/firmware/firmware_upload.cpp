// The firmware upload.
#include "firmware/firmware_upload.h"

#include <array>
#include <optional>

namespace avz {

namespace {

// The speed an update runs at; run() switches the port to it when another is checked.
constexpr int kUpdateBaud = 19200;
// The speed selected after a failed start, and that selection reopens the port.
constexpr int kStartFailedBaud = 115200;
constexpr int kReopenWaitMs = 100;

// Models named here send no prepare command and go straight to the start command.
bool prepareSkipped(const std::string& model) {
    return model == "KVR-38PT" || model == "KVR-W61" || model == "KVR-17HC";
}

// For models named here the completion text has no restart part and the restart confirmation is
// not shown.
bool restartsItself(const std::string& model) {
    return model == "KVR-38PT" || model == "KVR-W61";
}

// One run of the standard update over the context's port, pump, dialogs, host, reader and lock.
// m_exchange is built from m_model, so m_model must stay declared before it: members are
// initialised in declaration order.
class Upload {
public:
    explicit Upload(FirmwareUpdateContext& ctx)
        : m_ctx(ctx),
          m_host(ctx.host),
          m_model(ctx.host.modelName()),
          m_japanese(ctx.host.japanese()),
          m_exchange{ctx.port, ctx.pump, ctx.dialogs, ctx.host, m_model, ctx.host.updateDelayMs()} {}

    UpdateOutcome run();

private:
    bool closing() const { return m_ctx.pump.shuttingDown(); }
    // The Japanese text is appended to the English one, never put in its place.
    std::string withJapanese(const char* english, const char* japanese) const {
        return std::string(english) + (m_japanese ? japanese : "");
    }
    Answer ask(const std::string& text, const char* caption, Buttons buttons, Icon icon) {
        return m_ctx.dialogs.message(text, caption, buttons, icon);
    }
    // Returns the exchange's result code, 0 for success; reference is the write command a
    // read-back is compared with.
    int exchange(const std::string& command, int n, const std::string& reference = {}) {
        return UpdateExchange(m_exchange, command, n, reference);
    }
    // Stops with the reader left parked until the next port selection.
    UpdateOutcome stopPaused(ReaderPause& pause, UpdateOutcome outcome) {
        // The host is told first, then the pause is released so that leaving scope does not resume
        // the reader.
        m_host.leaveReaderPaused();
        pause.release();
        return outcome;
    }
    UpdateOutcome writeBlocks(ReaderPause& pause, const FirmwareImage& image, const ProtectedRanges& ranges);
    // Step 17: windows back, progress and status cleared, the link closed.
    void endWriting(ReaderPause& pause);

    FirmwareUpdateContext& m_ctx;
    FirmwareUpdateHost& m_host;
    std::string m_model;
    bool m_japanese;
    UpdateExchangeContext m_exchange;
};

// Every stop before the lock is held unchecks the standard-update box and sends nothing. After the
// file dialog the reader is paused, and each later exit decides whether it resumes, stays parked
// or ends.
UpdateOutcome Upload::run() {
    // The disconnect state is checked again after the confirmation, because the user may
    // disconnect while the dialogs are open.
    if (m_host.disconnectChecked()) {
        ask(kUpdateNotConnected, kUpdateNotConnectedCaption, Buttons::Ok, Icon::Error);
        m_host.setStandardUpdateChecked(false);
        return UpdateOutcome::NotConnected;
    }
    // An unchecked box returns with no message.
    if (!m_host.standardUpdateChecked()) return UpdateOutcome::Unchecked;
    // A click let through by another exchange's wait loop must not take the port from under it.
    if (m_ctx.lock.busy()) {
        m_host.setStandardUpdateChecked(false);
        return UpdateOutcome::Busy;
    }
    // Switched to standard only while the options window's Update is not running an upload.
    if (m_host.updateOptions().updateButtonEnabled) m_host.selectStandardInOptions();
    // A program closing while a question is open takes no answer as consent: nothing more is sent or shown.
    const Answer warned = ask(modelWarningText(m_model), "WARNING", Buttons::YesNo, Icon::Warning);
    if (closing() || warned != Answer::Yes) {
        m_host.setStandardUpdateChecked(false);
        return closing() ? UpdateOutcome::ShuttingDown : UpdateOutcome::Declined;
    }
    // No speed change when 19200 is already checked, so the port is not reopened for nothing.
    if (m_host.checkedBaud() != kUpdateBaud) m_host.selectSpeed(kUpdateBaud);
    if (closing()) return UpdateOutcome::ShuttingDown;

    // The port is this upload's from the file dialog on: no other exchange starts while it is open.
    const ExchangeLock::Hold hold(m_ctx.lock);
    // A lost race for the lock ends like the busy case above.
    if (!hold) {
        m_host.setStandardUpdateChecked(false);
        return UpdateOutcome::Busy;
    }
    const auto path = m_ctx.dialogs.openFile(kvrOpenDialogSpec());
    if (!path) {
        m_host.setStandardUpdateChecked(false);
        return UpdateOutcome::NoFile;
    }
    m_ctx.pump.processEvents();
    ReaderPause pause(m_ctx.reader);
    // A failed pause ends as shutting down, with no message.
    if (!pause.pause(m_ctx.pump)) return UpdateOutcome::ShuttingDown;

    // Steps 6 to 9: every stop resumes the reader (the pause does when it goes out of scope).
    const std::optional<FirmwareImage> image = loadFirmwareImage(*path, m_ctx.dialogs);
    if (!image) {
        m_host.setStandardUpdateChecked(false);
        return UpdateOutcome::BadImage;
    }
    // The progress bar's maximum is set to the block count here, to the preparation turns below,
    // then back to the block count.
    const auto blocks = static_cast<int>(image->blockCount());
    m_host.setProgressMax(blocks);
    // The ranges follow the options window as it is before the confirmation; later changes have no
    // effect on this run.
    const ProtectedRanges ranges = protectedRanges(m_model, m_host.updateOptions());
    const Answer confirmed = ask(withJapanese(kUpdateConfirm, kUpdateConfirmJapanese), "CONFIRMATION !!",
                                 Buttons::OkCancel, Icon::Warning);
    if (closing() || confirmed != Answer::Ok) {
        m_host.setStandardUpdateChecked(false);
        return closing() ? UpdateOutcome::ShuttingDown : UpdateOutcome::Cancelled;
    }
    if (m_host.disconnectChecked()) {
        ask(kUpdateDisconnected, "COM ERROR", Buttons::Ok, Icon::Error);
        m_host.setStandardUpdateChecked(false);
        return stopPaused(pause, UpdateOutcome::Disconnected);
    }
    // The port name is kept so that reopenPort can open the same port after closePort.
    const std::string port = m_host.checkedPort();

    // A fixed delay of kPreparationTurns turns, each a sleep of kPreparationTurnMs and an event
    // turn; closing ends it at any turn.
    m_host.setProgressMax(kPreparationTurns);
    for (int k = 1; k <= kPreparationTurns; ++k) {
        m_host.setStatusText(kUpdatePreparing);
        m_host.setProgress(k);
        m_ctx.pump.sleepMs(kPreparationTurnMs);
        m_ctx.pump.processEvents();
        if (closing()) return UpdateOutcome::ShuttingDown;
    }
    m_host.setProgressMax(blocks);
    m_host.setProgress(0);

    if (!prepareSkipped(m_model)) {
        const int r = exchange(kPrepareCommand, 3);
        if (closing()) return UpdateOutcome::ShuttingDown;
        // Results 0 and 5 close the port while the two dialogs are open; OK reopens it by its
        // saved name, Cancel reopens it only to send the abort command. Result 1 stops; any other
        // result goes on to the start command.
        if (r == 0 || r == 5) {
            m_host.closePort();
            ask(withJapanese(kUpdateRestart, kUpdateRestartJapanese), "WARNING !!", Buttons::Ok,
                Icon::Information);
            if (closing()) return UpdateOutcome::ShuttingDown;
            const Answer a = ask(withJapanese(kUpdateConfirmRestart, kUpdateConfirmRestartJapanese),
                                 "CONFIRMATION !!", Buttons::OkCancel, Icon::None);
            if (closing()) return UpdateOutcome::ShuttingDown;
            if (a != Answer::Ok) {
                m_host.setStandardUpdateChecked(false);
                m_host.reopenPort(port);
                m_ctx.pump.sleepMs(kReopenWaitMs);
                exchange(kAbortCommand, 6);
                if (closing()) return UpdateOutcome::ShuttingDown;
                ask(withJapanese(kUpdateTerminated, kUpdateTerminatedJapanese), "WARNING !!", Buttons::Ok,
                    Icon::Error);
                return stopPaused(pause, UpdateOutcome::Terminated);
            }
            m_host.reopenPort(port);
        } else if (r == 1) {
            ask(withJapanese(kUpdatePrepareError, kUpdateTryAgainJapanese), "WARNING !!", Buttons::Ok,
                Icon::Error);
            m_host.setStandardUpdateChecked(false);
            return stopPaused(pause, UpdateOutcome::PrepareFailed);
        }
    }

    m_host.showUpdatingPicture();
    int r = exchange(kStartCommand, 4);
    // A start that timed out is sent once more, and the second result stands.
    if (r == kUpdateStartTimedOut) r = exchange(kStartCommand, 4);
    if (closing()) return UpdateOutcome::ShuttingDown;
    // Any nonzero start result aborts, then selects 115200, whose port reopening resumes the
    // reader.
    if (r != 0) {
        exchange(kAbortCommand, 6);
        if (closing()) return UpdateOutcome::ShuttingDown;
        ask(withJapanese(kUpdateStartError, kUpdateTryAgainJapanese), "ERROR !!", Buttons::Ok, Icon::Error);
        m_host.setStandardUpdateChecked(false);
        m_host.checkFiveMeterBox();
        // The speed change reopens the port, and that selection resumes the reader left parked here.
        m_host.leaveReaderPaused();
        pause.release();
        m_host.selectSpeed(kStartFailedBaud);
        return UpdateOutcome::StartFailed;
    }

    // Writing runs with the connected state cleared and the windows disabled; endWriting undoes
    // both.
    m_host.clearConnected();
    m_host.setWindowsEnabled(false);
    const UpdateOutcome written = writeBlocks(pause, *image, ranges);
    // A write failure has already ended the writing and shown its error; a shutdown returns at
    // once.
    if (written != UpdateOutcome::Complete) return written;

    // endWriting runs whatever the result; only 1 counts as an end error, and every other value
    // goes on to completion.
    const int rEnd = exchange(kEndCommand, 4);
    if (closing()) return UpdateOutcome::ShuttingDown;
    endWriting(pause);
    if (rEnd == 1) {
        ask(withJapanese(kUpdateEndError, kUpdateTryAgainJapanese), "ERROR !!", Buttons::Ok, Icon::Error);
        return UpdateOutcome::EndFailed;
    }
    // The reader is marked ready only after a successful end.
    m_ctx.reader.setPollReady(true);
    std::string done = kUpdateComplete;
    // The completion text is English, its restart part for models that do not restart themselves,
    // then the Japanese equivalents when the interface is Japanese.
    if (!restartsItself(m_model)) done += kUpdateCompleteRestart;
    if (m_japanese) {
        done += kUpdateCompleteJapanese;
        if (!restartsItself(m_model)) done += kUpdateCompleteRestartJapanese;
    }
    ask(done, "FIRMWARE UPDATE", Buttons::Ok, Icon::Information);
    if (!restartsItself(m_model) && !closing())
        ask(withJapanese(kUpdateConfirmRestat, kUpdateConfirmRestatJapanese), "CONFIRMATION", Buttons::Ok,
            Icon::Information);
    if (closing()) return UpdateOutcome::Complete;
    // reconnect is skipped while the program closes, and the outcome is still Complete.
    m_host.reconnect();
    return UpdateOutcome::Complete;
}

// Because image addresses never decrease, each sector's blocks are consecutive, and
// sectorBlockCount counts those done since its run began. A protected block neither erases nor
// writes but still moves on.
UpdateOutcome Upload::writeBlocks(ReaderPause& pause, const FirmwareImage& image,
                                  const ProtectedRanges& ranges) {
    std::array<bool, kFlashSectorCount> erased{};
    std::array<int, kFlashSectorCount> failures{};
    int sectorBlockCount = 0;
    std::size_t i = 0;
    while (i < image.blockCount()) {
        const std::uint32_t a = image.address(i);
        // The image check keeps every block inside the flash.
        const FlashSector sector = sectorOf(a).value_or(FlashSector{});
        const auto s = static_cast<std::size_t>(sector.index);
        const bool skip = isProtected(ranges, a);
        bool failed = false;
        if (!erased[s]) {
            // The count restarts at every erase attempt, so a failed erase rewinds by nothing and
            // is tried again on the same block.
            sectorBlockCount = 0;
            if (!skip) {
                // An unerased sector takes no block: the failed erase fails the run's first block.
                if (exchange(eraseCommand(sector.eraseAddress), 7) == 0)
                    erased[s] = true;
                else
                    failed = true;
            }
        }
        if (!failed && !skip) {
            m_host.setProgress(static_cast<int>(i));
            m_host.setStatusText(kWritingAddress + hex5(a));
            m_ctx.pump.processEvents();
            const std::string write = writeCommand(a, image.data(i));
            // A block fails when its write or its read-back against that write gives a nonzero
            // result.
            failed = exchange(write, 7) != 0 || exchange(readCommand(a), 7, write) != 0;
        }
        if (closing()) return UpdateOutcome::ShuttingDown;
        if (failed) {
            // failures[s] counts the failures in one sector across the whole run; the attempt that
            // makes it exceed kMaxSectorRestarts aborts the update.
            if (++failures[s] > kMaxSectorRestarts) {
                exchange(kAbortCommand, 6);
                if (closing()) return UpdateOutcome::ShuttingDown;
                endWriting(pause);
                ask(withJapanese(kUpdateWriteError, kUpdateTryAgainJapanese), "ERROR !!", Buttons::Ok,
                    Icon::Error);
                return UpdateOutcome::WriteFailed;
            }
            // The sector is erased and written again from the first block of its run, which comes next.
            i -= static_cast<std::size_t>(sectorBlockCount);
            erased[s] = false;
            continue;
        }
        ++sectorBlockCount;
        ++i;
    }
    return UpdateOutcome::Complete;
}

void Upload::endWriting(ReaderPause& pause) {
    // Leaves the windows enabled, progress and status empty, the box unchecked and the link
    // closed; called after the last write and on a write failure.
    m_host.setWindowsEnabled(true);
    m_host.setProgress(0);
    m_host.setStatusText("");
    m_host.setStandardUpdateChecked(false);
    m_host.comClose();
    m_host.clearConnected();
    // The closed link ends the reader once it runs again.
    pause.resume(false);
}

}  // namespace

// The model's name appears twice in the warning the user must answer Yes to.
std::string modelWarningText(const std::string& model) {
    return "Application has detected " + model + " as currently connected sensor." +
           "\nIf connected sensor is other than " + model + "," + " do not update the firmware." +
           "\nTo check the sensor version click [Communication] [Sensor Version] from the menu." +
           "\n\nIn case the sensor is not detected properly, contact vendor." +
           "\nUploading incompatible firmware will permanently stop sensor operation." + "\n\nContinue?";
}

// The filter is a "label|pattern" pair limiting the dialog to files with the image's extension.
FileDialogSpec kvrOpenDialogSpec() {
    FileDialogSpec spec;
    spec.filter = "KVR file (*.kvr)|*.kvr";
    spec.defaultExt = "kvr";
    return spec;
}

// Each call builds a fresh Upload, so no state carries from one run to the next.
UpdateOutcome standardUpdate(FirmwareUpdateContext& ctx) {
    Upload upload(ctx);
    return upload.run();
}

}  // namespace avz
