#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/write_all.h"

namespace hydral {

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::open(const std::string& path, Start start, const std::string& what,
                      std::string& error) {
    what_ = what;
    path_ = path;
    const int flags =
        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (start == Start::Empty ? O_TRUNC : 0);
    fd_ = ::open(path.c_str(), flags, 0666);
    struct stat status {};
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0) {
        size_ = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
        return true;
    }
    noteFailure();
    error = lastError_;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool AppendFile::append(std::string_view text) {
    if (fd_ < 0) return false;
    if (writeAllBytes(fd_, text.data(), text.size())) {
        size_ += text.size();
        return true;
    }
    noteFailure();
    // A piece written in part (a disk that filled up on the way) must not stay: it would end the
    // file in the middle of a key or a row.
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        // Not even that (a device that cannot be cut): the caller writes no more anyway.
    }
    return false;
}

bool AppendFile::truncate(std::size_t size) {
    if (fd_ < 0) return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        noteFailure();
        return false;
    }
    size_ = size;
    return true;
}

void AppendFile::noteFailure() {
    lastError_ = "cannot write " + what_ + " '" + path_ + "': " + std::strerror(errno);
}

}  // namespace hydral
