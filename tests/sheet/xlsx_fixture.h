// Small workbooks made part by part for the spreadsheet's tests, and file helpers.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sheet/xlsx_package.h"

namespace avz::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The parts zipped into a package, in this order.
inline std::string zipParts(const Parts& parts) {
    // Builds the archive in a growable memory buffer. ZIP_TRUNCATE starts it empty, and
    // zip_source_keep takes an extra reference so the buffer survives zip_close, which frees the
    // archive and its sources.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open_from_source");
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : parts) {
        // Part data is not copied here; libzip reads it when zip_close writes the archive, while
        // the caller's parts are still alive. Names are flagged as UTF-8.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        if (!s || zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("zip_file_add");
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
    // After zip_close the buffer holds the finished archive. Its size sizes the result, and one
    // read copies the bytes out before the buffer is freed.
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    std::string out(static_cast<std::size_t>(st.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

// The main SpreadsheetML namespace and the relationships namespace, used for the default and r:
// prefixes and for relationship types.
inline const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A worksheet part around sheetData's rows, with the view's active cell.
inline std::string worksheetXml(const std::string& rows, const std::string& activeCell = "A1",
                                const std::string& beforeData = "") {
    // The active cell fills both activeCell and sqref of the single selection. beforeData goes
    // between sheetViews and sheetFormatPr, and dimension always says A1 whatever the rows hold.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
           kMainNs + "\" xmlns:r=\"" + kRelNs +
           "\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\">" +
           "<selection activeCell=\"" + activeCell + "\" sqref=\"" + activeCell +
           "\"/></sheetView></sheetViews>" + beforeData +
           "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" + rows +
           "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
}

// Describes a package for workbookXlsx. Sheets become sheet1.xml, sheet2.xml and so on, in order.
// activeTab is written as given, even when out of range. Shared strings are inserted as written,
// so they must already be XML-safe.
struct BookSpec {
    std::vector<std::pair<std::string, std::string>> sheets;  // name, worksheet part
    int activeTab = 0;
    std::vector<std::string> sharedStrings;
    // Adds fullCalcOnLoad="1" to calcPr.
    bool fullCalcOnLoad = false;
    // Adds a calcChain part listing D2, with its content type and relationship.
    bool calcChain = false;
    // Three cell formats, so s="0" to s="2" are valid style indices.
    std::string styles =
        "<?xml version=\"1.0\"?><styleSheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<cellXfs count=\"3\"><xf/><xf numFmtId=\"1\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>";
};

inline std::string workbookXlsx(const BookSpec& b) {
    // The content types, the workbook's relationships and its sheet list are built side by side,
    // so each part written below has an Override and each sheet has a relationship.
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string rels = std::string(
                           "<?xml version=\"1.0\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
                       "<Relationship Id=\"rIdS\" Type=\"" + kRelNs + "/styles\" Target=\"styles.xml\"/>";
    std::string sheets;
    Parts parts;
    for (std::size_t i = 0; i < b.sheets.size(); ++i) {
        // Sheet i takes number i+1 for its part name, sheetId and relationship id; its name goes
        // in unescaped.
        const std::string n = std::to_string(i + 1);
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + n +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelNs +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        sheets += "<sheet name=\"" + b.sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    // The shared-strings Override and relationship are only added when the part itself is,
    // matching the check further down.
    if (!b.sharedStrings.empty()) {
        types +=
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        rels += std::string("<Relationship Id=\"rIdSS\" Type=\"") + kRelNs +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    }
    if (b.calcChain) {
        types +=
            "<Override PartName=\"/xl/calcChain.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";
        rels += std::string("<Relationship Id=\"rIdCC\" Type=\"") + kRelNs +
                "/calcChain\" Target=\"calcChain.xml\"/>";
    }
    types += "</Types>";
    rels += "</Relationships>";
    const std::string workbook = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") +
                                 kMainNs + "\" xmlns:r=\"" + kRelNs +
                                 "\"><bookViews><workbookView activeTab=\"" + std::to_string(b.activeTab) +
                                 "\"/></bookViews><sheets>" + sheets + "</sheets><calcPr calcId=\"191029\"" +
                                 (b.fullCalcOnLoad ? " fullCalcOnLoad=\"1\"" : "") + "/></workbook>";
    // Content types come first in the archive.
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back(
        {"_rels/.rels", std::string("<?xml version=\"1.0\"?><Relationships "
                                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"") +
                            kRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    parts.push_back({"xl/workbook.xml", workbook});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/styles.xml", b.styles});
    for (std::size_t i = 0; i < b.sheets.size(); ++i)
        parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", b.sheets[i].second});
    if (!b.sharedStrings.empty()) {
        std::string sst = std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMainNs + "\">";
        // Each string carries xml:space="preserve" so that leading and trailing spaces survive.
        for (const auto& s : b.sharedStrings) sst += "<si><t xml:space=\"preserve\">" + s + "</t></si>";
        parts.push_back({"xl/sharedStrings.xml", sst + "</sst>"});
    }
    if (b.calcChain)
        parts.push_back({"xl/calcChain.xml", std::string("<?xml version=\"1.0\"?><calcChain xmlns=\"") +
                                                 kMainNs + "\"><c r=\"D2\" i=\"1\"/></calcChain>"});
    return zipParts(parts);
}

// Truncates any earlier file and writes the bytes unchanged.
inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One part of an .xlsx file's bytes; empty when it has none.
inline std::string partOf(const std::string& xlsx, const std::string& name) {
    // The reason is dropped, so a bad package, a missing part and an empty part all give "". Tests
    // use this to check that a part is gone.
    XlsxPackage package;
    std::string reason, out;
    if (!package.open(xlsx, reason)) return {};
    package.read(name, out, reason);
    return out;
}

// A fresh folder under the test's temporary folder.
inline std::filesystem::path freshDir(const std::string& name) {
    // Uses TMPDIR when it is set and non-empty, else /tmp. Names get a sheet- prefix, and any
    // folder left by an earlier run is removed first, so each test starts empty.
    const char* base = std::getenv("TMPDIR");
    const std::filesystem::path dir =
        std::filesystem::path(base && *base ? base : "/tmp") / ("sheet-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    // Only the folder's own entries, by name, sorted so that comparisons do not depend on
    // directory order.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace avz::test
