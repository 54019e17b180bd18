/*
 * Writes through one descriptor, either into a partial file that is renamed at the end or straight
 * into a target that is not a plain file. The order is open, write as often as needed, then
 * finish. An empty partial_ marks the direct way, and failures after open pass through fail, which
 * keeps the reason and discards the rest.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/write_all.h"

namespace hydral {

namespace {

// Creates a file of our own beside the target: a new name, never an existing file or link, so
// nothing placed there beforehand (a link to another file) is written through.
int createPartialFile(const std::filesystem::path& target, std::filesystem::path& partial) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        partial = target;
        // For "a.txt" in process 42 the names tried are "a.txt.partial-42-0", then
        // "a.txt.partial-42-1"; only a name already taken leads to another try.
        partial += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd =
            ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::open(const std::string& path) {
    discard();
    error_.clear();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ >= 0 || fail(errno);
    }
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
        // Renaming over a link would replace the link itself, so the partial file is made beside
        // what it points to.
        target = std::filesystem::weakly_canonical(target, ec);
        if (ec) return fail(ec.message());
    }
    std::filesystem::path partial;
    fd_ = createPartialFile(target, partial);
    if (fd_ < 0) return fail(errno);
    target_ = target.string();
    partial_ = partial.string();
    return true;
}

bool ReplacementFile::write(std::string_view text) {
    if (fd_ < 0) return false;
    // A failure that sets no errno is then reported as "the write failed", not with a stale cause.
    errno = 0;
    return writeAllBytes(fd_, text.data(), text.size()) || fail(errno);
}

bool ReplacementFile::finish() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    // Forgotten before the close, so that discard never closes the same number twice.
    fd_ = -1;
    // Some write errors show only at close, so it must succeed before the old file is replaced.
    if (::close(fd) != 0) return fail(errno);
    if (partial_.empty()) return true;
    std::error_code ec;
    std::filesystem::rename(partial_, target_, ec);
    if (ec) return fail(ec.message());
    partial_.clear();
    return true;
}

bool ReplacementFile::fail(int errorNumber) {
    return fail(std::string(errorNumber != 0 ? std::strerror(errorNumber) : "the write failed"));
}

bool ReplacementFile::fail(const std::string& reason) {
    error_ = reason;
    discard();
    return false;
}

// Resets both members, so calling it again does nothing.
void ReplacementFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!partial_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);
    }
    partial_.clear();
}

bool replaceFile(const std::string& path, const std::string& text) {
    ReplacementFile file;
    return file.open(path) && file.write(text) && file.finish();
}

}  // namespace hydral
