// Area blocks to and from the sensor: encoding, point order and the block exchange.
#include "areas/area_transfer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "link/codings.h"
#include "link/exchange.h"

namespace avz {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// kFlag is the top bit of a 16-bit word, which carries the partition and hysteresis flags; kField
// is the low 15 bits, which carry a value.
constexpr std::uint16_t kFlag = 0x8000;
constexpr std::uint16_t kField = 0x7FFF;
// The read key is the first five characters of a command, such as "$FR11" for block 1. The status
// character follows the key, and the data starts two characters after the key.
constexpr std::size_t kReadEchoChars = 5;
constexpr std::size_t kReadDataOffset = kReadEchoChars + 2;
// A write reply echoes "$FW", the block digits and the whole payload before its status character.
// The confirm reply's status comes right after its four-character "$FCn".
constexpr std::size_t kWriteEchoChars = 5 + kBlockPayloadChars;  // 197
constexpr std::size_t kConfirmEchoChars = 4;

// Gives the sort key for sensorPointOrder. atan2 yields (-180, 180] degrees, and angles below -90
// gain 360, so (-10,-10) gives 225 rather than -135 while (10,-10) stays at -45. Points on the y
// axis are handled without atan2: +y is 90, -y is -360 so it sorts before everything, and the
// origin gets 1000 so it sorts last.
double sensorAngle(AreaPoint p) {
    if (p.x != 0) {
        double a = std::atan2(static_cast<double>(p.y), static_cast<double>(p.x)) * kDegPerRad;
        if (a < -90.0) a += 360.0;
        return a;
    }
    if (p.y > 0) return 90.0;
    if (p.y < 0) return -360.0;
    return 1000.0;  // on the sensor: last
}

// Keeps the low 15 bits of the two's complement value, so -1 becomes 0x7FFF and the top bit is
// left free for kFlag.
std::uint16_t field(std::int32_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & kField);
}

// Reverses field for -16384..16383. For example, 0x7FFF is 32767, which is above 16383, so it
// becomes -1. Any kFlag bit is masked off first.
std::int32_t signed15(std::uint16_t word) {
    const std::int32_t v = word & kField;
    return v > 16383 ? v - 32768 : v;
}

// The exchange's own bookkeeping of the reader and the progress bar.
class Session {
public:
    // m_pause is built from the context's reader. No parking happens until pauseReader is called.
    explicit Session(AreaTransferContext& ctx) : m_ctx(ctx), m_pause(ctx.reader) {}

    // Parks the reader once its batch has ended: from here the port has one user. False when the program
    // began closing meanwhile.
    bool pauseReader() { return m_pause.pause(m_ctx.pump); }
    // Every way out lets the reader poll again: a reader parked between batches has no batch for a watchdog
    // to give up, so a cleared pollReady would stop polling for good.
    void resumeReader() { m_pause.resume(true); }

    void progressMax(int max) { m_ctx.host.setProgressMax(max); }
    // Remembers the position so that progressBy can add steps to it.
    void progressTo(int position) {
        m_progress = position;
        m_ctx.host.setProgress(position);
    }
    void progressBy(int step) { progressTo(m_progress + step); }

    void error(const std::string& text, const char* caption) {
        m_ctx.dialogs.message(text, caption, Buttons::Ok, Icon::Error);
    }
    void info(const std::string& text) {
        m_ctx.dialogs.message(text, kAreaCaption, Buttons::Ok, Icon::Information);
    }

    // Waits for the reply that contains key and stores it in reply: Done, TimedOut (a lost link ends the wait
    // the same way, since no reply can come) or ShuttingDown.
    ReceiveEnd receive(const std::string& key, int timeoutMs, int pollMs, std::string& reply) {
        ReceiveOptions o;
        o.timeoutMs = timeoutMs;
        o.pollMs = pollMs;
        const ReceiveEnd end = receiveLoop(m_ctx.port, m_ctx.pump, o, [&](std::string_view r) {
            if (r.find(key) == std::string_view::npos) return false;
            reply.assign(r);
            return true;
        });
        // Once receive returns Done, reply holds a message containing key, so the callers' find
        // calls cannot return npos.
        return end == ReceiveEnd::LinkLost ? ReceiveEnd::TimedOut : end;
    }
    // The program is closing: the exchange ends where it is, quietly.
    AreaTransferResult closing() {
        // Resets the bar and lets the reader poll again. No message is shown.
        m_ctx.host.setProgress(0);
        resumeReader();
        return AreaTransferResult::Closing;
    }

private:
    AreaTransferContext& m_ctx;
    ReaderPause m_pause;
    int m_progress = 0;
};

int areaCountOf(const SensorModel& model) {
    // Capping at kAreaSlots - 1 keeps the n + 1 records (slot 0 plus n areas) inside the table.
    return std::clamp(model.areaCount, 0, kAreaSlots - 1);
}

// Steps 1..4 shared by read and write; anything but Complete stops the transfer with that result.
AreaTransferResult commonStart(AreaTransferContext& ctx, const char* question, const char* japaneseLine) {
    // A failure here shows its own message. Cancelling returns without touching the I/O check
    // window.
    if (!ctx.host.connected()) {
        ctx.dialogs.message(kNotConnectedText, kNotConnectedCaption, Buttons::Ok, Icon::Error);
        return AreaTransferResult::NotConnected;
    }
    std::string text = question;
    if (ctx.host.japanese()) text += japaneseLine;
    if (ctx.dialogs.message(text, kAreaCaption, Buttons::OkCancel, Icon::Information) != Answer::Ok)
        return AreaTransferResult::Cancelled;
    ctx.host.closeIoCheckWindow();
    return AreaTransferResult::Complete;
}

}  // namespace

// Does an exchange sort of copies of the seven points by ascending sensorAngle. Ties are settled
// by the four tests that follow.
std::array<AreaPoint, kAreaPoints> sensorPointOrder(const AreaPattern& area) {
    std::array<AreaPoint, kAreaPoints> p{};
    std::array<double, kAreaPoints> a{};
    for (std::size_t j = 0; j < p.size(); ++j) {
        p[j] = area.points[j];
        a[j] = sensorAngle(p[j]);
    }
    const auto exchange = [&](std::size_t i, std::size_t k) {
        std::swap(a[i], a[k]);
        std::swap(p[i], p[k]);
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        for (std::size_t k = i + 1; k < p.size(); ++k) {
            if (a[k] < a[i]) {
                exchange(i, k);
                continue;
            }
            if (a[k] > a[i]) continue;
            // Equal angles: each test looks at the entries as the previous ones left them.
            if (p[k].y == 0 && p[k].x < p[i].x) exchange(i, k);
            if (p[k].x > 0 && p[k].y > p[i].y) exchange(i, k);
            if (p[k].x < 0 && p[k].y < p[i].y) exchange(i, k);
            if (p[k].x == 0 && p[k].y > p[i].y) exchange(i, k);
        }
    }
    return p;
}

AreaRecordWords encodeRecord(const AreaPattern& area) {
    AreaRecordWords w{};
    const auto points = sensorPointOrder(area);
    for (std::size_t j = 0; j < points.size(); ++j) {
        w[2 * j] = field(points[j].x);
        w[2 * j + 1] = field(points[j].y);
    }
    // Words 0..13 hold the seven x,y pairs, and 14 and 15 hold the outputs.
    w[14] = field(area.output2);
    w[15] = field(area.output3);
    // The flags ride in the top bit of words 3, 4 and 6 (point 1's y, point 2's x, point 3's x).
    // field never sets that bit, so the flags and values do not collide.
    if (area.PartitionShape & 1) w[3] |= kFlag;
    if (area.PartitionShape & 2) w[4] |= kFlag;
    if (area.HalfHysteresis & 1) w[6] |= kFlag;
    return w;
}

void decodeRecord(const AreaRecordWords& w, int scanAngle, AreaPattern& area) {
    for (std::size_t j = 0; j < kAreaPoints; ++j) {
        AreaPoint& p = area.points[j];
        // The points come back in the order the sensor sent them, which after a write is
        // sensorPointOrder rather than the table's original order.
        p.x = signed15(w[2 * j]);
        const std::int32_t y = signed15(w[2 * j + 1]);
        // With a 180-degree scan, negative y is clamped to 0.
        p.y = (scanAngle == 180 && y < 0) ? 0 : y;
    }
    const auto partition = [](std::uint16_t word) {
        const std::int32_t v = word & kField;
        // An output whose 15-bit value would read as negative is stored as 0 instead.
        return v > 16383 ? 0 : v;
    };
    area.output2 = partition(w[14]);
    area.output3 = partition(w[15]);
    area.HalfHysteresis = (w[6] & kFlag) ? 1 : 0;
    area.PartitionShape = ((w[3] & kFlag) ? 1 : 0) + ((w[4] & kFlag) ? 2 : 0);
}

std::string encodeBlock(const std::array<AreaRecordWords, kRecordsPerBlock>& records) {
    std::string s;
    s.reserve(kBlockPayloadChars);
    for (const auto& r : records)
        for (const std::uint16_t word : r) s += encode3(word);
    return s;
}

// Turns each group of three characters from pos into one word, keeping its low 16 bits. It does
// not check the length itself; areaRead checks the reply length before calling it.
std::array<AreaRecordWords, kRecordsPerBlock> decodeBlock(std::string_view payload, std::size_t pos) {
    std::array<AreaRecordWords, kRecordsPerBlock> records{};
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t w = 0; w < kRecordWords; ++w) {
            const std::int32_t v = decode3(payload, pos + 3 * (r * kRecordWords + w));
            records[r][w] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu);
        }
    }
    return records;
}

AreaTransferResult areaRead(AreaTransferContext& ctx, AreaTable& table, const SensorModel& model) {
    const int n = areaCountOf(model);
    if (n < 2) return AreaTransferResult::NotApplicable;
    if (ctx.lock.busy()) return AreaTransferResult::Busy;
    if (const auto r = commonStart(ctx, kAreaReadQuestion, kAreaReadQuestionJapanese);
        r != AreaTransferResult::Complete)
        return r;
    // The I/O check window closed by the common start has sent its release: the port is held from here.
    const ExchangeLock::Hold hold(ctx.lock);
    if (!hold) return AreaTransferResult::Busy;

    // Records are slot 0 plus n areas. Integer division means only whole blocks of
    // kRecordsPerBlock records are requested.
    const int blocks = (n + 1) / kRecordsPerBlock;
    std::vector<std::string> commands;
    for (int k = 0; k < blocks; ++k) commands.push_back("$FR1" + std::to_string(k + 1) + "\n");
    Session s(ctx);
    if (!s.pauseReader()) return s.closing();
    // The bar's maximum is n, and each block adds 4.
    s.progressMax(n);

    for (int k = 0; k < blocks; ++k) {
        s.progressBy(4);
        const std::string& command = commands[static_cast<std::size_t>(k)];
        const std::string key = command.substr(0, kReadEchoChars);
        // Purging before each command keeps a stale reply from being matched to the new key.
        ctx.port.purgeInput();
        ctx.port.write(command);
        if (k == 0) ctx.pump.sleepMs(10);
        std::string reply;
        const ReceiveEnd end = s.receive(key, kAreaReadTimeoutMs, 10, reply);
        if (end == ReceiveEnd::ShuttingDown) return s.closing();
        if (end != ReceiveEnd::Done) {
            s.error(kAreaTimeoutText, kAreaTimeoutCaption);
            s.progressTo(0);
            s.resumeReader();
            return AreaTransferResult::TimedOut;
        }
        const std::size_t at = reply.find(key);
        // The block is accepted only when a '0' follows the echoed key and the reply reaches
        // kBlockPayloadChars beyond the data offset.
        const bool good = at + kReadEchoChars < reply.size() && reply[at + kReadEchoChars] == '0' &&
                          reply.size() >= at + kReadDataOffset + kBlockPayloadChars;
        if (!good) {
            s.error(kAreaReadErrorText, kAreaCaption);
            s.progressTo(0);
            s.resumeReader();
            return AreaTransferResult::ReadError;
        }
        const auto records = decodeBlock(reply, at + kReadDataOffset);
        // Record r of block k lands in slot kRecordsPerBlock * k + r, so block 1 fills slots 0
        // upward.
        for (int r = 0; r < kRecordsPerBlock; ++r)
            decodeRecord(records[static_cast<std::size_t>(r)], model.scanAngle,
                         table.slots[static_cast<std::size_t>(kRecordsPerBlock * k + r)]);
    }

    s.progressTo(0);
    // Only a complete read refreshes the current area. A read that fails part way leaves the
    // earlier blocks already decoded into the table.
    ctx.host.refreshCurrentArea();
    ctx.host.setWatchdogExpired();
    s.resumeReader();
    std::string done = kAreaReadDone;
    if (ctx.host.japanese()) done += kAreaReadDoneJapanese;
    s.info(done);
    return AreaTransferResult::Complete;
}

AreaTransferResult areaWrite(AreaTransferContext& ctx, const AreaTable& table, const SensorModel& model) {
    const int n = areaCountOf(model);
    if (n < 2) return AreaTransferResult::NotApplicable;
    if (ctx.lock.busy()) return AreaTransferResult::Busy;
    if (const auto r = commonStart(ctx, kAreaWriteQuestion, kAreaWriteQuestionJapanese);
        r != AreaTransferResult::Complete)
        return r;
    // The I/O check window closed by the common start has sent its release: the port is held from here.
    const ExchangeLock::Hold hold(ctx.lock);
    if (!hold) return AreaTransferResult::Busy;
    // W1: the numeric fields are what goes to the sensor; an invalid one has shown its own message.
    if (!ctx.host.setArea()) return AreaTransferResult::InvalidInput;

    Session s(ctx);
    const int records = n + 1;
    const int blocks = records / kRecordsPerBlock;
    // The bar spans 5n and starts at 1. It gains one step per record here, one more per record
    // while encoding, and 12 per block.
    s.progressMax(5 * n);
    s.progressTo(1);
    // W2 puts each record's points in sensor order, W3 builds its words; encodeRecord does both.
    for (int r = 0; r < records; ++r) s.progressBy(1);
    std::vector<AreaRecordWords> words;
    for (int r = 0; r < records; ++r) {
        s.progressBy(1);
        words.push_back(encodeRecord(table.slots[static_cast<std::size_t>(r)]));
    }
    std::vector<std::string> commands;
    for (int k = 0; k < blocks; ++k) {
        std::array<AreaRecordWords, kRecordsPerBlock> block{};
        for (int r = 0; r < kRecordsPerBlock; ++r)
            block[static_cast<std::size_t>(r)] = words[static_cast<std::size_t>(kRecordsPerBlock * k + r)];
        commands.push_back("$FW1" + std::to_string(k + 1) + encodeBlock(block) + "\n");
    }
    const std::string accept = "$FC0\n";
    const std::string reject = "$FC1\n";
    if (!s.pauseReader()) return s.closing();

    const auto timedOut = [&] {
        s.error(kAreaTimeoutText, kAreaTimeoutCaption);
        s.progressTo(0);
        s.resumeReader();
        return AreaTransferResult::TimedOut;
    };
    for (int k = 0; k < blocks; ++k) {
        s.progressBy(12);
        ctx.port.purgeInput();
        ctx.port.purgeOutput();
        ctx.port.write(commands[static_cast<std::size_t>(k)]);
        std::string reply;
        ReceiveEnd end = s.receive("$FW", kAreaWriteTimeoutMs, 5, reply);
        if (end == ReceiveEnd::ShuttingDown) return s.closing();
        if (end != ReceiveEnd::Done) return timedOut();
        const std::size_t at = reply.find("$FW");
        // A status of '0' after the echoed payload means the sensor took the block. Either way a
        // confirm follows, $FC0 to accept or $FC1 to reject.
        bool accepted = at + kWriteEchoChars < reply.size() && reply[at + kWriteEchoChars] == '0';

        ctx.port.purgeInput();
        ctx.port.write(accepted ? accept : reject);
        // The confirm reply overwrites reply. A rejected block still waits for the $FC answer
        // before the write is reported failed.
        end = s.receive("$FC", kAreaConfirmTimeoutMs, 10, reply);
        if (end == ReceiveEnd::ShuttingDown) return s.closing();
        if (end != ReceiveEnd::Done) return timedOut();
        const std::size_t fc = reply.find("$FC");
        // Both the block status and the confirm status must be '0' for the loop to go on to the
        // next block.
        accepted = accepted && fc + kConfirmEchoChars < reply.size() && reply[fc + kConfirmEchoChars] == '0';
        // On this path the reader is resumed and the bar is cleared before the error message. On a
        // timeout the message comes first.
        if (!accepted) {
            s.progressTo(0);
            s.resumeReader();
            std::string text = kAreaWriteFailed;
            if (ctx.host.japanese()) text += kAreaWriteFailedJapanese;
            s.error(text, kAreaCaption);
            return AreaTransferResult::WriteFailed;
        }
    }

    s.progressTo(0);
    // Unlike a read, a completed write does not refresh the current area.
    ctx.host.setWatchdogExpired();
    s.resumeReader();
    std::string done = kAreaWriteDone;
    if (ctx.host.japanese()) done += kAreaWriteDoneJapanese;
    s.info(done);
    return AreaTransferResult::Complete;
}

}  // namespace avz
