// The exchange of one flash update command.
#include "firmware/update_exchange.h"

#include <algorithm>
#include <vector>

#include "firmware/firmware_image.h"

namespace avz {

namespace {

// Each read takes at most this many bytes, however many the port reports queued.
constexpr std::size_t kChunkBytes = 6500;
constexpr std::size_t kReplyRestartAt = 6498;  // a reply that never ends starts again rather than grow
constexpr int kPrepareExtraWaitMs = 10;
constexpr int kStartExtraWaitMs = 100;

// The character at i, or -1 beyond the end.
int charAt(std::string_view s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : -1;
}

// True only when the reply matches the command at every index from 0 through last inclusive; a
// reply that ends before last fails.
bool sameUpTo(std::string_view reply, std::string_view command, std::size_t last) {
    for (std::size_t i = 0; i <= last; ++i)
        if (charAt(reply, i) < 0 || charAt(reply, i) != charAt(command, i)) return false;
    return true;
}

// These models get kStartExtraWaitMs more before the start command's reply is collected.
bool startWaitsLonger(const std::string& model) {
    return model == "KVR-38PT" || model == "KVR-38PTD-62" || model == "KVR-38PT-62" || model == "KVR-W61" ||
           model == "KVR-17HC";
}

}  // namespace

// With no command and no reply only the title is logged; otherwise title, command and reply follow
// one another, separated by CR LF with a blank line after the command and after the reply.
std::string errorLogText(const std::string& title, const std::string& command, const std::string& reply) {
    if (command.empty() && reply.empty()) return title;
    return title + "\r\n" + command + "\r\n\r\n" + reply + "\r\n\r\n";
}

// A command over 100 characters echoes only its first four; any other loses its last character,
// the trailing "\n" that every command built below ends with, so "$R" plus five characters plus
// "\n" echoes its first seven.
std::string updateEcho(std::string_view command) {
    if (command.size() > 100) return std::string(command.substr(0, 4));
    return std::string(command.substr(0, command.empty() ? 0 : command.size() - 1));
}

// Loops until shutdown, the deadline or an accepted reply; each turn sleeps pollMs before reading
// whatever is queued.
CollectEnd collectReply(Port& port, Pump& pump, std::string_view echo, int timeoutMs, int pollMs,
                        std::string& reply, const CollectRules& rules) {
    Deadline deadline(pump);
    deadline.start(timeoutMs);
    std::vector<char> chunk(kChunkBytes);
    std::string text;
    int run = 0;
    for (;;) {
        pump.processEvents();
        if (pump.shuttingDown()) return CollectEnd::ShuttingDown;
        if (deadline.passed()) return CollectEnd::TimedOut;
        pump.sleepMs(pollMs);
        // A lost line reads nothing; the time-out ends the wait as for a silent sensor.
        const int queued = port.available();
        if (queued <= 0) continue;
        const int got = port.read(chunk.data(), std::min(queued, static_cast<int>(kChunkBytes)));
        for (int i = 0; i < got; ++i) {
            const char c = chunk[static_cast<std::size_t>(i)];
            // A single line feed is dropped from the text; two in a row close a frame, which is
            // accepted only if it holds the echo and is otherwise thrown away whole.
            if (c == '\n') {
                if (++run < 2) continue;
                run = 0;
                if (text.find(echo) != std::string::npos) {
                    reply = std::move(text);
                    return CollectEnd::Accepted;
                }
                text.clear();
                continue;
            }
            // Any other character resets the line-feed run, so "\n" then "x" then "\n" never
            // closes a frame.
            if (text.size() >= kReplyRestartAt) text.clear();
            text.push_back(c == '\0' && !rules.keepNul ? '0' : c);
            run = 0;
        }
        // When one read brings more than completeAfterReadBytes, the text is judged at once
        // instead of waiting for a blank line.
        if (rules.completeAfterReadBytes > 0 && got > rules.completeAfterReadBytes) {
            if (text.find(echo) != std::string::npos) {
                reply = std::move(text);
                return CollectEnd::Accepted;
            }
            text.clear();
            run = 0;
        }
    }
}

UpdateVerdict evaluateUpdateReply(std::string_view command, int n, std::string_view reply,
                                  std::string_view reference) {
    UpdateVerdict v;
    const auto count = static_cast<std::size_t>(std::max(n, 1));
    // The prepare result is the digit at reply index 2, so "OK3" gives 3; a missing or non-digit
    // character gives 1.
    if (command == kPrepareCommand) {
        const int c = charAt(reply, 2);
        v.result = c >= '0' && c <= '9' ? c - '0' : 1;
        return v;
    }
    // Success needs a '0' three characters after where the start command's echo begins in the
    // reply.
    if (command == kStartCommand) {
        const std::size_t at = reply.find(updateEcho(command));
        v.result = at != std::string_view::npos && charAt(reply, at + 3) == '0' ? 0 : 1;
        return v;
    }
    const int kind = charAt(command, 1);
    // For erase, write and read, the status '0' sits at index count, one past the end of the
    // matched part; for any other command it sits at count - 1.
    if (kind == 'E' || kind == 'W' || kind == 'R') {
        if (!sameUpTo(reply, command, count - 2) || charAt(reply, count) != '0') {
            v.errorTitle = kLogEraseReadWrite;
            return v;
        }
    } else if (!sameUpTo(reply, command, count - 2) || charAt(reply, count - 1) != '0') {
        v.errorTitle = kLogEnd;
        return v;
    }
    // The block's data characters are taken from index 7 of the reference, and the read-back
    // passes only if that whole run appears somewhere in the reply.
    if (kind == 'R' && !reference.empty()) {
        // Every data character of the block written, the last one included.
        const std::string_view data =
            reference.size() > 7 ? reference.substr(7, kBlockDataChars) : std::string_view();
        if (data.size() < kBlockDataChars || reply.find(data) == std::string_view::npos) {
            v.errorTitle = kLogCrossCheck;
            v.dataMismatch = true;
            return v;
        }
    }
    v.result = 0;
    return v;
}

int UpdateExchange(UpdateExchangeContext& ctx, const std::string& command, int n,
                   const std::string& reference) {
    const std::string echo = updateEcho(command);
    ctx.pump.processEvents();
    if (ctx.pump.shuttingDown()) return 1;
    // Whatever is queued before the command goes out cannot be its reply.
    ctx.port.purgeInput();
    ctx.port.write(command);
    // A negative delay counts as zero; prepare and start add their extra waits on top.
    int waitMs = std::max(ctx.delayMs, 0);
    if (command == kPrepareCommand) waitMs += kPrepareExtraWaitMs;
    if (command == kStartCommand && startWaitsLonger(ctx.model)) waitMs += kStartExtraWaitMs;
    ctx.pump.sleepMs(waitMs);
    // Prepare, start and end are polled every 5 ms, the block commands every 1 ms.
    const bool slowPoll = command == kPrepareCommand || command == kStartCommand || command == kEndCommand;
    std::string reply;
    switch (collectReply(ctx.port, ctx.pump, echo, kUpdateReplyTimeoutMs, slowPoll ? 5 : 1, reply)) {
        case CollectEnd::ShuttingDown:
            return 1;
        case CollectEnd::TimedOut:
            // A start time-out is returned as its own code and is not logged, unlike every other
            // time-out.
            if (command == kStartCommand) return kUpdateStartTimedOut;
            ctx.log.errorLog(kLogTimeOut, {}, {});
            return 1;
        case CollectEnd::Accepted:
            break;
    }
    if (ctx.log.receiveLogShown()) ctx.log.receiveLog(reply);
    const UpdateVerdict v = evaluateUpdateReply(command, n, reply, reference);
    if (v.dataMismatch) ctx.dialogs.message(kDataMismatch, kPlainCaption, Buttons::Ok, Icon::None);
    if (v.errorTitle) ctx.log.errorLog(v.errorTitle, command, reply);
    return v.result;
}

std::string eraseCommand(std::uint32_t eraseAddress) {
    return "$E" + hex5(eraseAddress) + "\n";
}

std::string writeCommand(std::uint32_t blockAddress, const std::uint8_t* data) {
    return "$W" + hex5(blockAddress) + encodeBlockData(data) + "\n";
}

std::string readCommand(std::uint32_t blockAddress) {
    return "$R" + hex5(blockAddress) + "\n";
}

// Nothing is sent when the port is closed.
void cancelUpdate(Port& port) {
    if (port.isOpen()) port.write(kCancelCommand);
}

}  // namespace avz
