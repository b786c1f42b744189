// Fuzz target: what a sensor sends back to a correction upload command, assembled as the correction exchange
// assembles it (NUL bytes kept, a long read completing a reply) and judged; the verdict reads nothing beyond
// the reply and gives 0, 1 or 3.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "firmware/update_exchange.h"
#include "fuzz/chunked_line.h"
#include "support/virtual_pump.h"
#include "tools/correction_upload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::string block;
    for (int i = 0; i < 384; ++i) block += static_cast<char>('0' + (i * 7) % 64);
    const std::string commands[] = {avz::kPrepareCommand,     avz::kStartCommand, "$EC0000\n",
                                    "$WC5E00" + block + "\n", "$RC5E00\n",        avz::kEndCommand};
    const std::string& command = commands[data[0] % 6];
    // Chunks up to 16 × 255 bytes, so a read beyond the long-read bound happens too.
    const std::size_t chunk = static_cast<std::size_t>(data[1]) * (1 + (data[2] & 0x0F));
    avz::fuzz::ChunkedLine line(std::string(reinterpret_cast<const char*>(data + 3), size - 3), chunk);
    avz::test::VirtualPump pump;
    std::string reply;
    const std::string echo = avz::correctionEcho(command);
    avz::CollectRules rules;
    rules.keepNul = true;
    rules.completeAfterReadBytes = avz::kCorrectionLongReadBytes;
    if (avz::collectReply(line, pump, echo, 50, 1, reply, rules) != avz::CollectEnd::Accepted) return 0;
    if (reply.find(echo) == std::string::npos) std::abort();
    const int n = command[1] == 'E' || command[1] == 'W' || command[1] == 'R' ? 7 : command[1] == 'P' ? 3 : 4;
    const avz::CorrectionVerdict v =
        avz::evaluateCorrectionReply(command, n, reply, command[1] == 'R' ? block : std::string());
    if (v.result != 0 && v.result != 1 && v.result != 3) std::abort();
    if (v.dataMismatch && (v.result != 1 || command[1] != 'R')) std::abort();
    return 0;
}
