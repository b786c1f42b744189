// FramEditor: the FRAM editor's state and actions without widgets — the grid of cells, the buttons' states,
// the read reply decoding, the blocking write exchange, the presets and closing. The FRAM editor window shows
// it; the mode select window and the command-line tool use it as the store and the transport of the block.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "core/text_grid.h"
#include "link/reader_gate.h"
#include "tools/fram_image.h"
#include "tools/fram_presets.h"

namespace avz {

inline constexpr int kFramWriteSettleMs = 100;      // after the reader is parked, and before the re-read
inline constexpr int kFramWriteSentMs = 50;         // after the write command went out
inline constexpr int kFramEchoTimeoutMs = 2000;     // Timer3
inline constexpr int kFramConfirmSettleMs = 100;    // after the confirm went out
inline constexpr int kFramConfirmTimeoutMs = 1000;  // Timer2
inline constexpr int kFramReceivePollMs = 5;

inline constexpr const char* kFramWriteCaption = "FRAM WRITE";
inline constexpr const char* kFramNotConnectedText = "SENSOR IS NOT CONNECTED";
inline constexpr const char* kFramNotConnectedCaption = "CONNECTION ERROR";
inline constexpr const char* kFramTimeoutText = "TIMEOUT ERROR";
inline constexpr const char* kFramWriteFailedText = "FRAM UPDATE FAILED.TRY AGAIN.";
inline constexpr const char* kFramNotReadText = "FRAM NOT READ. TRY AGAIN";
inline constexpr const char* kFramCloseQuestion = "調整後及び補正前の設定に変更しますか？";
inline constexpr const char* kFramCloseCaption = "確認";
// "INVALID DATA AT WORD N.\n\nNOTHING WAS WRITTEN."
std::string framInvalidDataText(int word);

// What the editor needs of the program around it.
class FramEditorHost {
public:
    virtual ~FramEditorHost() = default;

    // The write exchange's seams: the port, the clock it waits on, the dialogs, the reader it parks and the
    // lock that keeps a second exchange off the port.
    virtual Port& framPort() = 0;
    virtual Pump& framPump() = 0;
    virtual Dialogs& framDialogs() = 0;
    virtual ReaderGate& framReader() = 0;
    virtual ExchangeLock& framLock() = 0;

    // False while the port menu's "Disconnect" carries the check mark.
    virtual bool framLinkConnected() const = 0;
    // modelString, and the main window's hidden "KVR-38PT-5m" box.
    virtual std::string framModel() const = 0;
    virtual bool framFiveMeter() const = 0;
    virtual void framClearMultiChannelView() = 0;
    // Sets framReadRequested: the reader's next batch is "$FR00\n" alone.
    virtual void framRequestRead() = 0;
    // Sets pollingEnabled if it is clear.
    virtual void framEnablePolling() = 0;
    virtual void framResetProgress() = 0;
    // Makes the reader reset its batch cycle.
    virtual void framSetWatchdogExpired() = 0;
    // The first step of Write: the waveform window, when it is open, resets its statistics.
    virtual void framWaveformReset() = 0;
    // A block was read: the mode select window, when it is open, gets the 64 cell texts.
    virtual void framBlockRead(const std::vector<std::string>& cells) = 0;
};

enum class FramTextColour { Black, Red, Blue };

enum class FramWriteResult {
    Busy,          // another exchange holds the port: nothing was done
    NotConnected,  // "SENSOR IS NOT CONNECTED"
    NotRead,       // no block loaded: "FRAM NOT READ. TRY AGAIN"
    InvalidCell,   // "INVALID DATA AT WORD N."; the cells stay as typed
    TimedOut,      // no echo within 2000 ms: "TIMEOUT ERROR", "$FC1\n" sent
    Failed,        // refused, corrupted or not confirmed: "FRAM UPDATE FAILED.TRY AGAIN."
    ShuttingDown,  // the program began closing during a wait: no message
    Confirmed,     // written; a re-read was started
};

// What a preset did: started a read instead (nothing written), or set its values and maybe wrote them.
struct FramPresetRun {
    bool readStarted = false;
    bool wrote = false;
    FramWriteResult write = FramWriteResult::Busy;  // when wrote
};

class FramEditor {
public:
    FramEditor();

    void attach(FramEditorHost* host) { m_host = host; }
    FramEditorHost* host() const { return m_host; }
    // Called whenever what the window shows changed; the window repaints at once.
    void setChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // The grid: 17 x 17 cells, the fixed first row and column labelled "0".."15".
    const TextGrid& grid() const { return m_grid; }
    const std::string& cell(int column, int row) const { return m_grid.cell(column, row); }
    // Text typed into a cell; fixed cells are not editable.
    void setCellText(int column, int row, std::string text);
    const std::string& word(int w) const;
    void setWord(int w, std::string text);
    // The 64 word cells, word 0 first, as they are.
    std::vector<std::string> words() const;
    // The block the cells hold, each normalised.
    FramImage image() const;

    bool readEnabled() const { return m_readEnabled; }
    void setReadEnabled(bool enabled);
    bool writeEnabled() const { return m_writeEnabled; }
    // "No block": Write disabled, since the link or the sensor may have changed.
    void noBlock();
    // A block read from the sensor now connected is in the cells.
    bool blockLoaded() const { return m_blockLoaded; }
    FramTextColour textColour() const { return m_colour; }
    // The "調整前" button: disabled from its own press until "補正前" or closing.
    bool beforeAdjustmentEnabled() const { return m_beforeAdjustmentEnabled; }
    bool dist() const { return m_dist; }
    bool level() const { return m_level; }
    bool agc() const { return m_agc; }
    void setDist(bool on);
    void setLevel(bool on);
    void setAgc(bool on);
    bool helpVisible() const { return m_helpVisible; }
    const std::string& helpText() const { return m_helpText; }
    const FramParameterTable& names() const { return m_names; }

    // Read: clear multiChannelView, request the block, Read disabled, text red.
    void Button1Click();
    // The dispatcher's FRAM reply handler, with the text that contains "$FR00".
    FramReadReply framReply(std::string_view text);
    // Every cell selection: the cells are normalised; blue while Write is disabled.
    void StringGrid1SelectCell();
    void normaliseCells();
    // Write.
    FramWriteResult Button2Click();
    // The presets "調整前", "補正前" and "出荷時".
    FramPresetRun SpeedButton1Click();
    FramPresetRun SpeedButton2Click();
    FramPresetRun SpeedButton3Click();
    FramPresetRun runPreset(FramPreset preset);
    // The mouse over a cell of the grid (column and row; -1 off the cells): the word's name in the help line.
    void StringGrid1MouseMove(int column, int row);
    // The mouse over anything else (Panel1MouseMove, Button1MouseMove, Button2MouseMove, Label1MouseMove,
    // FormMouseMove, Panel2Click).
    void hideHelp();
    // Closing the window: unless the program is closing, boxes checked, Read and Write enabled, and after
    // "調整前" the question whether to apply "補正前".
    void FormClose(bool shuttingDown);

private:
    void changed();
    void setColour(FramTextColour colour);
    FramWriteResult write();

    FramEditorHost* m_host = nullptr;
    std::function<void()> m_changed;
    TextGrid m_grid{kFramGridColumns, kFramGridRows};
    FramParameterTable m_names;
    FramTextColour m_colour = FramTextColour::Black;
    bool m_readEnabled = true;
    bool m_writeEnabled = false;
    bool m_blockLoaded = false;
    bool m_beforeAdjustmentEnabled = true;
    bool m_dist = true;
    bool m_level = true;
    bool m_agc = true;
    bool m_helpVisible = false;
    std::string m_helpText;
};

}  // namespace avz
