// NewFile: a file made only when its name is free, written one whole piece per system call, so a failed or
// short write is seen at the line it hit; a failed save can take its partial file away.
#pragma once

#include <string>
#include <string_view>

namespace avz {

class NewFile {
public:
    enum class Create { Created, Exists, Failed };

    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates path for writing, not shared, only when no file of that name exists. why: the system's reason.
    Create create(const std::string& path, std::string* why = nullptr);
    // One write call; false when it failed or wrote fewer bytes.
    bool write(std::string_view bytes);
    bool close();
    // Closes and removes the file made by create.
    void discard();

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace avz
