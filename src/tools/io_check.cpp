// The I/O check's commands and their exchanges.
#include "tools/io_check.h"

#include "link/codings.h"
#include "link/exchange.h"

namespace avz {

namespace {

constexpr std::size_t kOverrideEchoChars = 7;  // "$IW" + mask and value
constexpr std::size_t kTestEchoChars = 4;      // "$IT" + the state digit

// The status character right after the echo that starts at the first key in reply; '\0' when it is missing.
char statusAfter(std::string_view reply, std::string_view key, std::size_t echoChars) {
    const std::size_t at = reply.find(key);
    if (at == std::string_view::npos || at + echoChars >= reply.size()) return '\0';
    return reply[at + echoChars];
}

// Waits for a reply containing key; its status is taken after an echo of echoChars.
ReceiveEnd awaitReply(IoExchangeContext& ctx, std::string_view key, std::size_t echoChars, char& status) {
    ReceiveOptions o;
    o.timeoutMs = kIoReplyTimeoutMs;
    o.pollMs = kIoTurnMs;
    return receiveLoop(ctx.port, ctx.pump, o, [&](std::string_view reply) {
        if (reply.find(key) == std::string_view::npos) return false;
        status = statusAfter(reply, key, echoChars);
        return true;
    });
}

// Pauses the reader when it runs and a sensor is connected; false when the program began closing.
bool pauseReader(IoExchangeContext& ctx, ReaderPause& pause) {
    if (!ctx.host.sensorConnected()) return !ctx.pump.shuttingDown();
    return pause.pause(ctx.pump);
}

// Polling starts afresh: the batch is free to go and the reader asks for the version again.
void restartPolling(IoExchangeContext& ctx, ReaderPause& pause) {
    ctx.reader.setPollReady(true);
    ctx.host.setWatchdogExpired();
    pause.resume(false);
}

IoExchangeOutcome runCommand(IoExchangeContext& ctx, const std::string& command, std::string_view key,
                             std::size_t echoChars, int settleMs, bool reportTimeout) {
    IoExchangeOutcome out;
    const ExchangeLock::Hold hold(ctx.lock);
    if (!hold) {
        out.result = IoExchangeResult::Busy;
        return out;
    }
    ReaderPause pause(ctx.reader);
    if (!pauseReader(ctx, pause)) {
        out.result = IoExchangeResult::ShuttingDown;
        return out;
    }
    ctx.port.purgeInput();
    ctx.port.write(command);
    out.command = command;
    ctx.pump.sleepMs(settleMs);
    const ReceiveEnd end = awaitReply(ctx, key, echoChars, out.status);
    if (end == ReceiveEnd::ShuttingDown) {
        out.result = IoExchangeResult::ShuttingDown;
        return out;
    }
    if (end != ReceiveEnd::Done) {
        out.result = IoExchangeResult::TimedOut;
        // The malfunction command's wait simply ends; polling starts afresh as after a reply.
        if (!reportTimeout) {
            restartPolling(ctx, pause);
            return out;
        }
        // The reader goes back to polling with its batch free, or it would wait for a batch nobody sends.
        pause.resume(true);
        if (!ctx.pump.shuttingDown())
            ctx.dialogs.message(kIoTimeoutText, kIoTimeoutCaption, Buttons::Ok, Icon::Error);
        return out;
    }
    restartPolling(ctx, pause);
    out.result = out.status == '0' ? IoExchangeResult::Done : IoExchangeResult::Rejected;
    return out;
}

}  // namespace

IoBox nextClickState(IoBox box) {
    switch (box) {
        case IoBox::Unchecked:
            return IoBox::Grayed;
        case IoBox::Grayed:
            return IoBox::Checked;
        case IoBox::Checked:
            return IoBox::Unchecked;
    }
    return IoBox::Grayed;
}

std::string overrideCommand(const IoOverrideBoxes& boxes) {
    int mask = 0;
    int value = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i] != IoBox::Grayed) mask |= 1 << i;
        if (boxes[i] == IoBox::Unchecked) value |= 1 << i;
    }
    std::string c = "$IW";
    c += hexDigit(mask >> 4);
    c += hexDigit(mask);
    c += hexDigit(value >> 4);
    c += hexDigit(value);
    c += '\n';
    return c;
}

std::string malfunctionCommand(IoBox box) {
    switch (box) {
        case IoBox::Checked:
            return "$IT0\n";
        case IoBox::Unchecked:
            return "$IT1\n";
        case IoBox::Grayed:
            return "$IT2\n";
    }
    return "$IT2\n";
}

IoExchangeOutcome sendOverride(IoExchangeContext& ctx, const IoOverrideBoxes& boxes) {
    return runCommand(ctx, overrideCommand(boxes), "$IW", kOverrideEchoChars, kIoOverrideSettleMs, true);
}

IoExchangeOutcome sendMalfunction(IoExchangeContext& ctx, IoBox malfunctionBox) {
    return runCommand(ctx, malfunctionCommand(malfunctionBox), "$IT", kTestEchoChars, kIoMalfunctionSettleMs,
                      false);
}

IoExchangeOutcome releaseOnClose(IoExchangeContext& ctx, IoCheckFlags& flags) {
    IoExchangeOutcome out;
    if (ctx.host.linkLampRed()) {
        ctx.host.uncheckIoCheckMenu();
        out.result = IoExchangeResult::NotSent;
        return out;
    }
    const ExchangeLock::Hold hold(ctx.lock);
    if (!hold) {
        out.result = IoExchangeResult::Busy;
        return out;
    }
    ReaderPause pause(ctx.reader);
    // The release goes out even while the program closes: the sensor would otherwise keep the overrides.
    pauseReader(ctx, pause);
    ctx.port.purgeInput();
    ctx.port.write(kIoReleaseCommand);
    out.command = kIoReleaseCommand;
    ctx.pump.sleepMs(kIoOverrideSettleMs);

    char overrideStatus = '\0';
    ReceiveOptions o;
    o.timeoutMs = kIoReplyTimeoutMs;
    o.pollMs = kIoTurnMs;
    const ReceiveEnd end = receiveLoop(ctx.port, ctx.pump, o, [&](std::string_view reply) {
        if (reply.find("$IW") != std::string_view::npos)
            overrideStatus = statusAfter(reply, "$IW", kOverrideEchoChars);
        if (reply.find("$IT2") == std::string_view::npos) return false;
        out.status = statusAfter(reply, "$IT2", kTestEchoChars);
        return true;
    });
    if (end == ReceiveEnd::Done) {
        // A rejected override reports its own status; the test mode's is reported otherwise.
        if (overrideStatus != '\0' && overrideStatus != '0') out.status = overrideStatus;
        out.result = out.status == '0' ? IoExchangeResult::Done : IoExchangeResult::Rejected;
    } else if (end == ReceiveEnd::ShuttingDown || ctx.pump.shuttingDown()) {
        out.result = IoExchangeResult::ShuttingDown;
    } else {
        out.result = IoExchangeResult::TimedOut;
        ctx.dialogs.message(kIoTimeoutText, kIoTimeoutCaption, Buttons::Ok, Icon::Error);
    }

    flags.stopFlag = true;
    ctx.host.uncheckIoCheckMenu();
    ctx.reader.setPollReady(true);
    ctx.host.setWatchdogExpired();
    ctx.host.selectFirstAreaWhenNone();
    pause.resume(false);
    return out;
}

}  // namespace avz
