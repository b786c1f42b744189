// Fuzz target: what a sensor sends back to an update command, assembled as the update exchange assembles it
// and judged; the verdict reads nothing beyond the reply and gives 0, 1 or a status digit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "firmware/update_exchange.h"
#include "fuzz/chunked_line.h"
#include "support/virtual_pump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string reference = "$WA0100";
    for (int i = 0; i < 384; ++i) reference += static_cast<char>('0' + (i * 7) % 64);
    reference += '\n';
    const std::string commands[] = {avz::kPrepareCommand, avz::kStartCommand, "$EAFFFE\n",       reference,
                                    "$RA0100\n",          avz::kEndCommand,   avz::kAbortCommand};
    const std::string& command = commands[data[0] % 7];
    avz::fuzz::ChunkedLine line(std::string(reinterpret_cast<const char*>(data + 2), size - 2), data[1]);
    avz::test::VirtualPump pump;
    std::string reply;
    const std::string echo = avz::updateEcho(command);
    if (avz::collectReply(line, pump, echo, 50, 1, reply) != avz::CollectEnd::Accepted) return 0;
    if (reply.find(echo) == std::string::npos) std::abort();
    const int n = command[1] == 'E' || command[1] == 'W' || command[1] == 'R' ? 7
                  : command.size() == 6                                       ? 6
                                                                              : 4;
    const avz::UpdateVerdict v =
        avz::evaluateUpdateReply(command, n, reply, command[1] == 'R' ? reference : std::string());
    if (v.result < 0 || v.result > 9) std::abort();
    return 0;
}
