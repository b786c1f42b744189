// Reading and copying workbook packages with libzip, within the limits.
#include "sheet/xlsx_package.h"

#include <zip.h>

#include <memory>

namespace avz {

namespace {

// libzip's message for the error.
std::string zipError(zip_error_t* error) {
    return zip_error_strerror(error);
}

// Lets unique_ptr free the target buffer source whenever copy returns.
struct ZipSourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// Rounds down to whole MiB.
std::string mib(std::uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

}  // namespace

// zip_discard closes the archive without writing anything.
XlsxPackage::~XlsxPackage() {
    if (m_zip) zip_discard(m_zip);
}

// A package already open is discarded first, so open may be called again. The buffer source reads
// m_bytes without copying it (freep 0), so m_bytes must outlive m_zip.
bool XlsxPackage::open(std::string bytes, std::string& reason) {
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    m_bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
    if (source == nullptr) {
        reason = "The workbook cannot be read: " + zipError(&error);
        zip_error_fini(&error);
        return false;
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (m_zip == nullptr) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // open it belongs to m_zip.
        zip_source_free(source);
        reason = "The workbook is no valid zip package: " + zipError(&error);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count > kMaxPackageEntries) {
        reason = "The workbook has " + std::to_string(count) + " parts, more than " +
                 std::to_string(kMaxPackageEntries) + " that a workbook may have";
        zip_discard(m_zip);
        m_zip = nullptr;
        return false;
    }
    return true;
}

// Finds a name regardless of case and returns it as stored: "xl/workbook.xml" may give
// "xl/Workbook.xml". Returns an empty string when nothing matches or no package is open.
std::string XlsxPackage::find(std::string_view name) const {
    if (!m_zip || name.empty()) return {};
    const std::string n(name);
    const zip_int64_t index = zip_name_locate(m_zip, n.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return {};
    const char* stored = zip_get_name(m_zip, static_cast<zip_uint64_t>(index), 0);
    return stored ? std::string(stored) : std::string();
}

// On any failure, out ends up empty and reason says why.
bool XlsxPackage::read(std::string_view name, std::string& out, std::string& reason) const {
    out.clear();
    const std::string n(name);
    const zip_int64_t index = m_zip ? zip_name_locate(m_zip, n.c_str(), ZIP_FL_NOCASE) : -1;
    if (index < 0) {
        reason = "The workbook has no part " + n;
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        reason = "The workbook's part " + n + " cannot be read: " + zip_strerror(m_zip);
        return false;
    }
    // The declared size is checked against the limit before anything is allocated.
    if (st.size > kMaxPartBytes) {
        reason = "The workbook's part " + n + " is larger than " + mib(kMaxPartBytes);
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        reason = "The workbook's part " + n + " cannot be read: " + zip_strerror(m_zip);
        return false;
    }
    // The size in the directory is only a claim: read no more than the limit whatever it said.
    out.resize(static_cast<std::size_t>(st.size) + 1);
    std::size_t got = 0;
    bool failed = false;
    // The buffer is one byte larger than the declared size. If it fills up, the data is longer
    // than declared, and reading stops with a failure instead of going on.
    for (;;) {
        if (got == out.size()) {
            failed = true;
            reason = "The workbook's part " + n + " is longer than its directory says";
            break;
        }
        const zip_int64_t r = zip_fread(file, out.data() + got, out.size() - got);
        if (r < 0) {
            failed = true;
            reason = "The workbook's part " + n + " is damaged: " + zip_file_strerror(file);
            break;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    zip_fclose(file);
    // Fewer bytes than declared is also a failure.
    if (!failed && got != st.size) {
        failed = true;
        reason = "The workbook's part " + n + " is shorter than its directory says";
    }
    if (failed) {
        out.clear();
        return false;
    }
    // Drops the spare byte.
    out.resize(got);
    return true;
}

// Names come in index order; entries without a name are skipped, so the list may be shorter than
// the entry count.
std::vector<std::string> XlsxPackage::names() const {
    std::vector<std::string> list;
    if (!m_zip) return list;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0);
        if (name) list.emplace_back(name);
    }
    return list;
}

// Rebuilds the package in memory in index order. Dropped names are skipped, and dropping wins over
// replacing. Replaced names get the new bytes; all others are copied as stored. Names match
// exactly here, case included, and replaced names that are not in the package are never added.
// Buffer sources refer to the map's strings without copying, which the const reference keeps alive
// until zip_close.
bool XlsxPackage::copy(const std::map<std::string, std::string>& replaced,
                       const std::set<std::string>& dropped, std::string& out, std::string& reason) const {
    if (!m_zip) {
        reason = "No workbook package is open";
        return false;
    }
    zip_error_t error;
    zip_error_init(&error);
    // An empty in-memory buffer receives the new archive.
    std::unique_ptr<zip_source_t, ZipSourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_t* target = buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error) : nullptr;
    if (target == nullptr) {
        reason = "The workbook cannot be written: " + zipError(&error);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    zip_source_keep(buffer.get());  // its bytes are the result, read after the archive closes

    // Discarding the target drops the archive's reference to the buffer; the one added by
    // zip_source_keep is released by the unique_ptr.
    auto fail = [&](const std::string& why) {
        reason = why;
        zip_discard(target);
        return false;
    };
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0);
        // A part without a name stops the whole copy.
        if (rawName == nullptr) return fail("The workbook's part " + std::to_string(i) + " has no name");
        const std::string name(rawName);
        if (dropped.count(name)) continue;
        zip_source_t* source = nullptr;
        const auto r = replaced.find(name);
        if (r != replaced.end())
            source = zip_source_buffer(target, r->second.data(), r->second.size(), 0);
        else
            // Untouched parts travel as stored, without inflating and deflating them again.
            source = zip_source_zip(target, m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED, 0, -1);
        if (source == nullptr)
            return fail("The workbook's part " + name + " cannot be copied: " + zip_strerror(target));
        if (zip_file_add(target, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add did not accept still belongs to the caller, so it is
            // freed here.
            zip_source_free(source);
            return fail("The workbook's part " + name + " cannot be copied: " + zip_strerror(target));
        }
    }
    // zip_close writes the archive into the buffer; if it fails, fail discards the still-open
    // archive.
    if (zip_close(target) != 0)
        return fail("The workbook cannot be written: " + std::string(zip_strerror(target)));

    // The buffer now holds the finished package: stat gives its size, then it is read whole.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        zip_source_open(buffer.get()) != 0) {
        reason = "The written workbook cannot be read back";
        return false;
    }
    out.resize(static_cast<std::size_t>(st.size));
    std::size_t got = 0;
    while (got < out.size()) {
        const zip_int64_t n = zip_source_read(buffer.get(), out.data() + got, out.size() - got);
        // A short or failed read ends the loop; the size check below reports it.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    zip_source_close(buffer.get());
    if (got != out.size()) {
        reason = "The written workbook cannot be read back";
        return false;
    }
    return true;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". A part without a slash gives
// "_rels/<part>.rels", and an empty part gives "_rels/.rels".
std::string relationshipsPart(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    const std::string_view dir =
        slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view base = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(dir) + "_rels/" + std::string(base) + ".rels";
}

// Percent-decodes the target, then resolves it: a leading '/' means from the package root,
// otherwise from the part's folder. Afterwards empty and "." segments are dropped and ".." removes
// one segment. From "xl/drawings/d.xml", "../media/a%20b.png" gives "xl/media/a b.png".
std::string resolveTarget(std::string_view part, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // Only a '%' followed by two hex digits is decoded, as "%41" gives 'A'; any other '%'
        // stays literal.
        if (target[i] == '%' && i + 2 < target.size() && hex(target[i + 1]) >= 0 && hex(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(target[i + 1]) * 16 + hex(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    std::string path;
    if (!decoded.empty() && decoded.front() == '/') {
        path = decoded.substr(1);
    } else {
        const std::size_t slash = part.rfind('/');
        path = (slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1))) +
               decoded;
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    // Looping while start <= size also handles the segment after the last slash.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            // A ".." above the package root makes the whole result empty.
            if (segments.empty()) return {};
            segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string joined;
    for (const auto& s : segments) joined += (joined.empty() ? "" : "/") + s;
    return joined;
}

}  // namespace avz
