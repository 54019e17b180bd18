/*
 * Judges paths by looking only, through stat and access, and keeps nothing between calls.
 * checkWritable looks at the file itself or, when there is none, at its folder; fileIdentity makes
 * a string that is compared for equality. Both describe the moment of the call, so a later open
 * can still fail.
 */
#include "platform/file_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/quoted_argument.h"

namespace hydral {

namespace {

// Takes errno by value, so the calls that build the message cannot change the cause. Gives false
// for callers to return directly.
bool refuse(const std::string& path, const std::string& what, int cause, std::string& error) {
    error = "cannot write " + what + " " + quotedArgument(path) + ": " + std::strerror(cause);
    return false;
}

// The folder a new file of that name would be made in.
std::string folderOf(const std::string& path) {
    // A bare name such as "out.txt" has an empty parent, which stat would not find.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string deviceAndInode(const struct stat& status) {
    // Inode numbers are unique only within one device.
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

}  // namespace

bool checkWritable(const std::string& path, const std::string& what, std::string& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return refuse(path, what, EISDIR, error);
        if (::access(path.c_str(), W_OK) != 0) return refuse(path, what, errno, error);
        return true;
    }
    if (errno != ENOENT) return refuse(path, what, errno, error);
    const std::string folder = folderOf(path);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0) return refuse(path, what, errno, error);
    if (!S_ISDIR(folderStatus.st_mode)) return refuse(path, what, ENOTDIR, error);
    // Making a file in a folder needs search permission as well as write permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse(path, what, errno, error);
    return true;
}

std::string fileIdentity(const std::string& path) {
    struct stat status {};
    const int found = path == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(path.c_str(), &status);
    if (found == 0) return S_ISREG(status.st_mode) ? deviceAndInode(status) : std::string();
    if (path == "-") return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return {};
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, ec);
    // The prefix keeps a path from ever equalling a device and inode pair.
    return "path:" + (ec ? absolute.lexically_normal() : resolved).string();
}

}  // namespace hydral
