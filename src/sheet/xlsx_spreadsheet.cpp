// The program's own spreadsheet: pastes, reads and saves workbooks; formulas are computed by the engine when
// needed.
#include "sheet/xlsx_spreadsheet.h"

#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

namespace avz {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kQuoteChars = 40;

// Wraps the text in double quotes, cut to its first kQuoteChars bytes with "..." added when
// longer: a 50-byte text gives its first 40 bytes plus "...", a 10-byte text is quoted whole.
std::string shortQuote(std::string_view text) {
    std::string s(text.substr(0, kQuoteChars));
    if (text.size() > kQuoteChars) s += "...";
    return "\"" + s + "\"";
}

// Only the last path component is looked at, and its last four characters compare without case:
// "Book.XLS" matches, "book.xlsx" does not (its last four are "xlsx"), and a name shorter than
// four characters never matches.
bool endsWithXls(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xls";
}

}  // namespace

// Reads a whole regular file of at most limit bytes into bytes. O_NONBLOCK keeps the open of a
// FIFO or device from waiting, so the fstat check below can refuse it.
SheetStatus readFile(const std::string& path, std::uint64_t limit, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SheetStatus::failure("Cannot open " + path + ": " + std::strerror(errno));
    struct stat st;
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // then read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return SheetStatus::failure("Cannot open " + path + ": it is no file");
    }
    // Refuses early by the size fstat reports; the MiB figure is integer division, so a limit of
    // 100 MiB reads "100 MiB".
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return SheetStatus::failure("Cannot open " + path + ": it is larger than " +
                                    std::to_string(limit / (1024 * 1024)) + " MiB");
    }
    // Cleared only once the checks pass; a later read failure leaves the bytes read so far in it.
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read cut short by a signal is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return SheetStatus::failure("Cannot read " + path + ": " + std::strerror(e));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // The file can grow after fstat, so the limit is checked again while reading; the total
        // may pass it by up to one buffer before the refusal.
        if (bytes.size() > limit) {
            ::close(fd);
            return SheetStatus::failure("Cannot open " + path + ": it is larger than " +
                                        std::to_string(limit / (1024 * 1024)) + " MiB");
        }
    }
    ::close(fd);
    return SheetStatus::success();
}

namespace {

// libxlsxwriter prints numbers with printf, which follows LC_NUMERIC: a decimal comma would spoil the file.
class CNumericLocale {
public:
    // uselocale switches only the calling thread, and LC_ALL_MASK sets every category to C for the
    // object's lifetime. When newlocale fails nothing is changed, and the destructor does nothing
    // either.
    CNumericLocale() : m_c(newlocale(LC_ALL_MASK, "C", nullptr)) {
        if (m_c) m_previous = uselocale(m_c);
    }
    // The previous locale is put back before the C locale is freed, so the thread is never left on
    // a freed locale.
    ~CNumericLocale() {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    // Copies are deleted so the locale is restored and freed exactly once.
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// The text a cell carries in a TAB file. Booleans keep their value in number, so any nonzero value
// prints "TRUE", and an error prints its stored text.
std::string valueText(const SheetValue& v) {
    switch (v.kind) {
        case ValueKind::Empty:
            return {};
        case ValueKind::Number:
            return formatNumber(v.number);
        case ValueKind::Text:
            return v.text;
        case ValueKind::Boolean:
            return v.number != 0 ? "TRUE" : "FALSE";
        case ValueKind::Error:
            return v.text;
    }
    // Reached only for a kind outside the listed enumerators.
    return {};
}

// Where a paste lands: the number of cells each of its lines places, and whether a cell is among them.
struct PasteShape {
    // The cell where the paste's first line and first column land.
    CellRef from;
    // Lines that place no piece keep width 0.
    std::vector<int> widths;  // per line, from `from`
    // Differences are taken in long so a far-off cell cannot overflow int. Example: from B2 with
    // widths {3,1}, covers(2,4) is true (r 0, c 2 < 3) and covers(3,3) is false (r 1, c 1 is not <
    // 1).
    bool covers(int row, int column) const {
        const long r = static_cast<long>(row) - from.row;
        const long c = static_cast<long>(column) - from.column;
        return r >= 0 && r < static_cast<long>(widths.size()) && c >= 0 &&
               c < widths[static_cast<std::size_t>(r)];
    }
    // Walks only the rows shared by the range and the paste's lines. For each row it compares the
    // range's columns with the span from `from.column` to that line's last pasted column.
    bool touches(const CellRef& first, const CellRef& last) const {
        for (int row = std::max(first.row, from.row);
             row <= last.row && row - from.row < static_cast<int>(widths.size()); ++row) {
            const int lastColumn = from.column + widths[static_cast<std::size_t>(row - from.row)] - 1;
            if (first.column <= lastColumn && last.column >= from.column) return true;
        }
        return false;
    }
    // Each line covers one run of columns starting at from.column, so covering the range's first
    // and last column in every row means covering all between. Example: B2:D3 against a paste from
    // A1 with widths {5,5,5} is fully covered.
    bool coversAll(const CellRef& first, const CellRef& last) const {
        for (int row = first.row; row <= last.row; ++row)
            if (!covers(row, first.column) || !covers(row, last.column)) return false;
        return true;
    }
};

// Checks a table before anything is placed, so a refused paste changes nothing.
SheetStatus shapePaste(const std::string& text, const CellRef& from, PasteShape& shape) {
    // Size and encoding are checked before any piece is looked at, so the walk below sees only
    // valid UTF-8 within the limit.
    if (text.size() > kMaxTableTextBytes)
        return SheetStatus::failure("The pasted table is larger than " +
                                    std::to_string(kMaxTableTextBytes / (1024 * 1024)) + " MiB");
    // The position invalidUtf8At returns is quoted in the message as it stands.
    if (const auto bad = invalidUtf8At(text))
        return SheetStatus::failure("The pasted table is no UTF-8 text (byte " + std::to_string(*bad) + ")");
    // The shape is reset so one reused for another paste describes only this one.
    shape.from = from;
    shape.widths.clear();
    std::string problem;
    // A piece that breaks a limit sets problem and returns false; the status is made from problem
    // once the walk ends.
    forEachPastedPiece(text, [&](int rowOffset, int columnOffset, std::string_view piece) {
        // Sums are taken in long so the offset plus the start cell cannot overflow. Example: a
        // paste from A1048576 whose second line has a piece gets rowOffset 1 and fails as "its row
        // 2, column 1 from A1048576".
        const long row = static_cast<long>(from.row) + rowOffset;
        const long column = static_cast<long>(from.column) + columnOffset;
        if (row > kMaxSheetRows || column > kMaxSheetColumns) {
            problem = "The pasted table reaches beyond XFD1048576 (its row " + std::to_string(rowOffset + 1) +
                      ", column " + std::to_string(columnOffset + 1) + " from " +
                      cellName(from.row, from.column) + ")";
            return false;
        }
        if (piece.size() > kMaxCellTextBytes) {
            problem = "The pasted text for cell " +
                      cellName(static_cast<int>(row), static_cast<int>(column)) + " has " +
                      std::to_string(piece.size()) + " bytes, more than a cell holds (" +
                      std::to_string(kMaxCellTextBytes) + ")";
            return false;
        }
        // Lines skipped over get width 0. The piece seen last in a line sets its width, so
        // "a\tb\tc" on the first line gives width 3.
        if (static_cast<std::size_t>(rowOffset) >= shape.widths.size())
            shape.widths.resize(static_cast<std::size_t>(rowOffset) + 1, 0);
        shape.widths[static_cast<std::size_t>(rowOffset)] = columnOffset + 1;
        return true;
    });
    if (!problem.empty()) return SheetStatus::failure(problem);
    return SheetStatus::success();
}

// Places a checked table into a sheet; changed collects the cells it wrote or cleared.
void placePaste(const std::string& text, const CellRef& from, SheetModel& sheet,
                std::unordered_set<std::uint64_t>* changed) {
    // Nothing here checks limits; callers run shapePaste on the same text first. The callback
    // always returns true.
    forEachPastedPiece(text, [&](int rowOffset, int columnOffset, std::string_view piece) {
        const std::uint64_t key = cellKey(from.row + rowOffset, from.column + columnOffset);
        const PastePiece p = classifyPiece(piece);
        const auto old = sheet.cells.find(key);
        // Both branches below remove the formula, so the count drops first; that keeps
        // sheet.formulas equal to the number of formula cells.
        if (old != sheet.cells.end() && old->second.formula) --sheet.formulas;
        if (p.kind == PastePiece::Kind::Clear) {
            if (old != sheet.cells.end()) sheet.cells.erase(old);
        } else {
            SheetCellData cell;
            if (p.kind == PastePiece::Kind::Number) {
                cell.value.kind = ValueKind::Number;
                cell.value.number = p.number;
            } else {
                cell.value.kind = ValueKind::Text;
                cell.value.text = std::string(p.text);
            }
            // The whole cell is replaced, so any formula flag and old result of the cell go with
            // it.
            sheet.cells.insert_or_assign(key, std::move(cell));
        }
        // Cleared cells are recorded as well as written ones.
        if (changed) changed->insert(key);
        return true;
    });
}

std::string randomSuffix() {
    // One generator per thread, seeded once from random_device on its first use in that thread.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char* kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    // Eight characters, each picked from the 36 in kChars by taking the generator's output modulo
    // 36.
    for (int i = 0; i < 8; ++i) s += kChars[generator() % 36];
    return s;
}

}  // namespace

// Writes to a hidden temporary file in the same folder and renames it onto path, so path shows
// either the old or the whole new content. It must be the same folder, since a rename cannot cross
// file systems.
SheetStatus writeFileAtomically(const std::string& path, const std::string& bytes, ExistingFile existing) {
    if (path.empty()) return SheetStatus::failure("No file name to save to");
    const fs::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return SheetStatus::failure(path + " names no file");
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat old;
    // lstat does not follow a symbolic link: a link at path counts as existing, is judged by its
    // own mode, and is the name the rename replaces.
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && existing == ExistingFile::Refuse)
        return SheetStatus::failure("The file " + path + " already exists");
    if (exists && S_ISDIR(old.st_mode)) return SheetStatus::failure(path + " is a folder");

    std::string temp;
    int fd = -1;
    // O_EXCL means an existing name is never reused. Only EEXIST gets another name, at most 100
    // times; any other error stops, and errno from the last open is reported.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder / ("." + name + "." + randomSuffix() + ".tmp")).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return SheetStatus::failure("Cannot save " + path + ": " + std::strerror(errno));
    // Closes the descriptor if still open and removes the temporary file, so a failed save leaves
    // nothing behind.
    auto fail = [&](const std::string& why) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return SheetStatus::failure("Cannot save " + path + ": " + why);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure so the loop cannot spin forever.
        if (n <= 0) return fail(n < 0 ? std::strerror(errno) : "nothing written");
        done += static_cast<std::size_t>(n);
    }
    // A replaced regular file keeps its permission bits; otherwise the new file has 0666 less the
    // umask. A failure here is ignored.
    if (exists && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before a name points to it, or a crash could leave path naming
    // an empty or partial file.
    if (::fsync(fd) != 0) return fail(std::strerror(errno));
    const int closed = ::close(fd);
    // Marked closed so fail below does not close it a second time.
    fd = -1;
    if (closed != 0) return fail(std::strerror(errno));

    // rename replaces any file at path in one step. The other branch uses RENAME_NOREPLACE, which
    // fails with EEXIST when the name is taken, even if it was taken after the lstat above.
    if (existing == ExistingFile::Replace) {
        if (::rename(temp.c_str(), path.c_str()) != 0) return fail(std::strerror(errno));
    } else if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return fail("the file already exists");
        // EINVAL and ENOSYS mean the kernel or file system lacks RENAME_NOREPLACE; only these lead
        // on to the hard link below.
        if (errno != EINVAL && errno != ENOSYS) return fail(std::strerror(errno));
        // A file system without exclusive rename: a hard link is just as exclusive.
        if (::link(temp.c_str(), path.c_str()) != 0)
            return fail(errno == EEXIST ? "the file already exists" : std::strerror(errno));
        ::unlink(temp.c_str());
    }
    // Syncing the folder makes the new name itself durable. Failures are ignored, since the file
    // is already in place by now.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return SheetStatus::success();
}

XlsxSpreadsheet::XlsxSpreadsheet(XlsxOptions options) : m_options(std::move(options)) {}

// quit also removes the temporary folder and every file left in it.
XlsxSpreadsheet::~XlsxSpreadsheet() {
    quit();
}

// The engine comes from the option when set, otherwise from the kEngineVariable environment
// variable, and either may be null. Always succeeds: an unusable engine is reported only when a
// formula has to be computed.
SheetStatus XlsxSpreadsheet::create() {
    m_running = true;
    const char* setting =
        m_options.engineSetting ? m_options.engineSetting->c_str() : std::getenv(kEngineVariable);
    m_engine = findSheetEngine(setting, std::getenv("PATH"));
    return SheetStatus::success();
}

// Hiding always succeeds and showing is always refused; before create, the reason comes from
// ready().
SheetStatus XlsxSpreadsheet::setVisible(bool visible) {
    if (!m_running) return ready();
    if (visible) return SheetStatus::failure("This spreadsheet has no window to show");
    return SheetStatus::success();
}

// The running check comes first, so before create the message never speaks of a missing workbook.
SheetStatus XlsxSpreadsheet::ready() const {
    if (!m_running) return SheetStatus::failure("The spreadsheet was not started");
    if (m_kind == Kind::None) return SheetStatus::failure("No workbook is open");
    return SheetStatus::success();
}

// Returns to having no workbook. Results count as current because an empty sheet has nothing to
// compute. The work folder, the engine and m_serial are kept.
void XlsxSpreadsheet::dropWorkbook() {
    m_kind = Kind::None;
    m_name.clear();
    m_package.reset();
    m_layout = WorkbookLayout{};
    m_sheet = SheetModel{};
    m_changed.clear();
    m_resultsCurrent = true;
}

// The new workbook has no package, so it is written through libxlsxwriter or as TAB text.
SheetStatus XlsxSpreadsheet::addWorkbook() {
    if (!m_running) return ready();
    dropWorkbook();
    m_kind = Kind::New;
    m_name = "Book1";
    return SheetStatus::success();
}

// The path doubles as the workbook's name in messages.
SheetStatus XlsxSpreadsheet::openWorkbook(const std::string& path) {
    if (!m_running) return ready();
    std::string bytes;
    if (SheetStatus s = readFile(path, kMaxWorkbookFileBytes, bytes); !s) return s;
    return openBytes(std::move(bytes), path);
}

// Picks the reader by the first bytes. A zip becomes an opened package, a known eight-byte
// signature is refused with the message below, and anything else must be UTF-8 TAB text. Input
// shorter than a signature compares unequal and falls through.
SheetStatus XlsxSpreadsheet::openBytes(std::string bytes, const std::string& name) {
    if (!m_running) return ready();
    auto cannot = [&](const std::string& why) {
        return SheetStatus::failure("Cannot open " + name + ": " + why);
    };
    if (bytes.size() > kMaxWorkbookFileBytes)
        return cannot("it is larger than " + std::to_string(kMaxWorkbookFileBytes / (1024 * 1024)) + " MiB");
    static const char kZip[] = "PK\x03\x04";
    static const char kEmptyZip[] = "PK\x05\x06";
    static const char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // Each compare takes the four leading bytes against the four-character literal.
    if (bytes.compare(0, 4, kZip) == 0 || bytes.compare(0, 4, kEmptyZip) == 0) {
        auto package = std::make_unique<XlsxPackage>();
        std::string reason;
        WorkbookLayout layout;
        SheetModel sheet;
        // Package and sheet are read into locals, so a damaged file leaves the open workbook
        // untouched.
        if (!package->open(std::move(bytes), reason) || !readWorkbook(*package, layout, sheet, reason))
            return cannot(reason);
        dropWorkbook();
        m_kind = Kind::Opened;
        m_name = name;
        m_package = std::move(package);
        m_layout = std::move(layout);
        m_sheet = std::move(sheet);
        // A workbook that asks for full calculation on load starts with stale results, so the
        // first formula read makes the engine compute.
        m_resultsCurrent = !m_layout.fullCalcOnLoad;
        return SheetStatus::success();
    }
    if (bytes.compare(0, 8, std::string(kCompound, 8)) == 0)
        return cannot("it is an Excel 97-2003 workbook, which this program cannot read; save it as .xlsx");
    // The program's own ".xls" files are TAB text.
    std::string_view text(bytes);
    // A three-byte prefix is dropped before the UTF-8 check and the paste.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (invalidUtf8At(text)) return cannot("it is neither an .xlsx workbook nor a TAB text");
    PasteShape shape;
    // Shaping and placing use the same default CellRef as origin, so the checks cover exactly the
    // cells that are placed.
    const std::string table(text);
    if (SheetStatus s = shapePaste(table, CellRef{}, shape); !s) return cannot(s.reason());
    SheetModel sheet;
    placePaste(table, CellRef{}, sheet, nullptr);
    dropWorkbook();
    // TAB text becomes a new workbook under the file's name; saving it never goes through a
    // package.
    m_kind = Kind::New;
    m_name = name;
    m_sheet = std::move(sheet);
    return SheetStatus::success();
}

// Pastes at the current cell. All checks happen before placePaste, so a refused paste changes
// nothing.
SheetStatus XlsxSpreadsheet::paste(const std::string& text) {
    if (SheetStatus s = ready(); !s) return s;
    PasteShape shape;
    if (SheetStatus s = shapePaste(text, m_sheet.current, shape); !s) return s;
    // A formula others share, or part of an array formula, cannot be pasted over alone: that breaks the
    // others.
    for (const auto& [master, members] : m_sheet.sharedFormulas) {
        // Example: master B2 shared by B3 and B4. Pasting B2:B3 covers B2 but not B4 and is
        // refused; pasting B2:B4 is accepted.
        if (!shape.covers(keyRow(master), keyColumn(master))) continue;
        for (std::uint64_t k : members)
            if (!shape.covers(keyRow(k), keyColumn(k)))
                return SheetStatus::failure(
                    "The paste would overwrite cell " + cellName(keyRow(master), keyColumn(master)) +
                    ", whose formula cell " + cellName(keyRow(k), keyColumn(k)) + " and others share");
    }
    // An array formula may be left alone or covered whole; a paste that touches only part of it is
    // refused.
    for (const auto& [first, last] : m_sheet.arrayFormulas)
        if (shape.touches(first, last) && !shape.coversAll(first, last))
            return SheetStatus::failure("The paste would change part of the array formula in " +
                                        cellName(first.row, first.column) + ":" +
                                        cellName(last.row, last.column));
    // Changed cells are tracked only for opened workbooks, whose package is later rewritten from
    // that set.
    placePaste(text, m_sheet.current, m_sheet, m_kind == Kind::Opened ? &m_changed : nullptr);
    // Entries whose master was overwritten no longer describe a formula and are dropped; the same
    // goes for array formulas pasted over whole.
    for (auto it = m_sheet.sharedFormulas.begin(); it != m_sheet.sharedFormulas.end();)
        it = shape.covers(keyRow(it->first), keyColumn(it->first)) ? m_sheet.sharedFormulas.erase(it)
                                                                   : std::next(it);
    std::erase_if(m_sheet.arrayFormulas,
                  [&](const auto& range) { return shape.coversAll(range.first, range.second); });
    // Results go stale once any line was placed; a paste that placed nothing keeps them.
    if (!shape.widths.empty()) m_resultsCurrent = false;
    return SheetStatus::success();
}

// Reads a cell as a 32-bit integer, from a number or from text holding digits. Reading a formula
// whose results are stale or missing first has the engine recompute the workbook.
SheetCell XlsxSpreadsheet::cell(int row, int column) {
    SheetCell result;
    if (SheetStatus s = ready(); !s) {
        result.status = s;
        return result;
    }
    // Rows and columns count from 1, up to kMaxSheetRows and kMaxSheetColumns.
    if (row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns) {
        result.status = SheetStatus::failure("There is no cell at row " + std::to_string(row) + ", column " +
                                             std::to_string(column));
        return result;
    }
    const std::string name = cellName(row, column);
    auto it = m_sheet.cells.find(cellKey(row, column));
    if (it == m_sheet.cells.end()) {
        result.status = SheetStatus::failure("Cell " + name + " is empty");
        return result;
    }
    if (it->second.formula && (!m_resultsCurrent || !it->second.hasResult)) {
        if (SheetStatus s = recalculate(); !s) {
            result.status = s;
            return result;
        }
        // Looked up again after recalculate rather than reusing the iterator; a formula still
        // without a result is reported as uncomputed.
        it = m_sheet.cells.find(cellKey(row, column));
        if (it == m_sheet.cells.end() || !it->second.hasResult) {
            result.status = SheetStatus::failure("The spreadsheet engine left the formula in cell " + name +
                                                 " uncomputed");
            return result;
        }
    }
    const SheetValue& v = it->second.value;
    auto fail = [&](const std::string& why) {
        result.status = SheetStatus::failure(why);
        return result;
    };
    switch (v.kind) {
        case ValueKind::Empty:
            return fail("Cell " + name + " is empty");
        case ValueKind::Boolean:
            return fail("Cell " + name + " holds " + (v.number != 0 ? "TRUE" : "FALSE") + ", not a number");
        case ValueKind::Error:
            return fail("Cell " + name + " holds the error " + v.text);
        case ValueKind::Number: {
            // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3. The check is
            // negated so NaN, for which every comparison is false, is refused too.
            const double r = std::round(v.number);
            if (!(r >= std::numeric_limits<std::int32_t>::min() &&
                  r <= std::numeric_limits<std::int32_t>::max()))
                return fail("Cell " + name + " holds " + formatNumber(v.number) +
                            ", beyond the 32-bit range");
            result.value = static_cast<std::int32_t>(r);
            return result;
        }
        case ValueKind::Text: {
            // Only spaces are trimmed, then one optional sign. Examples: " -42 " reads as -42, "+"
            // alone is no number, and "1e3" is no number.
            std::string_view t = v.text;
            while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
            while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
            bool negative = false;
            if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
                negative = t.front() == '-';
                t.remove_prefix(1);
            }
            // Digit strings longer than 30 characters count as no number.
            bool integer = !t.empty() && t.size() <= 30;
            std::int64_t magnitude = 0;
            bool tooLarge = false;
            for (char c : t) {
                integer = integer && c >= '0' && c <= '9';
                if (!integer) break;
                // The cap at 2^40 keeps magnitude * 10 from overflowing on long digit runs, and
                // any value past 2^32 sets tooLarge. Example: "2147483648" is under 2^32 but above
                // the int32 maximum, so it is refused below; "-2147483648" is accepted.
                magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), std::int64_t{1} << 40);
                tooLarge = tooLarge || magnitude > (std::int64_t{1} << 32);
            }
            if (!integer)
                return fail("Cell " + name + " holds the text " + shortQuote(v.text) + ", not a number");
            const std::int64_t value = negative ? -magnitude : magnitude;
            if (tooLarge || value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max())
                return fail("Cell " + name + " holds " + shortQuote(v.text) + ", beyond the 32-bit range");
            result.value = static_cast<std::int32_t>(value);
            return result;
        }
    }
    return fail("Cell " + name + " cannot be read");
}

// Made once per object and reused until quit removes it. TMPDIR is used when set and non-empty,
// else /tmp, and mkdtemp fills in the XXXXXX in place.
SheetStatus XlsxSpreadsheet::workDir(std::string& dir) {
    if (m_workDir.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/avz-sheet-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return SheetStatus::failure("Cannot make a temporary folder: " +
                                        std::string(std::strerror(errno)));
        m_workDir = pattern;
    }
    dir = m_workDir;
    return SheetStatus::success();
}

// Renders the workbook, has the engine compute a copy, and takes the formula results from that
// copy.
SheetStatus XlsxSpreadsheet::recalculate() {
    if (m_engine.kind == EngineKind::None)
        return SheetStatus::failure(m_engine.problem.empty() ? kNoEngineReason : m_engine.problem);
    std::string dir;
    if (SheetStatus s = workDir(dir); !s) return s;
    std::string bytes;
    if (SheetStatus s = renderXlsx(bytes); !s) return s;
    // The serial gives every run fresh file names within the work folder.
    const std::string serial = std::to_string(++m_serial);
    const std::string input = dir + "/workbook" + serial + ".xlsx";
    const std::string output = dir + "/computed" + serial + ".xlsx";
    std::error_code ec;
    // Both files are removed however the function returns, whether or not they were ever made.
    struct Cleanup {
        std::string a, b;
        ~Cleanup() {
            std::error_code e;
            fs::remove(a, e);
            fs::remove(b, e);
        }
    } cleanup{input, output};
    if (SheetStatus s = writeFileAtomically(input, bytes, ExistingFile::Replace); !s) return s;
    if (SheetStatus s =
            runSheetEngine(m_engine, dir, input, output, m_options.engineTimeoutMs, m_options.pump);
        !s)
        return s;
    std::string computed;
    if (SheetStatus s = readFile(output, kMaxWorkbookFileBytes, computed); !s) return s;
    XlsxPackage package;
    WorkbookLayout layout;
    SheetModel sheet;
    std::string reason;
    if (!package.open(std::move(computed), reason) ||
        !readWorkbook(package, layout, sheet, reason, &m_layout.sheetName))
        return SheetStatus::failure("The workbook the spreadsheet engine computed cannot be read: " + reason);
    // Only formula cells take results. A cell missing from the computed copy is marked without a
    // result; a plain value there counts as a result.
    for (auto& [key, cell] : m_sheet.cells) {
        if (!cell.formula) continue;
        const auto found = sheet.cells.find(key);
        if (found == sheet.cells.end()) {
            cell.hasResult = false;
            continue;
        }
        cell.value = found->second.value;
        cell.hasResult = !found->second.formula || found->second.hasResult;
    }
    // Set even when some cells got no result; cell() checks hasResult apart from this flag.
    m_resultsCurrent = true;
    return SheetStatus::success();
}

// A new workbook is built by libxlsxwriter; an opened one is its package rewritten with the cells
// in m_changed.
SheetStatus XlsxSpreadsheet::renderXlsx(std::string& bytes) {
    if (m_kind == Kind::New) return renderNew(bytes);
    std::string reason;
    if (!rewriteWorkbook(*m_package, m_layout, m_sheet, m_changed, bytes, reason))
        return SheetStatus::failure("The workbook cannot be written: " + reason);
    return SheetStatus::success();
}

// libxlsxwriter writes to a file, so the workbook goes to the work folder and is read back; the
// file is removed on every return.
SheetStatus XlsxSpreadsheet::renderNew(std::string& bytes) {
    std::string dir;
    if (SheetStatus s = workDir(dir); !s) return s;
    const std::string file = dir + "/new" + std::to_string(++m_serial) + ".xlsx";
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code e;
            fs::remove(path, e);
        }
    } cleanup{file};
    lxw_error error = LXW_NO_ERROR;
    {
        // Scoped to writing and closing the workbook, which is when libxlsxwriter prints numbers.
        CNumericLocale numbers;
        lxw_workbook_options options{};
        options.tmpdir = dir.data();
        lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
        if (book == nullptr) return SheetStatus::failure("The workbook cannot be written in " + dir);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (const auto& [key, cell] : m_sheet.cells) {
            // After the first write error the remaining cells are skipped, but the workbook is
            // still closed to release it.
            if (error != LXW_NO_ERROR) break;
            // Keys count rows and columns from 1, libxlsxwriter from 0, so B3 becomes row 2,
            // column 1.
            const auto row = static_cast<lxw_row_t>(keyRow(key) - 1);
            const auto column = static_cast<lxw_col_t>(keyColumn(key) - 1);
            const SheetValue& v = cell.value;
            switch (v.kind) {
                case ValueKind::Empty:
                    break;
                case ValueKind::Number:
                    error = worksheet_write_number(sheet, row, column, v.number, nullptr);
                    break;
                case ValueKind::Boolean:
                    error = worksheet_write_boolean(sheet, row, column, v.number != 0, nullptr);
                    break;
                case ValueKind::Text:
                case ValueKind::Error:
                    // Errors are written as strings, so in the file they are text, not error
                    // values.
                    error =
                        worksheet_write_string(sheet, row, column, escapeCellText(v.text).c_str(), nullptr);
                    break;
            }
        }
        const CellRef at = m_sheet.current;
        // A current cell that differs from the default CellRef becomes the single selected cell.
        if (error == LXW_NO_ERROR && !(at == CellRef{}))
            worksheet_set_selection(sheet, static_cast<lxw_row_t>(at.row - 1),
                                    static_cast<lxw_col_t>(at.column - 1), static_cast<lxw_row_t>(at.row - 1),
                                    static_cast<lxw_col_t>(at.column - 1));
        const lxw_error closed = workbook_close(book);
        // The close error is reported only when no write error came first.
        if (error == LXW_NO_ERROR) error = closed;
    }
    if (error != LXW_NO_ERROR)
        return SheetStatus::failure(std::string("The workbook cannot be written: ") + lxw_strerror(error));
    return readFile(file, kMaxWorkbookFileBytes, bytes);
}

// Writes the sheet as TAB-separated lines ending in CR LF. Workbooks with formulas are refused,
// since the text holds only values.
SheetStatus XlsxSpreadsheet::renderText(std::string& bytes) const {
    std::vector<std::uint64_t> keys;
    keys.reserve(m_sheet.cells.size());
    int rows = 0, columns = 0;
    for (const auto& [key, cell] : m_sheet.cells) {
        if (cell.formula) return SheetStatus::failure("A workbook with formulas can only be saved as .xlsx");
        if (cell.value.kind == ValueKind::Empty) continue;
        keys.push_back(key);
        rows = std::max(rows, keyRow(key));
        columns = std::max(columns, keyColumn(key));
    }
    // Every line carries as many TABs as there are columns, plus CR LF, so rows * (columns + 2) is
    // the least the text can take; cell text comes on top.
    if (static_cast<std::uint64_t>(rows) * (static_cast<std::uint64_t>(columns) + 2) > kMaxTableTextBytes)
        return SheetStatus::failure("The sheet is too large for a .xls text: " + std::to_string(rows) +
                                    " rows of " + std::to_string(columns) + " columns");
    // The walk below takes keys in row order, columns ascending within a row, as the sort leaves
    // them.
    std::sort(keys.begin(), keys.end());
    bytes.clear();
    std::size_t next = 0;
    for (int r = 1; r <= rows; ++r) {
        int column = 1;
        for (; next < keys.size() && keyRow(keys[next]) == r; ++next) {
            const int c = keyColumn(keys[next]);
            // TABs fill the gap from the last column written. Example: A1 "a", C1 "c", B2 "b" give
            // columns 3 and the lines "a\t\tc\t" and "\tb\t\t", each followed by CR LF.
            bytes.append(static_cast<std::size_t>(c - column), '\t');
            const std::string text = valueText(m_sheet.cells.at(keys[next]).value);
            if (text.find_first_of("\t\r\n") != std::string::npos)
                return SheetStatus::failure("Cell " + cellName(r, c) +
                                            " holds a TAB or a line break, which a .xls text cannot carry");
            bytes += text;
            column = c;
        }
        bytes.append(static_cast<std::size_t>(columns - column + 1), '\t');
        bytes += "\r\n";
        // Checked after each line, since cell text was not counted in the estimate; on failure
        // bytes keeps the partial text.
        if (bytes.size() > kMaxTableTextBytes)
            return SheetStatus::failure("The sheet is too large for a .xls text (more than " +
                                        std::to_string(kMaxTableTextBytes / (1024 * 1024)) + " MiB)");
    }
    return SheetStatus::success();
}

// Bytes to save as .xlsx. Formulas are computed by the engine only for an opened workbook that has
// formulas in this sheet or another; in every other case the rendered bytes are saved as they are.
SheetStatus XlsxSpreadsheet::computedWorkbook(std::string& bytes) {
    if (SheetStatus s = renderXlsx(bytes); !s) return s;
    if (m_kind != Kind::Opened) return SheetStatus::success();
    if (m_sheet.formulas == 0 && !otherSheetsHaveFormulas(*m_package, m_layout))
        return SheetStatus::success();
    // Without an engine the file asks the next spreadsheet to compute on opening; a setting that names no
    // usable engine is an error the user made and hears about.
    if (m_engine.kind == EngineKind::None)
        return m_engine.problem.empty() ? SheetStatus::success() : SheetStatus::failure(m_engine.problem);
    std::string dir;
    if (SheetStatus s = workDir(dir); !s) return s;
    const std::string serial = std::to_string(++m_serial);
    const std::string input = dir + "/save" + serial + ".xlsx";
    const std::string output = dir + "/saved" + serial + ".xlsx";
    struct Cleanup {
        std::string a, b;
        ~Cleanup() {
            std::error_code e;
            fs::remove(a, e);
            fs::remove(b, e);
        }
    } cleanup{input, output};
    if (SheetStatus s = writeFileAtomically(input, bytes, ExistingFile::Replace); !s) return s;
    if (SheetStatus s =
            runSheetEngine(m_engine, dir, input, output, m_options.engineTimeoutMs, m_options.pump);
        !s)
        return s;
    std::string computed, reason;
    if (SheetStatus s = readFile(output, kMaxWorkbookFileBytes, computed); !s) return s;
    // gnumeric makes the first sheet active; the workbook is to open where it did.
    if (!selectActiveSheet(computed, m_layout.sheetName, bytes, reason))
        return SheetStatus::failure("The workbook the spreadsheet engine computed cannot be read: " + reason);
    return SheetStatus::success();
}

// The bytes the name's extension calls for, rendered as they stand, without the engine computing
// formulas.
SheetStatus XlsxSpreadsheet::render(const std::string& name, std::string& bytes) {
    if (SheetStatus s = ready(); !s) return s;
    return endsWithXls(name) ? renderText(bytes) : renderXlsx(bytes);
}

SheetStatus XlsxSpreadsheet::saveAs(const std::string& path, ExistingFile existing) {
    if (SheetStatus s = ready(); !s) return s;
    if (path.empty()) return SheetStatus::failure("No file name to save to");
    struct stat st;
    // Refused before any work; the final rename refuses again should the name be taken meanwhile.
    if (existing == ExistingFile::Refuse && ::lstat(path.c_str(), &st) == 0)
        return SheetStatus::failure("The file " + path + " already exists");
    std::string bytes;
    // .xls names get TAB text; every other name gets the computed workbook.
    if (SheetStatus s = endsWithXls(path) ? renderText(bytes) : computedWorkbook(bytes); !s) return s;
    return writeFileAtomically(path, bytes, existing);
}

// Calling it again does nothing more, since the folder name is cleared once removed.
void XlsxSpreadsheet::quit() {
    dropWorkbook();
    if (!m_workDir.empty()) {
        std::error_code ec;
        // Removal errors are ignored, so leftovers in the folder do not stop shutdown.
        fs::remove_all(m_workDir, ec);
        m_workDir.clear();
    }
    m_running = false;
}

// The stored value as it stands: no ready check, no recalculation, and a default SheetValue for a
// missing cell.
SheetValue XlsxSpreadsheet::value(int row, int column) const {
    const auto it = m_sheet.cells.find(cellKey(row, column));
    return it == m_sheet.cells.end() ? SheetValue{} : it->second.value;
}

bool XlsxSpreadsheet::isFormula(int row, int column) const {
    const auto it = m_sheet.cells.find(cellKey(row, column));
    return it != m_sheet.cells.end() && it->second.formula;
}

CellRef XlsxSpreadsheet::currentCell() const {
    return m_sheet.current;
}

}  // namespace avz
