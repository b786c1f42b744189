// S-record to firmware image conversion.
#include "firmware/srec_convert.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "firmware/firmware_image.h"

namespace avz {

const char* srecErrorText(int number) {
    static const char* const kTexts[] = {"",
                                         "ERROR 1::TRY AGAIN",
                                         "ERROR 2 ::TRY AGAIN",
                                         "ERROR 3::TRY AGAIN",
                                         "ERROR 4 ::TRY AGAIN",
                                         "ERROR 5 ::TRY AGAIN",
                                         "ERROR 6 ::TRY AGAIN",
                                         "ERROR 7 ::TRY AGAIN",
                                         "ERROR 8 ::TRY AGAIN",
                                         "ERROR 9 ::TRY AGAIN",
                                         "ERROR 10 ::TRY AGAIN",
                                         "ERROR 11 ::TRY AGAIN",
                                         "ERROR 12 ::TRY AGAIN",
                                         "ERROR 13 ::TRY AGAIN",
                                         "ERROR 14 ::TRY AGAIN",
                                         "ERROR 15 ::TRY AGAIN"};
    return number >= 1 && number <= 15 ? kTexts[number] : kSrecGeneralError;
}

namespace {

constexpr std::array<std::int8_t, 256> makeHexTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    return t;
}
constexpr std::array<std::int8_t, 256> kHex = makeHexTable();

// The byte of the two hexadecimal digits at line[at], or -1.
int hexByte(std::string_view line, std::size_t at) {
    const int hi = kHex[static_cast<unsigned char>(line[at])];
    const int lo = kHex[static_cast<unsigned char>(line[at + 1])];
    return hi < 0 || lo < 0 ? -1 : (hi << 4) | lo;
}

class Converter {
public:
    explicit Converter(const BlockWriter& write) : m_write(write) {}

    // The checks of one non-empty line, in the order of the error table; 0 when it passed, else the error
    // number (-1 for the unnumbered "ERROR::TRY AGAIN").
    int line(std::string_view s) {
        if (s.size() % 2 != 0 || s.size() < 10) return -1;
        if (s[0] != 'S') return 3;
        switch (s[1]) {
            case '0':
                return 0;
            case '2':
                return s2(s);
            case '8':
                return s8();
            default:
                return 14;
        }
    }
    // Data that reached the buffer after the last block written would be lost without a word.
    int finish() const { return m_unwritten ? 15 : 0; }
    std::size_t blocks() const { return m_blocks; }

private:
    int s2(std::string_view s) {
        const int cc = hexByte(s, 2);
        if (cc < 0) return -1;
        if (s.size() != static_cast<std::size_t>(2 * cc + 4) || cc < 5) return 4;
        std::uint32_t address = 0;
        unsigned sum = static_cast<unsigned>(cc);
        for (std::size_t k = 0; k < 3; ++k) {
            const int b = hexByte(s, 4 + 2 * k);
            if (b < 0) return 5;
            address = (address << 8) | static_cast<std::uint32_t>(b);
            sum += static_cast<unsigned>(b);
        }
        if (address < m_nextExpected) return 6;
        if (m_fill < kBlockDataBytes && address != m_nextExpected) {
            if (m_fill == 0) m_blockAddress = m_nextExpected = address & ~0xFFu;
            while (m_nextExpected != address && m_fill < kBlockDataBytes) {
                m_buffer[m_fill++] = 0;
                ++m_nextExpected;
            }
        }
        std::uint32_t current = address;
        const std::size_t dataBytes = static_cast<std::size_t>(cc) - 4;
        for (std::size_t k = 0; k < dataBytes; ++k) {
            if (m_fill == kBlockDataBytes) {
                if (const int e = writeBlock(7, 8)) return e;
                m_fill = 0;
                m_blockAddress = current & ~0xFFu;
                while (m_blockAddress + m_fill < current) m_buffer[m_fill++] = 0;
            }
            const int b = hexByte(s, 10 + 2 * k);
            if (b < 0) return 9;
            m_buffer[m_fill++] = static_cast<std::uint8_t>(b);
            m_unwritten = true;
            sum += static_cast<unsigned>(b);
            ++current;
        }
        m_nextExpected = current;
        const int ss = hexByte(s, s.size() - 2);
        if (ss < 0) return 10;
        sum += static_cast<unsigned>(ss);
        if ((sum & 0xFF) != 0xFF) return 11;
        return 0;
    }

    int s8() {
        while (m_fill < kBlockDataBytes) m_buffer[m_fill++] = 0;
        // The buffer stays as it is: a later record writes it once more before it starts the next block.
        return writeBlock(12, 13);
    }

    int writeBlock(int failed, int shortWrite) {
        const auto block = makeImageBlock(m_blockAddress, m_buffer.data());
        const long n = m_write(block.data(), block.size());
        if (n < 0) return failed;
        if (static_cast<std::size_t>(n) != block.size()) return shortWrite;
        ++m_blocks;
        m_unwritten = false;
        return 0;
    }

    const BlockWriter& m_write;
    std::array<std::uint8_t, kBlockDataBytes> m_buffer{};
    std::size_t m_fill = 0;
    std::uint32_t m_blockAddress = kFlashFirst;
    std::uint32_t m_nextExpected = kFlashFirst;
    std::size_t m_blocks = 0;
    bool m_unwritten = false;
};

// The image file, written in large pieces: a block is taken into the buffer, and a full buffer goes to the
// file before the next block. A refused write fails the block that needed the room.
class FileSink {
public:
    explicit FileSink(int fd) : m_fd(fd) { m_buffer.reserve(kBufferBytes); }

    long put(const std::uint8_t* bytes, std::size_t count) {
        if (m_buffer.size() + count > kBufferBytes && !flush()) return -1;
        m_buffer.insert(m_buffer.end(), bytes, bytes + count);
        return static_cast<long>(count);
    }
    bool flush() {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t w = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        m_buffer.clear();
        return true;
    }

private:
    static constexpr std::size_t kBufferBytes = 256 * 1024;
    int m_fd;
    std::vector<std::uint8_t> m_buffer;
};

}  // namespace

SrecConversion convertSrecord(std::string_view text, const BlockWriter& write) {
    SrecConversion result;
    Converter c(write);
    const auto fail = [&](int number) {
        result.error = srecErrorText(number);
        result.blocks = c.blocks();
        return result;
    };
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t start = pos;
        const std::size_t limit = std::min(n, start + kMaxSrecLine + 1);
        std::size_t i = start;
        while (i < limit && text[i] != '\r' && text[i] != '\n') ++i;
        if (i - start > kMaxSrecLine) return fail(1);
        if (i < n) {
            // A line feed must follow a carriage return; one without it, or a carriage return at the very
            // end, breaks the line structure.
            if (text[i] == '\n' || i + 1 >= n || text[i + 1] != '\n') return fail(2);
            pos = i + 2;
        } else {
            pos = n;  // the last line, without CR LF
        }
        if (i == start) continue;
        if (const int e = c.line(text.substr(start, i - start))) return fail(e);
    }
    if (const int e = c.finish()) return fail(e);
    result.blocks = c.blocks();
    return result;
}

std::string kvrPathFor(const std::string& motPath) {
    const std::size_t slash = motPath.find_last_of('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string out = motPath.substr(0, nameAt);
    const std::string name = motPath.substr(nameAt);
    std::size_t from = 0;
    for (std::size_t at; (at = name.find(".mot", from)) != std::string::npos; from = at + 4)
        out += name.substr(from, at - from) + ".kvr";
    out += name.substr(from);
    return out;
}

std::string convertMotFile(const std::string& motPath) {
    FileBytes input = readWholeFile(motPath);
    if (!input.message.empty()) return input.message;
    const std::string kvrPath = kvrPathFor(motPath);
    // New only: an existing file, the input itself included, is never overwritten.
    const int fd = ::open(kvrPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return kCouldNotSaveKvr;
    FileSink file(fd);
    const BlockWriter write = [&file](const std::uint8_t* bytes, std::size_t count) {
        return file.put(bytes, count);
    };
    const std::string_view text(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    const SrecConversion r = convertSrecord(text, write);
    // What is still buffered is the last block's write.
    const bool written = r.error.empty() && file.flush();
    const bool closed = ::close(fd) == 0;
    if (!r.error.empty() || !written || !closed) {
        // A partial image would be taken for a finished one, and would block the next conversion.
        ::unlink(kvrPath.c_str());
        return r.error.empty() ? srecErrorText(12) : r.error;
    }
    return kMotConverted;
}

FileDialogSpec motOpenDialogSpec() {
    FileDialogSpec spec;
    spec.filter = "Mot File (*.mot)|*.mot";
    spec.defaultExt = "mot";
    return spec;
}

bool motToKvr(Dialogs& dialogs) {
    const auto path = dialogs.openFile(motOpenDialogSpec());
    if (!path) return false;
    const std::string message = convertMotFile(*path);
    dialogs.message(message, kPlainCaption, Buttons::Ok, Icon::None);
    return message == kMotConverted;
}

}  // namespace avz
