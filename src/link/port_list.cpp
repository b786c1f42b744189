// Composition of the port menu's entries.
#include "link/port_list.h"

#include <algorithm>

namespace avz {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

bool portNameLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Whole numbers: without their leading zeros the longer one is larger, else the first difference.
            std::size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            // Leading zeros are skipped but at least one digit is kept, so "0" and "00" both
            // compare as "0".
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Longer numbers are larger: "ttyS10" against "ttyS9" compares runs of length 2 and 1,
            // so ttyS9 comes first.
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            // Equal numbers: fewer leading zeros first, so the order stays strict.
            if (ie - i != je - j) return ie - i < je - j;
            i = ie;
            j = je;
            continue;
        }
        // Other characters compare as unsigned bytes, so bytes above 0x7F sort after ASCII.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter comes first; equal names give false, as
    // std::sort requires.
    return a.size() - i < b.size() - j;
}

void sortPortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), portNameLess);
}

std::vector<std::string> buildPortList(const std::vector<std::string>& named, const std::string& simulated,
                                       const std::vector<std::string>& system) {
    std::vector<std::string> out;
    auto add = [&out](const std::string& p) {
        // The cap is tested first, so once twenty entries exist every later name is dropped; named
        // ports therefore take precedence over the system's.
        if (p.empty() || static_cast<int>(out.size()) >= kPortEntryCount) return;
        // A repeated name keeps its first position.
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    for (const auto& p : named) add(p);
    add(simulated);
    for (const auto& p : system) add(p);
    return out;
}

}  // namespace avz
