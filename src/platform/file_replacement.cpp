/*
 * Writes the new text to a temporary sibling and renames it over the target. The sibling shares
 * the target's directory because a rename cannot cross file systems.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/write_all.h"

namespace hydral {

namespace {

bool writeDirectly(const std::filesystem::path& target, const std::string& text) {
    std::ofstream file(target, std::ios::binary);
    if (!file) return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a late write error shows in the state tested next.
    file.close();
    return static_cast<bool>(file);
}

// Creates a file of our own beside the target: a new name, never an existing file or link, so
// nothing placed there beforehand (a link to another file) is written through.
int createPartialFile(const std::filesystem::path& target, std::filesystem::path& partial) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        partial = target;
        partial += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd =
            ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name earns another try: suffix -0, then -1, up to -99. Other errors end the
        // search.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    // This follows links, so a link to a device counts as the device. A missing path goes on to
    // the rename.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return writeDirectly(path, text);
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
    }
    std::filesystem::path partial;
    const int fd = createPartialFile(target, partial);
    if (fd < 0) return false;
    const bool written = writeAllBytes(fd, text.data(), text.size());
    // Closed even after a failed write, so the descriptor never leaks.
    const bool closed = ::close(fd) == 0;
    if (written && closed) std::filesystem::rename(partial, target, ec);
    // An ec left by the lookups cannot mislead: rename resets it, and if rename was skipped
    // another test here is already true.
    if (!written || !closed || ec) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

}  // namespace hydral
