// Fuzz target: a simulator samples file parsed, and the parsed samples answered as inspection replies.
#include <cstdint>
#include <string>

#include "sim/sim_inspect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    avz::sim::SimInspectOptions options;
    std::string why;
    if (!avz::sim::parseInspectSamples(text, options.samples, why)) return 0;
    avz::sim::SimInspect inspect;
    for (int k = 0; k < 3; ++k) (void)inspect.answer(k == 2 ? "H2560000" : "H2564000", options);
    return 0;
}
