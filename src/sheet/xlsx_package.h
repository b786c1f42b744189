// A workbook package: the zip of XML parts an .xlsx file is, read within limits and copied with parts
// replaced.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace avz {

// A damaged or hostile file is refused before it can exhaust memory.
inline constexpr std::int64_t kMaxPackageEntries = 10000;
inline constexpr std::uint64_t kMaxPartBytes = 64ull * 1024 * 1024;

class XlsxPackage {
public:
    XlsxPackage() = default;
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    // Takes the file's bytes; false with reason when they are no zip or break the limits.
    bool open(std::string bytes, std::string& reason);
    // The stored name of a part (names compare without case, as in any package); empty when there is none.
    std::string find(std::string_view name) const;
    // The part's bytes; false with reason when it is missing, too large or damaged.
    bool read(std::string_view name, std::string& out, std::string& reason) const;
    std::vector<std::string> names() const;

    // The package again, the parts in `replaced` (by stored name) with new bytes and those in `dropped` left
    // out.
    bool copy(const std::map<std::string, std::string>& replaced, const std::set<std::string>& dropped,
              std::string& out, std::string& reason) const;

private:
    std::string m_bytes;  // libzip reads from here; never changed while m_zip is open
    struct zip* m_zip = nullptr;
};

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels"
std::string relationshipsPart(std::string_view part);
// A relationship's target seen from part: "worksheets/sheet1.xml" from "xl/workbook.xml" ->
// "xl/worksheets/sheet1.xml"; empty when it climbs out of the package.
std::string resolveTarget(std::string_view part, std::string_view target);

}  // namespace avz
