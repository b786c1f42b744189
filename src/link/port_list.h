// The entries of the "Port" menu: named ports first, then the simulated sensor, then the system's ports.
#pragma once

#include <string>
#include <vector>

namespace avz {

inline constexpr int kPortEntryCount = 20;

// Port names in the order people count them: digits compare as numbers, so "/dev/ttyS2" comes before
// "/dev/ttyS10" and "/dev/ttyUSB9" before "/dev/ttyUSB10".
bool portNameLess(const std::string& a, const std::string& b);
void sortPortNames(std::vector<std::string>& names);

// Joins the sources in that order, dropping empty names and repeats, and keeps at most 20 entries. The system's
// ports come sorted by sortPortNames, so the first twenty in counting order are kept.
std::vector<std::string> buildPortList(const std::vector<std::string>& named, const std::string& simulated,
                                       const std::vector<std::string>& system);

}  // namespace avz
