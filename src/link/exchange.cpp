// Receive loop shared by the blocking exchanges.
#include "link/exchange.h"

#include <vector>

namespace avz {

ReceiveEnd receiveLoop(Port& port, Pump& pump, const ReceiveOptions& options,
                       const std::function<bool(std::string_view)>& onReply,
                       const std::function<void(int)>& onOverflow) {
    // The deadline starts before the first poll, so timeoutMs covers the whole exchange, quiet
    // turns included.
    Deadline deadline(pump);
    deadline.start(options.timeoutMs);
    ReplyAssembler assembler(options.mode);
    std::vector<char> chunk(ReplyAssembler::kChunkSize);
    bool done = false;
    for (;;) {
        pump.processEvents();
        // Done is tested before the shutdown and deadline tests, so a reply completed in the
        // previous turn wins over a deadline that passed meanwhile.
        if (done) return ReceiveEnd::Done;
        if (pump.shuttingDown()) return ReceiveEnd::ShuttingDown;
        if (deadline.passed()) return ReceiveEnd::TimedOut;
        pump.sleepMs(options.pollMs);
        const int queued = port.available();
        if (queued < 0) return ReceiveEnd::LinkLost;
        if (queued == 0) continue;
        // At most one chunk is read per turn; anything still queued waits for the next turn.
        const int got = port.read(chunk.data(), std::min(queued, ReplyAssembler::kChunkSize));
        if (got < 0) return ReceiveEnd::LinkLost;
        const bool fit = assembler.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)),
                                        [&](std::string_view reply) {
                                            // Once done is set, later replies in the same chunk
                                            // are ignored and onReply is not called again.
                                            if (!done && onReply(reply)) done = true;
                                        });
        if (!fit && onOverflow) onOverflow(queued);
    }
}

Transaction transact(Port& port, Pump& pump, std::string_view command, const ReceiveOptions& options) {
    Transaction t;
    // Both directions are purged before writing, so bytes left from an earlier exchange cannot
    // complete this command's reply.
    port.purgeInput();
    port.purgeOutput();
    port.write(command);
    // Returning true takes the first complete reply; on any other end t.reply stays empty.
    t.end = receiveLoop(port, pump, options, [&t](std::string_view reply) {
        t.reply.assign(reply);
        return true;
    });
    return t;
}

}  // namespace avz
