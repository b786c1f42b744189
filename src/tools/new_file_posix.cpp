// NewFile on POSIX: O_EXCL creation and plain write calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/new_file.h"

namespace avz {

// Closing on destruction leaves a created file on disk; only discard removes it.
NewFile::~NewFile() {
    close();
}

NewFile::Create NewFile::create(const std::string& path, std::string* why) {
    close();
    // With O_CREAT, O_EXCL makes the open fail with EEXIST rather than reuse a file of that name;
    // the 0666 mode is reduced by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is kept before strerror runs, so the Exists or Failed choice reads the open's own
        // error.
        const int e = errno;
        if (why) *why = std::strerror(e);
        return e == EEXIST ? Create::Exists : Create::Failed;
    }
    m_fd = fd;
    m_path = path;
    return Create::Created;
}

bool NewFile::write(std::string_view bytes) {
    if (m_fd < 0) return false;
    ssize_t n = 0;
    // Only a write interrupted before writing anything is retried; a short write is not continued
    // and makes the result false.
    do {
        n = ::write(m_fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

bool NewFile::close() {
    if (m_fd < 0) return true;
    // m_fd is cleared even when close fails, so a later close returns true without closing the
    // descriptor again.
    const bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
}

void NewFile::discard() {
    close();
    if (!m_path.empty()) ::unlink(m_path.c_str());
    m_path.clear();
}

}  // namespace avz
