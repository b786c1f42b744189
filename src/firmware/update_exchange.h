// UpdateExchange: one command of the flash update sent and its reply judged, with the reply assembly, the
// waits and the logging the flash commands share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"

namespace avz {

inline constexpr int kUpdateReplyTimeoutMs = 3000;
inline constexpr int kUpdateStartTimedOut = 2;  // what the start command's time-out returns
inline constexpr const char* kLogTimeOut = "--ERROR--TimeOut--";
inline constexpr const char* kLogEraseReadWrite = "--ERROR--Erase-Read-Write--";
inline constexpr const char* kLogEnd = "--ERROR--End";
inline constexpr const char* kLogCrossCheck = "--ERROR IN cross-check--";
inline constexpr const char* kDataMismatch = "DATA MISMATCH::DATA VERIFICATION";

// The two log panes of the main window as the update writes them.
class UpdateLog {
public:
    virtual ~UpdateLog() = default;

    // The receive pane is shown: every accepted reply goes to it.
    virtual bool receiveLogShown() const = 0;
    // An accepted reply in joined form; the pane adds the two CR LF.
    virtual void receiveLog(const std::string& reply) = 0;
    // An error entry (shown in red): the title, and the command and reply it is about (both empty for a
    // time-out).
    virtual void errorLog(const std::string& title, const std::string& command, const std::string& reply) = 0;
};

// The error pane's text of one entry: the title, then CR LF, the command, two CR LF, the reply and two CR LF
// when there is a command.
std::string errorLogText(const std::string& title, const std::string& command, const std::string& reply);

struct UpdateExchangeContext {
    Port& port;
    Pump& pump;
    Dialogs& dialogs;
    UpdateLog& log;
    std::string model;  // the current model name: the start command waits longer for some
    int delayMs = 0;    // the update delay of the menu
};

// What the exchanges' reply assembly leaves: line feeds are counted, not kept; a NUL byte is kept as "0"; two
// line feeds in a row complete a reply, which is accepted when it contains the echo and skipped otherwise.
enum class CollectEnd { Accepted, TimedOut, ShuttingDown };
// How the correction upload's exchanges differ: a NUL byte kept as it is, and a reply also complete when one
// read brought more than completeAfterReadBytes (0: never).
struct CollectRules {
    bool keepNul = false;
    int completeAfterReadBytes = 0;
};
CollectEnd collectReply(Port& port, Pump& pump, std::string_view echo, int timeoutMs, int pollMs,
                        std::string& reply, const CollectRules& rules = {});

// The echo a reply must contain: a command's first four characters when it is longer than 100, else the
// command without its line feed.
std::string updateEcho(std::string_view command);

// The judgement of an accepted reply, positions counted from 0 in the joined reply; a position beyond its end
// fails. errorTitle is set for the failures the error pane records.
struct UpdateVerdict {
    int result = 1;
    const char* errorTitle = nullptr;
    bool dataMismatch = false;
};
UpdateVerdict evaluateUpdateReply(std::string_view command, int n, std::string_view reply,
                                  std::string_view reference);

// Sends command and judges its reply: 0 success, 1 failure (also when the program closes during the wait), 2
// a time-out of the start command, and for the prepare command its status digit. reference is the write
// command of the block a read command reads back: all of its 384 data characters must be in the reply.
int UpdateExchange(UpdateExchangeContext& ctx, const std::string& command, int n,
                   const std::string& reference = {});

// The prepare command, the start and end commands, the abort and the cancel of "Cancel Update".
inline constexpr const char* kPrepareCommand = "$P\n";
inline constexpr const char* kStartCommand = "$CS\n";
inline constexpr const char* kEndCommand = "$CE\n";
inline constexpr const char* kAbortCommand = "$ \n$P\n";
inline constexpr const char* kCancelCommand = "$ \n";
std::string eraseCommand(std::uint32_t eraseAddress);
std::string writeCommand(std::uint32_t blockAddress, const std::uint8_t* data);
std::string readCommand(std::uint32_t blockAddress);

// "Cancel Update": the cancel written to the port; no reply is waited for.
void cancelUpdate(Port& port);

}  // namespace avz
