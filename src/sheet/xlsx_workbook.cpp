// Reading the active sheet of an Office Open XML workbook and writing it back into a copy of its package.
#include "sheet/xlsx_workbook.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace avz {

namespace {

// Element and attribute names without their namespace prefix: writers differ in the prefixes they use.
std::string_view localName(const char* name) {
    // strrchr takes the last colon, so "x:sheetData" gives "sheetData" and an unprefixed name is
    // returned whole; the view points into the node's own name storage and lives only as long as
    // the document does.
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}
std::string_view localName(const pugi::xml_node& n) {
    return localName(n.name());
}

// Only element children count, so text and comment nodes between elements are skipped; the null
// node returned when none matches has no children itself, which is why calls such as
// childNamed(childNamed(w, "sheetViews"), "sheetView") can be chained without checks.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == name) return c;
    return {};
}

// An attribute with this local name and a prefix (r:id and its kin).
pugi::xml_attribute prefixedAttribute(const pugi::xml_node& n, std::string_view name) {
    // The colon test means a bare "id" never matches, and the "xmlns" test keeps a namespace
    // declaration such as xmlns:id from being taken for the relationship reference; the first
    // matching attribute wins.
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* colon = std::strchr(a.name(), ':');
        if (colon && localName(a.name()) == name && std::strncmp(a.name(), "xmlns", 5) != 0) return a;
    }
    return {};
}

// Used on relationship type URIs, which are matched by their last segment (".../officeDocument",
// ".../worksheet") rather than compared whole.
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Folds only ASCII A to Z, so "/XL/CalcChain.xml" equals "/xl/calcChain.xml" while any other byte
// must match exactly; strings of different length are unequal at once.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// parse_ws_pcdata_single keeps a text node made only of whitespace when it is an element's only
// child, so a cell text of " " is read as a space and not as nothing.
constexpr unsigned kReadFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
// Parts that are rewritten also keep their XML declaration as a node, which serialize then writes
// back unchanged instead of adding its own.
constexpr unsigned kRewriteFlags = kReadFlags | pugi::parse_declaration;

bool loadXml(const XlsxPackage& package, const std::string& part, pugi::xml_document& doc,
             std::string& reason, unsigned flags = kReadFlags) {
    std::string bytes;
    if (!package.read(part, bytes, reason)) return false;
    const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), flags);
    if (!r) {
        reason = "The workbook's part " + part + " is no valid XML: " + r.description() + " at byte " +
                 std::to_string(r.offset);
        return false;
    }
    return true;
}

struct Relationship {
    std::string type;
    std::string target;  // resolved part name
};

// Maps each relationship Id to its type and its target resolved against part; part "" stands for
// the package's own relationships, as findWorkbookPart uses it. A missing or unparsable
// relationships part gives an empty map and no error, external targets are skipped because they
// name no part, and a repeated Id keeps the last entry.
std::map<std::string, Relationship> readRelationships(const XlsxPackage& package, const std::string& part) {
    std::map<std::string, Relationship> rels;
    const std::string relsPart = package.find(relationshipsPart(part));
    if (relsPart.empty()) return rels;
    pugi::xml_document doc;
    std::string ignored;
    if (!loadXml(package, relsPart, doc, ignored)) return rels;
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        if (localName(r) != "Relationship") continue;
        if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
        rels[r.attribute("Id").value()] =
            Relationship{r.attribute("Type").value(), resolveTarget(part, r.attribute("Target").value())};
    }
    return rels;
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of its runs; phonetic runs are no part of it.
std::string itemText(const pugi::xml_node& item) {
    // Direct <t> text and the <t> of each <r> run are joined in document order; any other child,
    // such as a phonetic run, is ignored, and unescaping is done once on the joined text.
    std::string text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        const std::string_view n = localName(c);
        if (n == "t") {
            text += c.text().get();
        } else if (n == "r") {
            for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling())
                if (localName(t) == "t") text += t.text().get();
        }
    }
    return unescapeCellText(text);
}

// Items are appended in document order, so a position in strings is the index a t="s" cell refers
// to; children that are no <si> add no entry and so do not shift the indices.
bool readSharedStrings(const XlsxPackage& package, const std::string& part, std::vector<std::string>& strings,
                       std::string& reason) {
    pugi::xml_document doc;
    if (!loadXml(package, part, doc, reason)) return false;
    for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
        if (localName(si) == "si") strings.push_back(itemText(si));
    return true;
}

// At most nine digits keeps v within int (999999999 fits), and signs, spaces or other characters
// are refused; on any failure out keeps its old value, which callers rely on for a default.
// Example: "12" with max 100 sets out to 12, "0" and "101" fail.
bool parsePositive(std::string_view s, int max, int& out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return false;
    out = v;
    return true;
}

// Messages quote at most the first 40 bytes of a value, adding "..." when it is longer, so a
// 50-byte value shows as 40 bytes and the dots.
std::string shortQuote(std::string_view text) {
    std::string s(text.substr(0, 40));
    if (text.size() > 40) s += "...";
    return "\"" + s + "\"";
}

// The sheet view's active cell: the selection of the active pane.
CellRef activeCell(const pugi::xml_node& worksheet) {
    // Only the first view of sheetViews is read; with no sheetViews or no sheetView the default
    // CellRef is returned.
    const pugi::xml_node view = childNamed(childNamed(worksheet, "sheetViews"), "sheetView");
    if (!view) return {};
    const pugi::xml_node pane = childNamed(view, "pane");
    // Without a pane element or an activePane attribute the active pane is "topLeft", which is
    // also the pane a selection without a pane attribute belongs to.
    std::string activePane = pane.attribute("activePane").as_string("topLeft");
    // The first selection of the active pane whose activeCell parses gives the result; selections
    // of other panes are skipped.
    for (pugi::xml_node s = view.first_child(); s; s = s.next_sibling()) {
        if (localName(s) != "selection") continue;
        if (std::string_view(s.attribute("pane").as_string("topLeft")) != activePane) continue;
        if (const auto ref = parseCellName(s.attribute("activeCell").value())) return *ref;
    }
    return {};
}

// Fills sheet from the worksheet part, turning each <c> into a SheetCellData keyed by cellKey; any
// malformed row, cell or value stops the read with reason set, leaving sheet partly filled.
bool readSheet(const XlsxPackage& package, const std::string& part, const std::vector<std::string>& strings,
               SheetModel& sheet, std::string& reason) {
    pugi::xml_document doc;
    if (!loadXml(package, part, doc, reason)) return false;
    const pugi::xml_node worksheet = doc.document_element();
    if (localName(worksheet) != "worksheet") {
        reason = "The active sheet is no worksheet";
        return false;
    }
    // Where a paste starts comes from the saved selection, not from the cells.
    sheet.current = activeCell(worksheet);
    // A shared formula group is named by its si; the cell carrying ref is its master, and every
    // cell of the group, the master included, is listed as a member.
    std::map<std::string, std::uint64_t> sharedMasters;
    std::map<std::string, std::vector<std::uint64_t>> sharedMembers;
    // Rows and cells without an r attribute take the place after the previous one, as the format
    // allows.
    int previousRow = 0;
    for (pugi::xml_node row = childNamed(worksheet, "sheetData").first_child(); row;
         row = row.next_sibling()) {
        if (localName(row) != "row") continue;
        int r = previousRow + 1;
        if (const pugi::xml_attribute ra = row.attribute("r");
            ra && !parsePositive(ra.value(), kMaxSheetRows, r)) {
            reason = std::string("The sheet has a row numbered \"") + ra.value() + "\", beyond XFD1048576";
            return false;
        }
        // Implicit numbering can still pass the limit, for example an unnumbered row after row
        // 1048576.
        if (r > kMaxSheetRows) {
            reason = "The sheet has rows beyond XFD1048576";
            return false;
        }
        previousRow = r;
        int previousColumn = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (localName(c) != "c") continue;
            // An explicit cell reference wins, its row included; only an unnamed cell takes the
            // next column of its row.
            CellRef at{r, previousColumn + 1};
            if (const pugi::xml_attribute ca = c.attribute("r")) {
                const auto ref = parseCellName(ca.value());
                if (!ref) {
                    reason =
                        std::string("The sheet has a cell named \"") + ca.value() + "\", beyond XFD1048576";
                    return false;
                }
                at = *ref;
            } else if (at.column > kMaxSheetColumns) {
                reason = "Row " + std::to_string(r) + " has cells beyond column XFD";
                return false;
            }
            previousColumn = at.column;
            const std::string name = cellName(at.row, at.column);
            const std::uint64_t key = cellKey(at.row, at.column);

            // The formula text itself is not kept, only the fact that the cell has one and the
            // shared or array grouping.
            SheetCellData cell;
            const pugi::xml_node f = childNamed(c, "f");
            if (f) {
                cell.formula = true;
                const std::string_view ft = f.attribute("t").value();
                // Every shared group member is recorded so the master can later be mapped to the
                // cells that depend on its text.
                if (ft == "shared") {
                    const std::string si = f.attribute("si").value();
                    if (f.attribute("ref")) sharedMasters[si] = key;
                    sharedMembers[si].push_back(key);
                } else if (ft == "array") {
                    CellRef first, last;
                    if (parseRange(f.attribute("ref").value(), first, last))
                        sheet.arrayFormulas.push_back({first, last});
                }
            }
            // A missing <v> is a null node whose text is "", so vt is empty rather than invalid.
            const std::string_view t = c.attribute("t").value();
            const pugi::xml_node v = childNamed(c, "v");
            const std::string_view vt = v.text().get();
            SheetValue& value = cell.value;
            // Inline strings take their text from <is> and ignore any <v>; without <is> the value
            // stays empty.
            if (t == "inlineStr") {
                if (const pugi::xml_node is = childNamed(c, "is")) {
                    value.kind = ValueKind::Text;
                    value.text = itemText(is);
                }
            } else if (!v) {
                // no value: an empty cell, or a formula never computed
            } else if (t == "s") {
                // Digits only and at most ten of them; any other character makes the index
                // invalid.
                std::size_t index = 0;
                bool valid = !vt.empty() && vt.size() <= 10;
                for (char d : vt) {
                    valid = valid && d >= '0' && d <= '9';
                    if (valid) index = index * 10 + static_cast<std::size_t>(d - '0');
                }
                // An index past the shared string table is an error naming the count, for example
                // index 7 when the table holds 5.
                if (!valid || index >= strings.size()) {
                    reason = "Cell " + name + " refers to shared string " + shortQuote(vt) +
                             ", but the workbook has " + std::to_string(strings.size());
                    return false;
                }
                value.kind = ValueKind::Text;
                value.text = strings[index];
            } else if (t == "str" || t == "d") {
                value.kind = ValueKind::Text;
                value.text = unescapeCellText(vt);
            } else if (t == "b") {
                value.kind = ValueKind::Boolean;
                if (vt == "1" || vt == "true") {
                    value.number = 1;
                } else if (vt != "0" && vt != "false") {
                    reason = "Cell " + name + " holds " + shortQuote(vt) + ", which is no boolean";
                    return false;
                }
            } else if (t == "e") {
                // The error code such as "#DIV/0!" is kept as text.
                value.kind = ValueKind::Error;
                value.text = std::string(vt);
            } else if (t.empty() || t == "n") {
                const auto number = parseXmlNumber(vt);
                if (!number) {
                    reason = "Cell " + name + " holds " + shortQuote(vt) + ", which is no number";
                    return false;
                }
                value.kind = ValueKind::Number;
                value.number = *number;
            } else {
                reason = "Cell " + name + " has the unknown type " + shortQuote(t);
                return false;
            }
            // A formula counts as computed only if the file stored a <v> for it.
            cell.hasResult = cell.formula && v;
            // insert_or_assign makes a repeated reference keep its last occurrence, and a later
            // empty occurrence removes an earlier one; cells with neither formula nor value are
            // not stored.
            if (cell.formula || value.kind != ValueKind::Empty) {
                sheet.cells.insert_or_assign(key, std::move(cell));
            } else {
                sheet.cells.erase(key);
            }
        }
    }
    // Counted after all rows, so duplicates replaced above are counted once.
    for (const auto& [key, cell] : sheet.cells)
        if (cell.formula) ++sheet.formulas;
    // Groups without a master, or whose master is their only member, add nothing to
    // sharedFormulas.
    for (const auto& [si, master] : sharedMasters) {
        std::vector<std::uint64_t> others;
        for (std::uint64_t k : sharedMembers[si])
            if (k != master) others.push_back(k);
        if (!others.empty()) sheet.sharedFormulas[master] = std::move(others);
    }
    return true;
}

// Inserts element `name` into parent before the first child whose local name is in `before`, else at the end.
pugi::xml_node insertInOrder(pugi::xml_node parent, const std::string& name,
                             std::initializer_list<std::string_view> before) {
    // Schema order must be kept: the new element goes before the first existing sibling that the
    // schema puts after it, found by local name so prefixes do not matter.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element &&
            std::find(before.begin(), before.end(), localName(c)) != before.end())
            return parent.insert_child_before(name.c_str(), c);
    return parent.append_child(name.c_str());
}

// Collects pugixml's output into one string instead of a stream.
struct XmlText : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// format_raw writes the tree without added indentation, and format_no_declaration stops pugixml
// from adding a declaration of its own.
std::string serialize(const pugi::xml_document& doc) {
    XmlText out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The declaration node, when the part had one, is part of the document and was written with it.
    const bool hasDeclaration = doc.first_child().type() == pugi::node_declaration;
    // Parts parsed without a declaration node get the standard UTF-8 standalone declaration in
    // front.
    if (!hasDeclaration)
        out.bytes.insert(0, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    return out.bytes;
}

// Empties a cell element: no value, no formula, no type; its style and other attributes stay.
void emptyCell(pugi::xml_node c) {
    while (c.first_child()) c.remove_child(c.first_child());
    // Removing every child also removes any <f>, so the cell loses its formula; the r and s
    // attributes stay.
    c.remove_attribute("t");
}

// Replaces whatever the cell held with value, writing child elements with the worksheet's
// namespace prefix so they match their parent.
void writeValue(pugi::xml_node c, const SheetValue& value, const std::string& prefix) {
    // An Empty value ends here, leaving a bare <c> that keeps its place and style.
    emptyCell(c);
    switch (value.kind) {
        case ValueKind::Empty:
            break;
        case ValueKind::Number:
            // formatNumber decides the text of the number; no t attribute is written because
            // numbers are the default type.
            c.append_child((prefix + "v").c_str()).text().set(formatNumber(value.number).c_str());
            break;
        case ValueKind::Boolean:
            c.append_attribute("t").set_value("b");
            // Any nonzero number is true and is written "1", zero "0".
            c.append_child((prefix + "v").c_str()).text().set(value.number != 0 ? "1" : "0");
            break;
        case ValueKind::Error:
            c.append_attribute("t").set_value("e");
            c.append_child((prefix + "v").c_str()).text().set(value.text.c_str());
            break;
        case ValueKind::Text: {
            // Text is always written inline rather than into the shared string table, so that part
            // never has to be rewritten.
            c.append_attribute("t").set_value("inlineStr");
            pugi::xml_node t = c.append_child((prefix + "is").c_str()).append_child((prefix + "t").c_str());
            // xml:space="preserve" keeps leading and trailing spaces of the text when the file is
            // read again.
            t.append_attribute("xml:space").set_value("preserve");
            t.text().set(escapeCellText(value.text).c_str());
            break;
        }
    }
}

// Writes the values of the changed cells into the parsed sheet in place, removes every stored
// formula result and updates the dimension; all other elements and attributes of the part stay as
// they were.
bool rewriteSheet(pugi::xml_document& doc, const SheetModel& sheet,
                  const std::unordered_set<std::uint64_t>& changed, std::string& reason) {
    pugi::xml_node worksheet = doc.document_element();
    if (localName(worksheet) != "worksheet") {
        reason = "The active sheet is no worksheet";
        return false;
    }
    // The prefix is what precedes the local name, so "x:worksheet" gives "x:" and "worksheet"
    // gives "", and new elements are made in the same namespace.
    const std::string elementName = worksheet.name();
    const std::string prefix = elementName.substr(0, elementName.size() - localName(worksheet).size());
    pugi::xml_node data = childNamed(worksheet, "sheetData");
    // A sheet without sheetData gets one before the first element the schema places after it.
    if (!data)
        data = insertInOrder(worksheet, prefix + "sheetData",
                             {"sheetCalcPr",
                              "sheetProtection",
                              "protectedRanges",
                              "scenarios",
                              "autoFilter",
                              "sortState",
                              "dataConsolidate",
                              "customSheetViews",
                              "mergeCells",
                              "phoneticPr",
                              "conditionalFormatting",
                              "dataValidations",
                              "hyperlinks",
                              "printOptions",
                              "pageMargins",
                              "pageSetup",
                              "headerFooter",
                              "rowBreaks",
                              "colBreaks",
                              "customProperties",
                              "cellWatches",
                              "ignoredErrors",
                              "smartTags",
                              "drawing",
                              "legacyDrawing",
                              "legacyDrawingHF",
                              "picture",
                              "oleObjects",
                              "controls",
                              "webPublishItems",
                              "tableParts",
                              "extLst"});

    // Every row and cell gets its explicit place first, so inserting one cannot move the others.
    std::map<int, pugi::xml_node> rows;
    // This pass gives every row and cell an explicit r, so that a row or cell inserted later does
    // not change the implicit numbers of those after it.
    int previousRow = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (localName(row) != "row") continue;
        int r = previousRow + 1;
        // A row whose r does not parse keeps its counted number, because parsePositive leaves r
        // unchanged on failure.
        if (const pugi::xml_attribute ra = row.attribute("r"))
            parsePositive(ra.value(), kMaxSheetRows, r);
        else
            row.append_attribute("r").set_value(r);
        previousRow = r;
        // emplace keeps the first row element when two carry the same number.
        rows.emplace(r, row);
        int previousColumn = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (localName(c) != "c") continue;
            // A cell whose r parses keeps it and sets the column count; otherwise it gets the next
            // column, replacing an unparsable r or adding r in front.
            if (const auto ref = parseCellName(c.attribute("r").value())) {
                previousColumn = ref->column;
            } else {
                ++previousColumn;
                const std::string n = cellName(r, previousColumn);
                if (c.attribute("r"))
                    c.attribute("r").set_value(n.c_str());
                else
                    c.prepend_attribute("r").set_value(n.c_str());
            }
        }
    }

    // Changed keys grouped by row; std::map gives rows in ascending order.
    std::map<int, std::vector<int>> changedByRow;
    for (std::uint64_t key : changed) changedByRow[keyRow(key)].push_back(keyColumn(key));
    for (auto& [r, columns] : changedByRow) {
        // Sorted columns so cells are visited from left to right.
        std::sort(columns.begin(), columns.end());
        pugi::xml_node row;
        if (const auto it = rows.find(r); it != rows.end()) {
            row = it->second;
        } else {
            // A missing row is made only if at least one of its changed cells now has a value.
            bool anyValue = false;
            for (int col : columns) {
                const auto cell = sheet.cells.find(cellKey(r, col));
                anyValue =
                    anyValue || (cell != sheet.cells.end() && cell->second.value.kind != ValueKind::Empty);
            }
            if (!anyValue) continue;  // clearing cells that were never there
            // A new row goes before the next higher row so rows stay ascending; with rows 2 and 5
            // present, row 3 goes before row 5, and after the last row it is appended.
            const auto next = rows.upper_bound(r);
            row = next == rows.end() ? data.append_child((prefix + "row").c_str())
                                     : data.insert_child_before((prefix + "row").c_str(), next->second);
            row.append_attribute("r").set_value(r);
            rows.emplace(r, row);
        }
        // spans is optional, so removing it is always allowed.
        row.remove_attribute("spans");  // a hint of the cells' extent that a new cell would make wrong
        // After the normalizing pass every cell has a parsable r, so this index covers the row's
        // cells by column.
        std::map<int, pugi::xml_node> cells;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling())
            if (localName(c) == "c")
                if (const auto ref = parseCellName(c.attribute("r").value())) cells[ref->column] = c;
        for (int col : columns) {
            const auto cell = sheet.cells.find(cellKey(r, col));
            // A changed key missing from sheet.cells was cleared, so it is written as empty.
            const SheetValue empty;
            const SheetValue& value = cell == sheet.cells.end() ? empty : cell->second.value;
            pugi::xml_node c;
            if (const auto it = cells.find(col); it != cells.end()) {
                c = it->second;
            } else {
                // Clearing a cell that has no element needs no new element.
                if (value.kind == ValueKind::Empty) continue;
                // As with rows, a new cell goes before the next higher column, keeping the row in
                // column order.
                const auto next = cells.upper_bound(col);
                c = next == cells.end() ? row.append_child((prefix + "c").c_str())
                                        : row.insert_child_before((prefix + "c").c_str(), next->second);
                c.append_attribute("r").set_value(cellName(r, col).c_str());
                cells.emplace(col, c);
            }
            // Writing over an existing cell keeps its style but drops any formula it had.
            writeValue(c, value, prefix);
        }
    }

    // Stored results of formulas are stale once cells changed; the file asks for a full calculation instead.
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        // Every formula cell in the sheet, not only the changed ones, loses its <v> and its t; the
        // loop repeats in case a cell holds more than one <v>.
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (localName(c) != "c" || !childNamed(c, "f")) continue;
            for (pugi::xml_node v = childNamed(c, "v"); v; v = childNamed(c, "v")) c.remove_child(v);
            c.remove_attribute("t");
        }
    }

    // first starts at the largest place and last at 0, so last.row stays 0 only when no cell has a
    // formula or a value.
    CellRef first{kMaxSheetRows, kMaxSheetColumns}, last{0, 0};
    // Rows and columns are minimized and maximized apart, giving the bounding box: C1, B2 and D5
    // give B1:D5.
    for (const auto& [key, cell] : sheet.cells) {
        if (!cell.formula && cell.value.kind == ValueKind::Empty) continue;
        first = CellRef{std::min(first.row, keyRow(key)), std::min(first.column, keyColumn(key))};
        last = CellRef{std::max(last.row, keyRow(key)), std::max(last.column, keyColumn(key))};
    }
    // An empty sheet gets "A1", and a single cell its own name without a range.
    std::string extent = "A1";
    if (last.row > 0) {
        extent = cellName(first.row, first.column);
        if (!(first == last)) extent += ":" + cellName(last.row, last.column);
    }
    // A missing dimension goes right after sheetPr, or first when there is none, which is its
    // place in the schema.
    pugi::xml_node dimension = childNamed(worksheet, "dimension");
    if (!dimension) {
        const pugi::xml_node sheetPr = childNamed(worksheet, "sheetPr");
        dimension = sheetPr ? worksheet.insert_child_after((prefix + "dimension").c_str(), sheetPr)
                            : worksheet.prepend_child((prefix + "dimension").c_str());
    }
    if (dimension.attribute("ref"))
        dimension.attribute("ref").set_value(extent.c_str());
    else
        dimension.append_attribute("ref").set_value(extent.c_str());
    return true;
}

}  // namespace

namespace {

// Reads the package relationships for the officeDocument target; with several, the one whose Id
// sorts last wins.
std::string findWorkbookPart(const XlsxPackage& package) {
    std::string part;
    for (const auto& [id, rel] : readRelationships(package, "")) {
        (void)id;
        if (endsWith(rel.type, "/officeDocument")) part = package.find(rel.target);
    }
    // Falls back to the usual xl/workbook.xml when no relationship leads to a found part; an empty
    // result means there is no workbook.
    return part.empty() ? package.find("xl/workbook.xml") : part;
}

// Marks a worksheet's first view as the selected tab, or not.
bool markTabSelected(const XlsxPackage& package, const std::string& part, bool selected,
                     std::map<std::string, std::string>& replaced, std::string& reason) {
    // Loaded with kRewriteFlags because the result replaces the part.
    pugi::xml_document doc;
    if (!loadXml(package, part, doc, reason, kRewriteFlags)) return false;
    pugi::xml_node view = childNamed(childNamed(doc.document_element(), "sheetViews"), "sheetView");
    // A sheet without a view has nothing to unmark or mark; that is no error and the part is left
    // out of replaced.
    if (!view) return true;
    // Removing first means the attribute appears once when selected and not at all otherwise.
    view.remove_attribute("tabSelected");
    if (selected) view.append_attribute("tabSelected").set_value("1");
    replaced[part] = serialize(doc);
    return true;
}

}  // namespace

// Produces a copy of the workbook bytes whose active tab is sheetName, with the tab selection
// moved from the old active sheet to the new one.
bool selectActiveSheet(const std::string& bytes, const std::string& sheetName, std::string& out,
                       std::string& reason) {
    XlsxPackage package;
    if (!package.open(bytes, reason)) return false;
    const std::string workbookPart = findWorkbookPart(package);
    pugi::xml_document doc;
    if (workbookPart.empty() || !loadXml(package, workbookPart, doc, reason, kRewriteFlags)) {
        // Only the missing part gets this message; a parse failure keeps loadXml's reason.
        if (workbookPart.empty()) reason = "The file is a zip package but no workbook";
        return false;
    }
    pugi::xml_node workbook = doc.document_element();
    const auto rels = readRelationships(package, workbookPart);
    std::vector<std::string> names, parts;
    // names and parts are parallel and in sheet order, so a position in them is the tab index
    // activeTab uses.
    for (pugi::xml_node s = childNamed(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
        if (localName(s) != "sheet") continue;
        names.push_back(s.attribute("name").value());
        // A sheet whose relationship is missing gets an empty part, which the tab marking below
        // skips.
        const auto rel = rels.find(prefixedAttribute(s, "id").value());
        parts.push_back(rel == rels.end() ? std::string() : package.find(rel->second.target));
    }
    // The first sheet with exactly this name, compared case-sensitively.
    const auto it = std::find(names.begin(), names.end(), sheetName);
    if (it == names.end()) {
        reason = "The workbook has no sheet " + shortQuote(sheetName);
        return false;
    }
    const int index = static_cast<int>(it - names.begin());
    const std::string name = workbook.name();
    const std::string prefix = name.substr(0, name.size() - localName(workbook).size());
    pugi::xml_node views = childNamed(workbook, "bookViews");
    // bookViews comes before sheets in the schema, so a missing one is placed there.
    if (!views)
        views = workbook.insert_child_before((prefix + "bookViews").c_str(), childNamed(workbook, "sheets"));
    pugi::xml_node view = childNamed(views, "workbookView");
    if (!view) view = views.append_child((prefix + "workbookView").c_str());
    // A missing activeTab means the first sheet, index 0.
    const int previous = view.attribute("activeTab").as_int(0);
    // Already active: the input is returned as it is, with no part rewritten.
    if (previous == index) {
        out = bytes;
        return true;
    }
    std::map<std::string, std::string> replaced;
    if (view.attribute("activeTab"))
        view.attribute("activeTab").set_value(index);
    else
        view.append_attribute("activeTab").set_value(index);
    // firstSheet is the first tab shown in the tab strip; lowering it keeps the new active tab
    // from lying before the strip's start.
    if (view.attribute("firstSheet").as_int(0) > index) view.attribute("firstSheet").set_value(index);
    replaced[workbookPart] = serialize(doc);
    // Two selected tabs would group the sheets, and an edit would change both.
    if (previous >= 0 && static_cast<std::size_t>(previous) < parts.size() &&
        !parts[static_cast<std::size_t>(previous)].empty() &&
        !markTabSelected(package, parts[static_cast<std::size_t>(previous)], false, replaced, reason))
        return false;
    // index came from names, so it is in range; only a missing part is skipped.
    if (!parts[static_cast<std::size_t>(index)].empty() &&
        !markTabSelected(package, parts[static_cast<std::size_t>(index)], true, replaced, reason))
        return false;
    // Only the parts in replaced differ in the copy; nothing is dropped.
    return package.copy(replaced, {}, out, reason);
}

// Fills layout with the parts later rewriting needs and reads the active sheet, or the sheet named
// by sheetName when given, into sheet; both are reset first so no earlier workbook's data remains.
bool readWorkbook(const XlsxPackage& package, WorkbookLayout& layout, SheetModel& sheet, std::string& reason,
                  const std::string* sheetName) {
    layout = WorkbookLayout{};
    sheet = SheetModel{};
    layout.workbookPart = findWorkbookPart(package);
    if (layout.workbookPart.empty()) {
        reason = "The file is a zip package but no workbook";
        return false;
    }
    pugi::xml_document doc;
    if (!loadXml(package, layout.workbookPart, doc, reason)) return false;
    const pugi::xml_node workbook = doc.document_element();
    if (localName(workbook) != "workbook") {
        reason = "The file is a zip package but no workbook";
        return false;
    }
    const auto rels = readRelationships(package, layout.workbookPart);
    for (const auto& [id, rel] : rels) {
        (void)id;
        // With several such relationships the last by Id is kept.
        if (endsWith(rel.type, "/sharedStrings")) layout.sharedStringsPart = package.find(rel.target);
        if (endsWith(rel.type, "/calcChain")) layout.calcChainPart = package.find(rel.target);
    }
    struct Entry {
        std::string name, type, part;
    };
    std::vector<Entry> sheets;
    // All worksheet parts are collected, not only the active one, for otherSheetsHaveFormulas.
    for (pugi::xml_node s = childNamed(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
        if (localName(s) != "sheet") continue;
        Entry e{s.attribute("name").value(), "", ""};
        const auto rel = rels.find(prefixedAttribute(s, "id").value());
        if (rel != rels.end()) {
            e.type = rel->second.type;
            e.part = package.find(rel->second.target);
            if (endsWith(e.type, "/worksheet") && !e.part.empty()) layout.worksheetParts.push_back(e.part);
        }
        sheets.push_back(std::move(e));
    }
    if (sheets.empty()) {
        reason = "The workbook has no sheet";
        return false;
    }
    // Without bookViews or activeTab the first sheet is active.
    int index =
        childNamed(childNamed(workbook, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
    if (sheetName) {
        const auto it =
            std::find_if(sheets.begin(), sheets.end(), [&](const Entry& e) { return e.name == *sheetName; });
        if (it == sheets.end()) {
            reason = "The workbook has no sheet " + shortQuote(*sheetName);
            return false;
        }
        index = static_cast<int>(it - sheets.begin());
    }
    // activeTab comes from the file and may not fit: activeTab 3 with two sheets gives "active
    // sheet 4 does not exist (it has 2)".
    if (index < 0 || static_cast<std::size_t>(index) >= sheets.size()) {
        reason = "The workbook's active sheet " + std::to_string(index + 1) + " does not exist (it has " +
                 std::to_string(sheets.size()) + ")";
        return false;
    }
    const Entry& active = sheets[static_cast<std::size_t>(index)];
    // Chart sheets and other sheet types hold no cells to read.
    if (!endsWith(active.type, "/worksheet")) {
        reason = "The active sheet " + shortQuote(active.name) + " is no worksheet";
        return false;
    }
    if (active.part.empty()) {
        reason = "The workbook has no part for its sheet " + shortQuote(active.name);
        return false;
    }
    layout.sheetPart = active.part;
    layout.sheetName = active.name;
    layout.sheetIndex = index;
    const std::string_view full = childNamed(workbook, "calcPr").attribute("fullCalcOnLoad").value();
    // Only "1" and "true" count as set.
    layout.fullCalcOnLoad = full == "1" || full == "true";

    std::vector<std::string> strings;
    // A workbook without a shared string table is fine as long as no cell refers to one.
    if (!layout.sharedStringsPart.empty() &&
        !readSharedStrings(package, layout.sharedStringsPart, strings, reason))
        return false;
    return readSheet(package, layout.sheetPart, strings, sheet, reason);
}

// Scans the raw bytes of each other worksheet for an <f> element instead of parsing: "f>" or "f "
// directly after '<' or a prefix colon matches "<f>", "<f t=" and "<x:f>", while "</f>" and "ref>"
// do not.
bool otherSheetsHaveFormulas(const XlsxPackage& package, const WorkbookLayout& layout) {
    for (const std::string& part : layout.worksheetParts) {
        if (part == layout.sheetPart) continue;
        std::string bytes, reason;
        // A sheet that cannot be read may hold anything: assume it computes.
        if (!package.read(part, bytes, reason)) return true;
        for (std::size_t at = bytes.find("f>"); at != std::string::npos; at = bytes.find("f>", at + 1))
            if (at > 0 && (bytes[at - 1] == '<' || bytes[at - 1] == ':')) return true;
        for (std::size_t at = bytes.find("f "); at != std::string::npos; at = bytes.find("f ", at + 1))
            if (at > 0 && (bytes[at - 1] == '<' || bytes[at - 1] == ':')) return true;
    }
    return false;
}

// Builds the new package: the rewritten active sheet, a workbook asking for a full calculation on
// load, and no calculation chain; parts not named here are copied unchanged.
bool rewriteWorkbook(const XlsxPackage& package, const WorkbookLayout& layout, const SheetModel& sheet,
                     const std::unordered_set<std::uint64_t>& changed, std::string& out,
                     std::string& reason) {
    std::map<std::string, std::string> replaced;
    std::set<std::string> dropped;

    pugi::xml_document sheetDoc;
    // Parsed afresh from the package with the declaration kept, so the sheet's other content is
    // written back as it was.
    if (!loadXml(package, layout.sheetPart, sheetDoc, reason, kRewriteFlags)) return false;
    if (!rewriteSheet(sheetDoc, sheet, changed, reason)) return false;
    replaced[layout.sheetPart] = serialize(sheetDoc);

    pugi::xml_document book;
    if (!loadXml(package, layout.workbookPart, book, reason, kRewriteFlags)) return false;
    pugi::xml_node workbook = book.document_element();
    // A missing calcPr is placed before the first element the schema puts after it, with the
    // workbook element's own prefix.
    pugi::xml_node calc = childNamed(workbook, "calcPr");
    if (!calc) {
        const std::string name = workbook.name();
        calc = insertInOrder(workbook, name.substr(0, name.size() - localName(workbook).size()) + "calcPr",
                             {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes",
                              "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"});
    }
    // Set in every case, because every formula's stored result was removed from the sheet.
    if (calc.attribute("fullCalcOnLoad"))
        calc.attribute("fullCalcOnLoad").set_value("1");
    else
        calc.append_attribute("fullCalcOnLoad").set_value("1");
    replaced[layout.workbookPart] = serialize(book);

    // The calculation chain lists formula cells in their last order; Excel rebuilds it, a stale one it
    // refuses.
    if (!layout.calcChainPart.empty()) {
        // The chain part is dropped, and the relationship and content type that name it are
        // removed below so nothing points at a missing part.
        dropped.insert(layout.calcChainPart);
        const std::string relsPart = package.find(relationshipsPart(layout.workbookPart));
        pugi::xml_document rels;
        if (!relsPart.empty() && loadXml(package, relsPart, rels, reason, kRewriteFlags)) {
            pugi::xml_node root = rels.document_element();
            // next is taken before remove_child, since a removed node can no longer lead to its
            // sibling.
            for (pugi::xml_node r = root.first_child(); r;) {
                const pugi::xml_node next = r.next_sibling();
                if (localName(r) == "Relationship" && endsWith(r.attribute("Type").value(), "/calcChain"))
                    root.remove_child(r);
                r = next;
            }
            // The relationships part is written back even when no calcChain entry was found in it.
            replaced[relsPart] = serialize(rels);
        }
        const std::string typesPart = package.find("[Content_Types].xml");
        pugi::xml_document types;
        if (!typesPart.empty() && loadXml(package, typesPart, types, reason, kRewriteFlags)) {
            pugi::xml_node root = types.document_element();
            for (pugi::xml_node o = root.first_child(); o;) {
                const pugi::xml_node next = o.next_sibling();
                // Override part names carry a leading slash and are compared without case, as part
                // names in a package are case-insensitive.
                if (localName(o) == "Override" &&
                    equalNoCase(o.attribute("PartName").value(), "/" + layout.calcChainPart))
                    root.remove_child(o);
                o = next;
            }
            replaced[typesPart] = serialize(types);
        }
    }
    // copy writes every part of package, taking replaced parts from the map and leaving out the
    // dropped ones.
    return package.copy(replaced, dropped, out, reason);
}

}  // namespace avz
