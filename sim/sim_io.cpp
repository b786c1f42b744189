// The simulated sensor's I/O model.
#include "sim/sim_io.h"

#include <cstdlib>

#include "core/whole_number.h"
#include "link/codings.h"

namespace avz::sim {

namespace {

bool isUpperHex(const std::string& s) {
    // Each character must get a non-negative value from hexDigitValue. An empty string would pass,
    // but the only caller has already required four characters.
    for (const char c : s)
        if (hexDigitValue(c) < 0) return false;
    return true;
}

std::string echo(const std::string& line, char status) {
    return line + "\n" + status + "\n\n";
}

}  // namespace

std::string SimIo::report() const {
    const SimIoFaults& f = m_options.faults;
    // Only the low five bits matter: inputs 1 to 5 and the override bits for them.
    const int a = m_options.inputs & 0x1F;
    const int b = m_mask & 0x1F;
    const int c = m_value & 0x1F;
    // Override bits 5 to 7 choose which outputs are forced, and the matching value bits give their
    // levels. Example: outputs 1, mask 0x40, value 0x40 gives forced = 2 and outputs = (1 & ~2) |
    // 2 = 3.
    const int forced = (m_mask >> 5) & 0x7;
    const int outputs = ((m_options.outputs & ~forced) | ((m_value >> 5) & forced)) & 0x7;
    // A forced state from "$IT0" or "$IT1" wins. Otherwise any non-zero configured state reports
    // as 1.
    const int state = m_forcedState >= 0 ? m_forcedState : (m_options.state != 0 ? 1 : 0);
    std::string digits;
    // The first digit packs input bit 4 into bit 0 and the three outputs into bits 1 to 3. For
    // example, inputs 0x11 with outputs 3 give 1 | 6 = 7.
    digits += hexDigit(((a >> 4) & 1) | (outputs << 1));
    digits += f.corrupt ? 'G' : hexDigit(a);
    digits += hexDigit((b >> 4) & 1);
    digits += hexDigit(b);
    // The short fault drops the override value digits and the state digit, leaving four digits.
    if (!f.shortReport) {
        digits += hexDigit((c >> 4) & 1);
        digits += hexDigit(c);
        digits += static_cast<char>('0' + state);
    }
    return std::string("$IR\n") + f.reportStatus.value_or('0') + "\n" + digits + "\n\n";
}

std::optional<std::string> SimIo::answer(const std::string& line) {
    // With the reject fault, well-formed "$IW" and "$IT" lines get status "1" and change nothing.
    const char ok = m_options.faults.reject ? '1' : '0';
    if (line == "$IR") return report();
    if (line.rfind("$IW", 0) == 0) {
        const std::string payload = line.substr(3);
        // A payload that is not exactly four hex characters is refused with status "1", whether or
        // not rejection is on.
        if (payload.size() != 4 || !isUpperHex(payload)) return echo(line, '1');
        if (ok == '0') {
            // The first two digits give the mask and the last two the value. For example,
            // "$IW40C0" gives mask 0x40 and value 0xC0.
            m_mask = hexDigitValue(payload[0]) * 16 + hexDigitValue(payload[1]);
            m_value = hexDigitValue(payload[2]) * 16 + hexDigitValue(payload[3]);
        }
        return echo(line, ok);
    }
    if (line.rfind("$IT", 0) == 0) {
        if (line != "$IT0" && line != "$IT1" && line != "$IT2") return echo(line, '1');
        // "$IT2" hands the state back to the sensor (-1), while "$IT0" and "$IT1" force it.
        if (ok == '0') m_forcedState = line[3] == '2' ? -1 : line[3] - '0';
        return echo(line, ok);
    }
    // "$IR" must match exactly, so a line such as "$IRX" falls through here. The caller can then
    // try other handlers.
    return std::nullopt;
}

std::optional<std::string> applyIoSetting(const std::vector<std::string>& words, SimIoOptions& options) {
    // Words that do not start with "io-" are not this model's business. A malformed io- line is
    // refused rather than passed on.
    if (words.size() != 2) {
        if (!words.empty() && words[0].rfind("io-", 0) == 0) return words[0] + " takes one value";
        return std::nullopt;
    }
    const std::string& verb = words[0];
    const std::string& v = words[1];
    if (verb == "io-inputs") {
        if (!parseInt(v, 0, 31, options.inputs)) return std::string("io-inputs takes 0 to 31");
        return std::string();
    }
    if (verb == "io-outputs") {
        if (!parseInt(v, 0, 7, options.outputs)) return std::string("io-outputs takes 0 to 7");
        return std::string();
    }
    if (verb == "io-state") {
        if (v != "0" && v != "1") return std::string("io-state takes 0 or 1");
        options.state = v[0] - '0';
        return std::string();
    }
    if (verb == "io-status") {
        if (v == "off")
            options.faults.reportStatus.reset();
        else if (v.size() == 1)
            options.faults.reportStatus = v[0];
        else
            return std::string("io-status takes one character or off");
        return std::string();
    }
    // The three on/off faults share one parse through a pointer to the flag the verb names.
    bool* flag = verb == "io-corrupt"  ? &options.faults.corrupt
                 : verb == "io-short"  ? &options.faults.shortReport
                 : verb == "io-reject" ? &options.faults.reject
                                       : nullptr;
    if (flag == nullptr) {
        // An io- verb not listed above is refused. Any other verb is left for other handlers.
        if (verb.rfind("io-", 0) == 0) return "unknown I/O setting " + verb;
        return std::nullopt;
    }
    if (v != "on" && v != "off") return verb + " takes on or off";
    *flag = v == "on";
    return std::string();
}

}  // namespace avz::sim
