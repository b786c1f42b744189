// The I/O check's commands to the sensor (override, malfunction, release) and the blocking exchanges that
// send them, with the reader paused and the port held.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "link/io_report.h"
#include "link/reader_gate.h"

namespace avz {

// Boxes 1..5 are the area inputs (bits 0..4), 6..8 the outputs (bits 5..7).
inline constexpr std::size_t kIoOverrideBoxes = 8;
using IoOverrideBoxes = std::array<IoBox, kIoOverrideBoxes>;

inline constexpr const char* kIoReleaseCommand = "$IW0000\n$IT2\n";
inline constexpr const char* kIoTimeoutText = "TIMEOUT ERROR";
inline constexpr const char* kIoTimeoutCaption = "TIME";
inline constexpr int kIoReplyTimeoutMs = 1000;
inline constexpr int kIoTurnMs = 50;
inline constexpr int kIoOverrideSettleMs = 50;
inline constexpr int kIoMalfunctionSettleMs = 10;

// The state a click gives a box: unchecked, grayed, checked, unchecked again.
IoBox nextClickState(IoBox box);

// "$IW" + the mask byte (a box that is not grayed) + the value byte (a box that is unchecked), two upper-case
// hexadecimal digits each, + "\n".
std::string overrideCommand(const IoOverrideBoxes& boxes);
// "$IT0\n" checked, "$IT1\n" unchecked, "$IT2\n" grayed.
std::string malfunctionCommand(IoBox box);

// The I/O check window's flags that outlive one exchange.
struct IoCheckFlags {
    // Set by a mouse press on boxes 1..8; an override goes out on the release only while it is set. The
    // report decoder runs the area list's change action while it is clear, and sets it.
    bool ioPending = false;
    // Set when the window closes, cleared when it is shown; the report decoder then ends the "$IR" polling.
    bool stopFlag = false;
};

// What the exchanges need of the main window.
class IoCheckHost {
public:
    virtual ~IoCheckHost() = default;

    // A sensor answers on the open port: only then is the reader paused.
    virtual bool sensorConnected() const = 0;
    // The link-activity lamp shows the lost state (red).
    virtual bool linkLampRed() const = 0;
    // The reader's restart request: it polls afresh with a version request.
    virtual void setWatchdogExpired() = 0;
    // Clears the check mark of the "I/O Check" menu item, which ends the "$IR" polling.
    virtual void uncheckIoCheckMenu() = 0;
    // When the main window's area list has no selection: selects the first area there and in the numeric
    // input window and runs the list's change action.
    virtual void selectFirstAreaWhenNone() = 0;
};

struct IoExchangeContext {
    Port& port;
    Pump& pump;
    Dialogs& dialogs;
    ReaderGate& reader;
    ExchangeLock& lock;
    IoCheckHost& host;
};

enum class IoExchangeResult {
    Done,          // the sensor echoed the command with status "0"
    Rejected,      // the sensor echoed it with another status
    TimedOut,      // no echo within the time-out (a lost link ends the wait the same way)
    Busy,          // another exchange holds the port: nothing was sent
    NotSent,       // Close with the link lamp red: only the menu's check mark was cleared
    ShuttingDown,  // the program began closing while the exchange waited
};

struct IoExchangeOutcome {
    IoExchangeResult result = IoExchangeResult::TimedOut;
    std::string command;  // what was written, when anything was
    char status = '\0';   // the status after the echo; '\0' when none was seen
};

// The override (after a mouse release on boxes 1..8): purge, write, 50 ms, then up to 1 s in 50 ms turns for
// a reply containing "$IW". A time-out resumes the reader and shows "TIMEOUT ERROR" (caption "TIME");
// otherwise pollReady and the restart request are set and the reader resumed.
IoExchangeOutcome sendOverride(IoExchangeContext& ctx, const IoOverrideBoxes& boxes);

// The malfunction command for the box's new state: as the override with a 10 ms pause after the write, a
// reply containing "$IT", and a silent time-out.
IoExchangeOutcome sendMalfunction(IoExchangeContext& ctx, IoBox malfunctionBox);

// Closing the window: with the link lamp red only the menu's check mark is cleared. Otherwise the release
// "$IW0000\n$IT2\n" goes out (also while the program closes, when nothing is awaited), the reply containing
// "$IT2" is awaited (time-out: "TIMEOUT ERROR", then on), and the tail runs: stopFlag, the menu's check mark,
// pollReady and the restart request, the first area when none is selected, the reader resumed. Rejected when
// either reply carries a status other than "0".
IoExchangeOutcome releaseOnClose(IoExchangeContext& ctx, IoCheckFlags& flags);

}  // namespace avz
