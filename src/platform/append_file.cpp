#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/quoted_argument.h"
#include "platform/write_all.h"

namespace hydral {

namespace {
constexpr int kWriteFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
}  // namespace

AppendFile::~AppendFile() {
    close();
}

bool AppendFile::open(const std::string& path, const std::string& what, std::string& error) {
    close();
    what_ = what;
    path_ = path;
    struct stat status {};
    const bool opened = openOrMake() && ::fstat(fd_, &status) == 0;
    if (!opened) noteFailure();
    if (opened) {
        plain_ = S_ISREG(status.st_mode);
        size_ = plain_ ? static_cast<std::size_t>(status.st_size) : 0;
    }
    if (opened && lock()) return true;
    error = lastError_;
    abandon();
    return false;
}

// Made anew where there is no file, so that a failed start knows what to remove; a name that
// stands for nothing yet but cannot be made exclusively (a dangling link) is opened as it is.
bool AppendFile::openOrMake() {
    made_ = false;
    fd_ = ::open(path_.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0666);
    if (fd_ >= 0) {
        made_ = true;
        return true;
    }
    if (errno != EEXIST) return false;
    fd_ = ::open(path_.c_str(), kWriteFlags);
    if (fd_ >= 0 || errno != ENOENT) return fd_ >= 0;
    fd_ = ::open(path_.c_str(), kWriteFlags | O_CREAT, 0666);
    return fd_ >= 0;
}

// flock(), not a record lock of fcntl(): the lock belongs to this open file and lives as long as
// it, while a record lock belongs to the process and is dropped when any descriptor of the file
// closes, as one does when the kept keys are read back by name. A file system that keeps no
// locks (flock fails otherwise than on a held lock) leaves the file unlocked. The page has no
// other program to share its files with.
bool AppendFile::lock() {
#ifndef __EMSCRIPTEN__
    if (plain_ && ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        noteFailure("it is in use by another program");
        return false;
    }
#endif
    return true;
}

bool AppendFile::empty() {
    return !plain_ || truncate(0);
}

void AppendFile::abandon() {
    // Removed while still locked, so no other program takes it up in between.
    if (fd_ >= 0 && made_) ::unlink(path_.c_str());
    close();
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    made_ = false;
}

bool AppendFile::append(std::string_view text) {
    if (fd_ < 0) return false;
    if (writeAllBytes(fd_, text.data(), text.size())) {
        size_ += text.size();
        return true;
    }
    noteFailure();
    // A piece written in part (a disk that filled up on the way) must not stay: it would end the
    // file in the middle of a key or a row. Not even that (a device that cannot be cut): the
    // caller writes no more anyway.
    const std::string cause = lastError_;
    cutTo(size_);
    lastError_ = cause;
    return false;
}

bool AppendFile::truncate(std::size_t size) {
    if (fd_ < 0) return false;
    if (!cutTo(size)) return false;
    size_ = size;
    return true;
}

bool AppendFile::cutTo(std::size_t size) {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        noteFailure();
        return false;
    }
    if (plain_ && static_cast<std::size_t>(status.st_size) < size) {
        noteFailure("it was cut short by another program");
        return false;
    }
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        noteFailure();
        return false;
    }
    return true;
}

void AppendFile::noteFailure(const std::string& cause) {
    lastError_ = "cannot write " + what_ + " " + quotedArgument(path_) + ": " + cause;
}

void AppendFile::noteFailure() {
    noteFailure(std::strerror(errno));
}

}  // namespace hydral
